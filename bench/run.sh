#!/usr/bin/env bash
# The one command of the benchmarks: installs what they need, builds them
# in Release, checks that the fast canvas draws what QPainter draws, runs
# every benchmark and prints, for each N, our figure beside the peer's and
# the floor's with the ratios.
#
#   bench/run.sh            # all of it (about twenty minutes)
#   XELT_BENCH_QUICK=1 bench/run.sh   # one repetition, shorter runs
#   XELT_BENCH_TABLE=1 bench/run.sh   # only the table, from the last results
#   XELT_BENCH_PROCESSES=1 bench/run.sh   # the whole processes again, then the table
#   XELT_BENCH_FIRST=1 bench/run.sh   # only the first drawings against Qt Charts, in rounds
#   XELT_BENCH_ROWS=1 bench/run.sh    # only 10^5 and 10^6 rows to PNG and SVG, time and peak memory
#   XELT_BENCH_BATCH=1 bench/run.sh   # only the batch of 1,000 charts against its peers, and its thread scaling
#   XELT_BENCH_PNG=1 bench/run.sh     # only the PNG encoders, every choice on every picture
#   XELT_BENCH_LIVE=1 bench/run.sh    # only live data: a model changing at 60 Hz in a window, in rounds
#   XELT_BENCH_ITEM=1 bench/run.sh    # only the Qt Quick item's frame beside the widget's Dibujar
#
# Environment: XELT_BENCH_BATCH_CHARTS (charts of the batch, default
# 1000), XELT_BENCH_BATCH_SCALING (set: the batch's thread scaling alone,
# without the peers), XELT_BENCH_BUILD (build directory, default build-bench),
# XELT_BENCH_OUT (where the JSON and the table go, default
# $XELT_BENCH_BUILD/results), XELT_BENCH_JOBS (parallel jobs of the
# build, on a shared machine), XELT_BENCH_BATCH_ROUNDS (rounds of the
# batch, default 7).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${XELT_BENCH_BUILD:-$ROOT/build-bench}
OUT=${XELT_BENCH_OUT:-$BUILD/results}
REPS=5
MIN_TIME=0.5
RUNS=30
BATCH_ROUNDS=${XELT_BENCH_BATCH_ROUNDS:-7}
if [ -n "${XELT_BENCH_QUICK:-}" ]; then REPS=1; MIN_TIME=0.1; RUNS=10; BATCH_ROUNDS=2; fi

# The first drawing against Qt Charts, both at every point in each round and
# the rounds one after the other, so that a change of the machine's load
# falls on both sides of a ratio; a point's verdict is given per round.
first_drawings() {
  local rounds=${XELT_BENCH_ROUNDS:-9} r
  rm -f "$OUT"/first_*.json
  for r in $(seq 1 "$rounds"); do
    "$BENCH" --benchmark_filter='^dibujar/(xelt_primera|qtcharts)/' --benchmark_min_time=0.2 \
      --benchmark_out="$OUT/first_$r.json" --benchmark_out_format=json >/dev/null 2>&1
  done
  for f in "$OUT"/first_*.json; do
    jq -r '.benchmarks[] | [.run_name, .real_time] | @tsv' "$f"
  done | awk -F'\t' -v rounds="$rounds" '
    { split($1, k, "/"); key = k[3] "/" k[4] "/" k[5]
      if (k[2] == "xelt_primera") { ours[key, ++no[key]] = $2 } else if (k[2] == "qtcharts") { theirs[key, ++nt[key]] = $2 } }
    function median(a, key, n,   i, j, v, t) {
      for (i = 1; i <= n; ++i) v[i] = a[key, i]
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
      print "| chart | size | N | ours first | Qt Charts | first/Qt Charts, lowest | median | highest | rounds at or under 1/15 |"
      print "|---|---|---|---|---|---|---|---|---|"
      split("barras lineas", charts, " "); split("579x450 1920x1080", sizes, " "); split("10 100 1000 10000 32767", ns, " ")
      for (c = 1; c <= 2; ++c) for (s = 1; s <= 2; ++s) for (i = 1; i <= 5; ++i) {
        key = charts[c] "/" sizes[s] "/" ns[i]; n = no[key] < nt[key] ? no[key] : nt[key]
        lo = 1e9; hi = 0; met = 0
        for (j = 1; j <= n; ++j) { r = ours[key, j] / theirs[key, j]; ratio[key, j] = r
          if (r < lo) lo = r; if (r > hi) hi = r; if (r <= 1 / 15) ++met }
        printf "| %s | %s | %s | %.0f | %.0f | %.3f | %.3f | %.3f | %d of %d |\n", charts[c], sizes[s], ns[i],
          median(ours, key, no[key]), median(theirs, key, nt[key]), lo, median(ratio, key, n), hi, met, n
      }
    }' | tee "$OUT/first.md"
}

# 10^5 and 10^6 rows of W(N) to PNG and to SVG, whole process, in turns.
rows() {
  local runs=${XELT_BENCH_ROWS_RUNS:-5} n i f
  for n in 100000 1000000; do "$BUILD/bench/workload_csv" "$n" "$OUT/w$n.csv"; done
  echo "| rows | format | CSV (bytes) | output (bytes) | seconds, lowest | median | us per row (median) | peak memory (KiB) | memory / CSV |"
  echo "|---|---|---|---|---|---|---|---|---|"
  for n in 100000 1000000; do
    for f in png svg; do
      times=$(for i in $(seq 1 "$runs"); do
        /usr/bin/time -f '%e %M' "$XELT" dibujar -t "Ventas por columna" -m -o "$OUT/rows_$n.$f" "$OUT/w$n.csv" 2>&1 >/dev/null | tail -1
      done)
      echo "$times" | sort -n | awk -v n="$n" -v f="$f" -v bytes="$(stat -c %s "$OUT/w$n.csv")" -v out="$(stat -c %s "$OUT/rows_$n.$f")" -v runs="$runs" '
        { t[NR] = $1; if ($2 > m) m = $2 }
        END { med = t[int((runs + 1) / 2)]
              printf "| %d | %s | %d | %d | %.2f | %.2f | %.2f | %d | %.1f |\n", n, f, bytes, out, t[1], med, med * 1e6 / n, m, m * 1024 / bytes }'
    done
  done | tee "$OUT/rows.md"
}

# Many charts: 1,000 copies of W(100) as CSV files to 579x450 PNG bar
# charts with a title and the average line, four ways, in rounds: gnuplot
# once per chart and ours once per chart (xargs -P <cores> each),
# matplotlib with a pool of <cores> processes, and ours in one
# `dibujar -d`, a thread per core. Each round runs every way once, in an
# order that turns from round to round, so that a change of the machine's
# load falls on every side of a ratio; every timed round replaces the
# files the one before wrote (a round before the timed ones writes them
# first). Then the thread scaling: `-d` at -j 1, 2, 4, 8, 12 and <cores>,
# all of them in each round. The ratios are taken round by round.
batch() {
  local charts=${XELT_BENCH_BATCH_CHARTS:-1000} cores rounds=$BATCH_ROUNDS batch_dir=$OUT/batch r w k i order n
  cores=$(nproc)
  rm -rf "$batch_dir"
  mkdir -p "$batch_dir/data"
  "$BUILD/bench/workload_csv" 100 "$OUT/w100.csv"
  for i in $(seq -f %05g 1 "$charts"); do cp "$OUT/w100.csv" "$batch_dir/data/g$i.csv"; echo "g$i"; done >"$batch_dir/names.txt"
  local -A cmd=(
    [gnuplot]="xargs -a $batch_dir/names.txt -P $cores -I{} gnuplot -c $ROOT/bench/gnuplot_bars.gp $batch_dir/data/{}.csv $batch_dir/gnuplot/{}.png 579 450 Ventas"
    [matplotlib]="/usr/bin/python3 $ROOT/bench/matplotlib_bars.py $batch_dir/names.txt $batch_dir/data $batch_dir/matplotlib 579 450 Ventas"
    [xelt_processes]="xargs -a $batch_dir/names.txt -P $cores -I{} $XELT dibujar -t Ventas -m -o $batch_dir/xelt_processes/{}.png $batch_dir/data/{}.csv"
    [xelt_batch]="$XELT dibujar -t Ventas -m -j $cores -d $batch_dir/xelt_batch $batch_dir/data"
  )
  local ways=(gnuplot matplotlib xelt_processes xelt_batch)
  [ -n "${XELT_BENCH_BATCH_SCALING:-}" ] && ways=()
  local threads=()
  for n in 1 2 4 8 12 "$cores"; do
    [ "$n" -le "$cores" ] && [[ " ${threads[*]} " != *" $n "* ]] && threads+=("$n")
  done
  for w in "${ways[@]}"; do mkdir -p "$batch_dir/$w"; done
  # The machine's own ceiling for the scaling: the same charts cut in
  # <cores> parts (hard links), each part drawn by a process of its own
  # with -j 1, all at once and into the one folder. No thread of ours is
  # shared between them; what they lose is what the machine's memory, disk
  # and kernel lose when every core works.
  rm -rf "$batch_dir/parts"
  i=0
  for f in "$batch_dir"/data/*.csv; do
    mkdir -p "$batch_dir/parts/p$((i % cores))"
    ln "$f" "$batch_dir/parts/p$((i % cores))/"
    i=$((i + 1))
  done
  # shellcheck disable=SC2016
  local ceiling=(bash -c 'failed=0; pids=(); for d in "$1"/p*; do "$2" dibujar -t Ventas -m -j 1 -d "$3" "$d" & pids+=($!); done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done; exit $failed' _ "$batch_dir/parts" "$XELT" "$batch_dir/xelt_j")
  # One timed command: wall seconds (to the microsecond; time's own are
  # hundredths), user and system CPU of it and every process it waited for.
  run() {  # name round command...
    local name=$1 round=$2 start end
    shift 2
    start=$EPOCHREALTIME
    /usr/bin/time -f "%U %S" -o "$batch_dir/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$EPOCHREALTIME
    echo "$name $round $(awk -v a="${start/,/.}" -v b="${end/,/.}" 'BEGIN { printf "%.6f", b - a }') $(cat "$batch_dir/time")" \
      >>"$batch_dir/rounds.txt"
  }
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >"$batch_dir/load.txt"
  : >"$batch_dir/rounds.txt"
  for r in $(seq 0 "$rounds"); do  # round 0 writes the files and is not counted
    order=()
    for k in "${!ways[@]}"; do order+=("${ways[$(((k + r) % ${#ways[@]}))]}"); done
    for w in "${order[@]}"; do
      # shellcheck disable=SC2086
      run "$w" "$r" ${cmd[$w]}
    done
    for k in "${!threads[@]}"; do
      n=${threads[$(((k + r) % ${#threads[@]}))]}
      run "j$n" "$r" "$XELT" dibujar -t Ventas -m -j "$n" -d "$batch_dir/xelt_j" "$batch_dir/data"
      # The ceiling beside the largest -j, in the same round.
      if [ "$n" = "$cores" ]; then run ceiling "$r" "${ceiling[@]}"; fi
    done
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$batch_dir/load.txt"
  # The batch's own account of its CPU, and the same bytes as a single run.
  mkdir -p "$batch_dir/xelt_batch"
  "$XELT" dibujar -t Ventas -m -j "$cores" --tiempos -d "$batch_dir/xelt_batch" "$batch_dir/data" 2>&1 |
    grep 'tiempo de CPU' >"$batch_dir/cpu_times.txt"
  if [ ${#ways[@]} -gt 0 ]; then
    cmp -s "$batch_dir/xelt_batch/g00001.png" "$batch_dir/xelt_processes/g00001.png" ||
      { echo "the batch and the single run wrote different pictures" >&2; exit 1; }
  fi
  {
    echo "Machine: $cores CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $(date -u +%F);" \
      "$charts charts; $rounds rounds after one untimed; $(tr '\n' ';' <"$batch_dir/load.txt" | sed 's/;$//; s/;/; /')."
    echo ""
    awk -v charts="$charts" -v cores="$cores" '
      function median(a, n,   i, j, t, v) {
        for (i = 1; i <= n; ++i) v[i] = a[i]
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }
      function lowest(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; ++i) if (a[i] < m) m = a[i]; return m }
      function highest(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; ++i) if (a[i] > m) m = a[i]; return m }
      $2 > 0 { wall[$1, $2] = $3; cpu[$1, $2] = $4 + $5; if ($2 > rounds) rounds = $2 }
      END {
        split("gnuplot matplotlib xelt_processes xelt_batch", ways, " ")
        name["gnuplot"] = "gnuplot (pngcairo), one process per chart, xargs -P " cores
        name["matplotlib"] = "matplotlib (Agg), a pool of " cores " processes"
        name["xelt_processes"] = "xeltgraf dibujar -o, one process per chart, xargs -P " cores
        name["xelt_batch"] = "xeltgraf dibujar -d -j " cores ", one process"
        if (("xelt_batch", 1) in wall) {
          print "| way | seconds, median | lowest | highest | charts per second | CPU per chart (ms) | ours -d / this, charts per second: median | lowest | highest |"
          print "|---|---|---|---|---|---|---|---|---|"
        }
        for (k = 1; k <= 4 && ("xelt_batch", 1) in wall; ++k) {
          w = ways[k]
          for (r = 1; r <= rounds; ++r) { t[r] = wall[w, r]; c[r] = cpu[w, r] * 1000 / charts; q[r] = wall[w, r] / wall["xelt_batch", r] }
          m = median(t, rounds)
          printf "| %s | %.3f | %.3f | %.3f | %.0f | %.2f | %s |\n", name[w], m, lowest(t, rounds), highest(t, rounds), charts / m,
            median(c, rounds), w == "xelt_batch" ? "1 | | " : sprintf("**%.2f** | %.2f | %.2f", median(q, rounds), lowest(q, rounds), highest(q, rounds))
        }
        if (("xelt_batch", 1) in wall) print ""
        print "Thread scaling of `xeltgraf dibujar -d`: efficiency is the time at -j 1 over j times the time at -j j, of the same round."
        print ""
        print "| -j | seconds, median | lowest | highest | speed-up over -j 1, median | efficiency, median | lowest | highest |"
        print "|---|---|---|---|---|---|---|---|"
        for (n = 1; n <= cores; ++n) {
          w = "j" n
          if (!((w, 1) in wall)) continue
          for (r = 1; r <= rounds; ++r) { t[r] = wall[w, r]; s[r] = wall["j1", r] / wall[w, r]; e[r] = s[r] / n }
          printf "| %d | %.3f | %.3f | %.3f | %.2f | **%.0f %%** | %.0f %% | %.0f %% |\n", n, median(t, rounds), lowest(t, rounds), highest(t, rounds),
            median(s, rounds), 100 * median(e, rounds), 100 * lowest(e, rounds), 100 * highest(e, rounds)
        }
        if (("ceiling", 1) in wall) {
          for (r = 1; r <= rounds; ++r) { t[r] = wall["ceiling", r]; s[r] = wall["j1", r] / wall["ceiling", r]; e[r] = s[r] / cores
            q[r] = wall["ceiling", r] / wall["j" cores, r] }
          printf "| %d processes of -j 1, each 1/%d of the charts (the machine'"'"'s ceiling) | %.3f | %.3f | %.3f | %.2f | **%.0f %%** | %.0f %% | %.0f %% |\n",
            cores, cores, median(t, rounds), lowest(t, rounds), highest(t, rounds), median(s, rounds), 100 * median(e, rounds),
            100 * lowest(e, rounds), 100 * highest(e, rounds)
          print ""
          printf "-j %d over the %d processes, time of the processes / time of -j %d, per round: median **%.2f**, lowest %.2f, highest %.2f (above 1: the one process is faster).\n",
            cores, cores, cores, median(q, rounds), lowest(q, rounds), highest(q, rounds)
        }
      }' "$batch_dir/rounds.txt"
    echo ""
    echo "Where the batch's CPU goes, per chart (its own account, --tiempos): $(sed 's/^xeltgraf: tiempo de CPU por gráfico: //' "$batch_dir/cpu_times.txt")."
  } | tee "$OUT/batch.md"
}

# Every PNG encoder choice on the eight pictures, the benchmarks in random
# order within each of the repetitions, so that a change of the machine's
# load falls on all of them alike: medians of time, the file's size, and the
# tool against the encoder before it repetition by repetition.
png_encoders() {
  "$BENCH" --benchmark_filter='^png/' --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true --benchmark_min_time=0.2 \
    --benchmark_out="$OUT/png.json" --benchmark_out_format=json >/dev/null 2>&1
  jq -r '.benchmarks | sort_by(.family_index)[] | select(.run_type == "iteration")
         | [.run_name, .repetition_index, .real_time, .bytes] | @tsv' "$OUT/png.json" |
  awk -F'\t' -v reps="$REPS" '
    function median(a, n,   i, j, v, t) {
      for (i = 1; i <= n; ++i) v[i] = a[i]
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { split($1, k, "/"); c = k[2]; p = k[3] "/" k[4] "/" k[5]; t[c, p, $2 + 1] = $3; b[c, p] = $4
      if (!(c in seen)) { seen[c] = 1; order[++nc] = c } }
    END {
      split("barras/579x450/suave barras/579x450/clasico barras/1920x1080/suave barras/1920x1080/clasico lineas/579x450/suave lineas/579x450/clasico lineas/1920x1080/suave lineas/1920x1080/clasico", pics, " ")
      head = "| choice |"; rule = "|---|"
      for (i = 1; i <= 8; ++i) { split(pics[i], q, "/"); head = head " " q[1] " " q[2] " " q[3] " |"; rule = rule "---|" }
      for (j = 1; j <= nc; ++j) for (i = 1; i <= 8; ++i) {
        c = order[j]; delete v; for (r = 1; r <= reps; ++r) v[r] = t[c, pics[i], r]; med[c, i] = median(v, reps) }
      print "Time (us, median of " reps "):"; print ""; print head; print rule
      for (j = 1; j <= nc; ++j) { c = order[j]; line = "| " c " |"
        for (i = 1; i <= 8; ++i) line = line sprintf(" %.0f |", med[c, i]); print line }
      print ""; print "Size (bytes):"; print ""; print head; print rule
      for (j = 1; j <= nc; ++j) { c = order[j]; line = "| " c " |"
        for (i = 1; i <= 8; ++i) line = line sprintf(" %d |", b[c, pics[i]]); print line }
      print ""; print "The tool against the encoder before it: time before / now in each repetition (median, lowest-highest), size now / before:"; print ""
      print head; print rule
      line = "| faster |"
      for (i = 1; i <= 8; ++i) { lo = 1e9; hi = 0; delete v
        for (r = 1; r <= reps; ++r) { v[r] = t["antes", pics[i], r] / t["xelt", pics[i], r]; if (v[r] < lo) lo = v[r]; if (v[r] > hi) hi = v[r] }
        line = line sprintf(" %.1f x (%.1f-%.1f) |", median(v, reps), lo, hi) }
      print line
      line = "| size |"; for (i = 1; i <= 8; ++i) line = line sprintf(" %.2f |", b["xelt", pics[i]] / b["antes", pics[i]]); print line
    }' | tee "$OUT/png.md"
}

# Live data: the widget, the Qt Quick item and Qt Charts following a model
# that changes sixty times a second (live_bench.cpp), in rounds, on the
# offscreen platform and, where xvfb-run is, on xcb under Xvfb; the widget
# alone at 10^5 (the peer takes seconds a change there). Per round and N the
# subjects run back to back, so that a ratio comes from one moment of the
# machine; the table gives the median of the rounds with the lowest and
# highest.
live() {
  local rounds=${XELT_BENCH_LIVE_ROUNDS:-5} seconds=${XELT_BENCH_LIVE_SECONDS:-4} platform
  local args=(--rondas "$rounds" --segundos "$seconds") load
  rm -f "$OUT"/live_*.tsv
  load="load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for platform in offscreen xcb; do
    local run=(env QT_QPA_PLATFORM="$platform")
    if [ "$platform" = xcb ]; then
      command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: no run on xcb" >&2; continue; }
      run=(xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb)
    fi
    { "${run[@]}" "$LIVE" "${args[@]}" --columnas 100,1000,10000
      "${run[@]}" "$LIVE" "${args[@]}" --columnas 100000 --sujetos xelt
    } 2>/dev/null | grep -v '^ronda' >"$OUT/live_$platform.tsv"
  done
  load="$load, after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) CPUs)"
  cat "$OUT"/live_*.tsv | awk -F'\t' -v rounds="$rounds" '
    function median(a, n,   i, j, v, t) {
      for (i = 1; i <= n; ++i) v[i] = a[i]
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function spread(a, n, fmt,   i, lo, hi) {
      lo = 1e18; hi = -1e18
      for (i = 1; i <= n; ++i) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
      return sprintf(fmt " (" fmt "-" fmt ")", median(a, n), lo, hi)
    }
    { k = $3 SUBSEP $4 SUBSEP $2; i = ++n[k]
      med[k, i] = $7; top[k, i] = $8; stall[k, i] = $10; rate[k, i] = $5 / $13; met[k] += ($8 <= 16 && $10 <= 16)
      key[$3 SUBSEP $4] = 1; round[k, $1] = i }
    END {
      print "| platform | N | subject | changes/s | latency, median (ms) | latency, longest (ms) | longest stall (ms) | rounds within 16 ms, both |"
      print "|---|---|---|---|---|---|---|---|"
      split("offscreen xcb", ps, " "); split("100 1000 10000 100000", ns, " "); split("xelt item qtcharts", ss, " ")
      for (p = 1; p <= 2; ++p) for (m = 1; m <= 4; ++m) for (q = 1; q <= 3; ++q) {
        k = ps[p] SUBSEP ns[m] SUBSEP ss[q]; c = n[k]; if (!c) continue
        delete a; for (i = 1; i <= c; ++i) a[i] = rate[k, i]; r1 = median(a, c)
        delete a; for (i = 1; i <= c; ++i) a[i] = med[k, i]; s1 = spread(a, c, "%.1f")
        delete a; for (i = 1; i <= c; ++i) a[i] = top[k, i]; s2 = spread(a, c, "%.1f")
        delete a; for (i = 1; i <= c; ++i) a[i] = stall[k, i]; s3 = spread(a, c, "%.1f")
        printf "| %s | %s | %s | %.0f | %s | %s | %s | %d of %d |\n", ps[p], ns[m], ss[q], r1, s1, s2, s3, met[k], c
      }
      print ""
      print "Ours / Qt Charts, round by round (median of the rounds, lowest-highest):"
      print ""
      print "| platform | N | subject | latency, median | latency, longest | longest stall | rounds ours better in all three |"
      print "|---|---|---|---|---|---|---|"
      for (p = 1; p <= 2; ++p) for (m = 1; m <= 3; ++m) for (q = 1; q <= 2; ++q) {
        x = ps[p] SUBSEP ns[m] SUBSEP ss[q]; y = ps[p] SUBSEP ns[m] SUBSEP "qtcharts"; c = n[x] < n[y] ? n[x] : n[y]
        if (!c) continue
        better = 0; delete a; delete b; delete d
        for (i = 1; i <= c; ++i) {
          a[i] = med[x, i] / med[y, i]; b[i] = top[x, i] / top[y, i]; d[i] = stall[x, i] / stall[y, i]
          better += (a[i] < 1 && b[i] < 1 && d[i] < 1)
        }
        printf "| %s | %s | %s | %s | %s | %s | %d of %d |\n", ps[p], ns[m], ss[q], spread(a, c, "%.3f"), spread(b, c, "%.3f"),
          spread(d, c, "%.3f"), better, c
      }
    }' | tee "$OUT/live.md"
  echo "" | tee -a "$OUT/live.md"
  echo "$rounds rounds of $seconds s per subject and N; $load" | tee -a "$OUT/live.md"
}

# The Qt Quick item's frame (its drawing, the upload, the scene's
# rendering) beside the widget's Dibujar, at N = 10 to 10,000.
item_frames() {
  "$QUICKBENCH" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
    --benchmark_min_time="$MIN_TIME" --benchmark_out="$OUT/item.json" --benchmark_out_format=json >/dev/null 2>&1
  item_table | tee "$OUT/item.md"
}

item_table() {
  echo "| chart | N | widget Dibujar (µs) | item frame (µs) | item − widget (µs) | item / widget |"
  echo "|---|---|---|---|---|---|"
  jq -r '[.benchmarks[] | select(.aggregate_name == "median")
          | {k: (.run_name | split("/") | "\(.[2])/\(.[4])"), who: (.run_name | split("/") | .[1]), t: .real_time}]
         | group_by(.k)[] | (map({(.who): .t}) | add) as $m | .[0].k as $k
         | "| \($k | split("/") | .[0]) | \($k | split("/") | .[1]) | \($m.widget_dibujar | round) | \($m.item | round) | \(($m.item - $m.widget_dibujar) | round) | \($m.item / $m.widget_dibujar * 100 | round / 100) |"' \
    "$OUT/item.json" | sort -t'|' -k2,2 -k3,3n
}

if [ -z "${XELT_BENCH_TABLE:-}" ]; then
bash "$ROOT/bench/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DXELT_TESTS=OFF >/dev/null
cmake --build "$BUILD" ${XELT_BENCH_JOBS:+-j "$XELT_BENCH_JOBS"} --target xelt_bench xelt_quick_bench qt_minimal workload_csv xeltgraf live_bench >/dev/null
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen
BENCH=$BUILD/bench/xelt_bench
XELT=$BUILD/tools/xeltgraf
QTMIN=$BUILD/bench/qt_minimal
LIVE=$BUILD/bench/live_bench
QUICKBENCH=$BUILD/bench/xelt_quick_bench

if [ -n "${XELT_BENCH_FIRST:-}" ]; then first_drawings; exit 0; fi
if [ -n "${XELT_BENCH_ROWS:-}" ]; then rows; exit 0; fi
if [ -n "${XELT_BENCH_BATCH:-}" ]; then batch; exit 0; fi
if [ -n "${XELT_BENCH_PNG:-}" ]; then png_encoders; exit 0; fi
if [ -n "${XELT_BENCH_LIVE:-}" ]; then live; exit 0; fi
if [ -n "${XELT_BENCH_ITEM:-}" ]; then item_frames; exit 0; fi

if [ -z "${XELT_BENCH_PROCESSES:-}" ]; then
echo "== The fast canvas against plain QPainter, pixel for pixel"
"$BENCH" --verificar 2>/dev/null

echo "== In-process benchmarks ($REPS repetitions, medians)"
"$BENCH" --benchmark_filter='-^png/' --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_min_time="$MIN_TIME" --benchmark_out="$OUT/in_process.json" --benchmark_out_format=json \
  >"$OUT/in_process.txt" 2>/dev/null

echo "== PNG encoders ($REPS repetitions, interleaved, medians)"
png_encoders >/dev/null

echo "== The Qt Quick item's frame beside the widget's Dibujar ($REPS repetitions, medians)"
item_frames >/dev/null
fi

echo "== Whole processes ($RUNS runs each, medians)"
TITLE="Ventas por columna"
for n in 100 32767; do
  "$BUILD/bench/workload_csv" "$n" "$OUT/w$n.csv"
  hyperfine -N -w 3 -r "$RUNS" --export-json "$OUT/process_$n.json" \
    -n xelt "$XELT dibujar -t Ventas -m -o $OUT/xelt_$n.png $OUT/w$n.csv" \
    -n gnuplot "gnuplot -c $ROOT/bench/gnuplot_bars.gp $OUT/w$n.csv $OUT/gnuplot_$n.png 579 450 Ventas" \
    -n qt_minimal "$QTMIN $OUT/qt_minimal.png" >/dev/null 2>&1
done

batch >/dev/null

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
MEM_XELT=$(peak "$XELT" dibujar -t "$TITLE" -m -o "$OUT/xelt_32767.png" "$OUT/w32767.csv")
MEM_QT=$(peak "$QTMIN" "$OUT/qt_minimal.png")
echo "$MEM_XELT $MEM_QT" >"$OUT/peak_memory.txt"
fi
read -r MEM_XELT MEM_QT <"$OUT/peak_memory.txt"

# ---- The table ----
jq -r '.benchmarks[] | select(.aggregate_name == "median" or .aggregate_name == null)
       | [.run_name, .real_time, (.bytes // ""), (.bytes_por_columna // ""), (.registro // ""), (.columna // ""), (.new_por_dibujo // ""), (.retenido_kib // ""), (.retenidos_por_columna // "")]
       | @tsv' "$OUT/in_process.json" >"$OUT/medians.tsv"
for n in 100 32767; do
  jq -r --arg n "$n" '.results[] | ["process/" + .command + "/" + $n, .median * 1e6] | @tsv' "$OUT/process_$n.json"
done >>"$OUT/medians.tsv"

{
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $(date -u +%F)"
echo "Times are medians in microseconds; ratios are ours / theirs (smaller is better)."
awk -F'\t' -v mem_xelt="$MEM_XELT" -v mem_qt="$MEM_QT" '
  { t[$1] = $2; bytes[$1] = $3; bpc[$1] = $4; rec[$1] = $5; col[$1] = $6; news[$1] = $7; kept[$1] = $8; held[$1] = $9 }
  function f(x) { return x == "" ? "-" : sprintf(x >= 100 ? "%.0f" : "%.1f", x) }
  function r(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.3f", a / b) }
  END {
    print ""
    print "### Dibujar of W(N)"
    print ""
    print "redraw: a drawing after one before it (size change, menu, new values); first: the canvas has measured nothing yet."
    print "Qt Charts: build + lay out + render a new chart of the data; repaint: render of a chart already laid out."
    print ""
    print "| chart | size | N | ours redraw | ours first | Qt Charts | Qt Charts repaint | floor | redraw/Qt Charts | first/Qt Charts | redraw/floor | first/floor | redraw/repaint |"
    print "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
    split("barras lineas", charts, " "); split("579x450 1920x1080", sizes, " "); split("10 100 1000 10000 32767", ns, " ")
    for (c = 1; c <= 2; ++c) for (s = 1; s <= 2; ++s) for (i = 1; i <= 5; ++i) {
      k = charts[c] "/" sizes[s] "/" ns[i]
      x = t["dibujar/xelt/" k]; p = t["dibujar/xelt_primera/" k]; q = t["dibujar/qtcharts/" k]
      qr = t["dibujar/qtcharts_repintar/" k]; fl = t["dibujar/suelo/" k]
      printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", charts[c], sizes[s], ns[i],
        f(x), f(p), f(q), f(qr), f(fl), r(x, q), r(p, q), r(x, fl), r(p, fl), r(x, qr)
    }
    print ""
    print "Allocations (C++ new) per redraw, and what the canvas keeps for redraws (widths and glyph runs), 579x450 bars:"
    print ""
    print "| N | new per redraw | new per first drawing | kept by the canvas (KiB) |"
    print "|---|---|---|---|"
    for (i = 1; i <= 5; ++i) {
      k = "barras/579x450/" ns[i]
      printf "| %s | %.0f | %.0f | %.0f |\n", ns[i], news["dibujar/xelt/" k], news["dibujar/xelt_primera/" k], kept["dibujar/xelt/" k]
    }
    print ""
    print "Plain fill of the image: 579x450 " f(t["relleno/suelo/-/579x450"]) " us, 1920x1080 " f(t["relleno/suelo/-/1920x1080"]) " us."
    print ""
    print "One name never measured before, 9 points (us): width by Qt " f(t["texto/qt/ancho/-/9pt"]) \
          ", by TextShaper " f(t["texto/xelt/ancho/-/9pt"]) "; printed by Qt (drawText) " f(t["texto/qt/imprimir/-/9pt"]) \
          ", shaped and printed as glyphs " f(t["texto/xelt/imprimir/-/9pt"]) "."
    print ""
    print "### MouseMove over W(N), 579x450 bars"
    print ""
    print "| N | over the last column | column hit | over no column | no column / one Dibujar |"
    print "|---|---|---|---|---|"
    for (i = 1; i <= 5; ++i) {
      n = ns[i]; a = t["raton/xelt/sobre_ultima/579x450/" n]; b = t["raton/xelt/fuera/579x450/" n]
      printf "| %s | %s | %s | %s | %s |\n", n, f(a), col["raton/xelt/sobre_ultima/579x450/" n], f(b), r(b, t["dibujar/xelt/barras/579x450/" n])
    }
    print ""
    print "### Properties through the property file"
    print ""
    print "| write (with its fsync) | read | write + read in memory |"
    print "|---|---|---|"
    printf "| %s | %s | %s |\n", f(t["propiedades/xelt/escribir_archivo"]), f(t["propiedades/xelt/leer_archivo"]), f(t["propiedades/xelt/escribir_y_leer_memoria"])
    print ""
    print "### Memory of the columns"
    print ""
    print "Bytes asked for by Introducir per column (what was freed on the way counts too), and held per column once they are in (as malloc reserved it):"
    print ""
    print "| N | asked for per column | held per column | sizeof(CColumnas) |"
    print "|---|---|---|---|"
    split("10 100 1000 10000 32767 1000000", ms, " ")
    for (i = 1; i <= 6; ++i) { k = "memoria/xelt/introducir/-/" ms[i]; printf "| %s | %.1f | %.1f | %s |\n", ms[i], bpc[k], held[k], rec[k] }
    print ""
    print "### xeltgraf dibujar, CSV to PNG, 579x450 bars, whole process"
    print ""
    print "| N | xeltgraf | gnuplot (pngcairo) | minimal Qt program | xeltgraf/gnuplot | xeltgraf/minimal Qt |"
    print "|---|---|---|---|---|---|"
    for (n = 100; n <= 32767; n = (n == 100 ? 32767 : 99999)) {
      a = t["process/xelt/" n]; g = t["process/gnuplot/" n]; m = t["process/qt_minimal/" n]
      printf "| %s | %s | %s | %s | %s | %s |\n", n, f(a), f(g), f(m), r(a, g), r(a, m)
    }
    print ""
    printf "Peak memory (maximum resident set): xeltgraf at N = 32767 %d KiB, minimal Qt program %d KiB, difference %.1f MiB.\n", mem_xelt, mem_qt, (mem_xelt - mem_qt) / 1024
  }' "$OUT/medians.tsv"

if [ -f "$OUT/png.md" ]; then
echo ""
echo "### PNG encoding of W(100)"
echo ""
cat "$OUT/png.md"
fi

if [ -f "$OUT/item.json" ]; then
echo ""
echo "### The Qt Quick item's frame, 579x450"
echo ""
echo "One frame after a change: the drawing at the frame's polish, the picture's upload and the scene's rendering (software renderer), beside the widget's Dibujar."
echo ""
item_table
fi

if [ -f "$OUT/batch.md" ]; then
echo ""
echo "### Many charts: 1,000 charts of W(100), CSV to PNG, 579x450 bars"
echo ""
cat "$OUT/batch.md"
fi
} | tee "$OUT/table.md"
