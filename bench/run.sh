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
#   XELT_BENCH_PNG=1 bench/run.sh     # only the PNG encoders, every choice on every picture
#   XELT_BENCH_LIVE=1 bench/run.sh    # only live data: a model changing at 60 Hz in a window, in rounds
#
# Environment: XELT_BENCH_BUILD (build directory, default build-bench),
# XELT_BENCH_OUT (where the JSON and the table go, default
# $XELT_BENCH_BUILD/resultados).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${XELT_BENCH_BUILD:-$ROOT/build-bench}
OUT=${XELT_BENCH_OUT:-$BUILD/resultados}
REPS=5
MIN_TIME=0.5
RUNS=30
BATCH_RUNS=5
if [ -n "${XELT_BENCH_QUICK:-}" ]; then REPS=1; MIN_TIME=0.1; RUNS=10; BATCH_RUNS=2; fi

# The first drawing against Qt Charts, both at every point in each round and
# the rounds one after the other, so that a change of the machine's load
# falls on both sides of a ratio; a point's verdict is given per round.
first_drawings() {
  local rounds=${XELT_BENCH_ROUNDS:-9} r
  rm -f "$OUT"/primera_*.json
  for r in $(seq 1 "$rounds"); do
    "$BENCH" --benchmark_filter='^dibujar/(xelt_primera|qtcharts)/' --benchmark_min_time=0.2 \
      --benchmark_out="$OUT/primera_$r.json" --benchmark_out_format=json >/dev/null 2>&1
  done
  for f in "$OUT"/primera_*.json; do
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
    }' | tee "$OUT/primera.md"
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
        /usr/bin/time -f '%e %M' "$XELT" dibujar -t "Ventas por columna" -m -o "$OUT/filas_$n.$f" "$OUT/w$n.csv" 2>&1 >/dev/null | tail -1
      done)
      echo "$times" | sort -n | awk -v n="$n" -v f="$f" -v bytes="$(stat -c %s "$OUT/w$n.csv")" -v out="$(stat -c %s "$OUT/filas_$n.$f")" -v runs="$runs" '
        { t[NR] = $1; if ($2 > m) m = $2 }
        END { med = t[int((runs + 1) / 2)]
              printf "| %d | %s | %d | %d | %.2f | %.2f | %.2f | %d | %.1f |\n", n, f, bytes, out, t[1], med, med * 1e6 / n, m, m * 1024 / bytes }'
    done
  done | tee "$OUT/filas.md"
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

# Live data: the widget and Qt Charts following a model that changes sixty
# times a second (live_bench.cpp), in rounds, on the offscreen platform and,
# where xvfb-run is, on xcb under Xvfb; ours alone at 10^5 (the peer takes
# seconds a change there). Per round and N both subjects run back to back,
# so that a ratio comes from one moment of the machine; the table gives the
# median of the rounds with the lowest and highest.
live() {
  local rounds=${XELT_BENCH_LIVE_ROUNDS:-5} seconds=${XELT_BENCH_LIVE_SECONDS:-4} platform
  local args=(--rondas "$rounds" --segundos "$seconds")
  rm -f "$OUT"/vivo_*.tsv
  for platform in offscreen xcb; do
    local run=(env QT_QPA_PLATFORM="$platform")
    if [ "$platform" = xcb ]; then
      command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: no run on xcb" >&2; continue; }
      run=(xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb)
    fi
    { "${run[@]}" "$LIVE" "${args[@]}" --columnas 100,1000,10000
      "${run[@]}" "$LIVE" "${args[@]}" --columnas 100000 --sujetos xelt
    } 2>/dev/null | grep -v '^ronda' >"$OUT/vivo_$platform.tsv"
  done
  cat "$OUT"/vivo_*.tsv | awk -F'\t' -v rounds="$rounds" '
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
      split("offscreen xcb", ps, " "); split("100 1000 10000 100000", ns, " "); split("xelt qtcharts", ss, " ")
      for (p = 1; p <= 2; ++p) for (m = 1; m <= 4; ++m) for (q = 1; q <= 2; ++q) {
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
      print "| platform | N | latency, median | latency, longest | longest stall | rounds ours better in all three |"
      print "|---|---|---|---|---|---|"
      for (p = 1; p <= 2; ++p) for (m = 1; m <= 3; ++m) {
        x = ps[p] SUBSEP ns[m] SUBSEP "xelt"; y = ps[p] SUBSEP ns[m] SUBSEP "qtcharts"; c = n[x] < n[y] ? n[x] : n[y]
        if (!c) continue
        better = 0; delete a; delete b; delete d
        for (i = 1; i <= c; ++i) {
          a[i] = med[x, i] / med[y, i]; b[i] = top[x, i] / top[y, i]; d[i] = stall[x, i] / stall[y, i]
          better += (a[i] < 1 && b[i] < 1 && d[i] < 1)
        }
        printf "| %s | %s | %s | %s | %s | %d of %d |\n", ps[p], ns[m], spread(a, c, "%.3f"), spread(b, c, "%.3f"),
          spread(d, c, "%.3f"), better, c
      }
    }' | tee "$OUT/vivo.md"
}

if [ -z "${XELT_BENCH_TABLE:-}" ]; then
bash "$ROOT/bench/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DXELT_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target xelt_bench qt_minimal workload_csv xeltgraf live_bench >/dev/null
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen
BENCH=$BUILD/bench/xelt_bench
XELT=$BUILD/tools/xeltgraf
QTMIN=$BUILD/bench/qt_minimal
LIVE=$BUILD/bench/live_bench

if [ -n "${XELT_BENCH_FIRST:-}" ]; then first_drawings; exit 0; fi
if [ -n "${XELT_BENCH_ROWS:-}" ]; then rows; exit 0; fi
if [ -n "${XELT_BENCH_PNG:-}" ]; then png_encoders; exit 0; fi
if [ -n "${XELT_BENCH_LIVE:-}" ]; then live; exit 0; fi

if [ -z "${XELT_BENCH_PROCESSES:-}" ]; then
echo "== The fast canvas against plain QPainter, pixel for pixel"
"$BENCH" --verificar 2>/dev/null

echo "== In-process benchmarks ($REPS repetitions, medians)"
"$BENCH" --benchmark_filter='-^png/' --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_min_time="$MIN_TIME" --benchmark_out="$OUT/en_proceso.json" --benchmark_out_format=json \
  >"$OUT/en_proceso.txt" 2>/dev/null

echo "== PNG encoders ($REPS repetitions, interleaved, medians)"
png_encoders >/dev/null
fi

echo "== Whole processes ($RUNS runs each, medians)"
TITLE="Ventas por columna"
for n in 100 32767; do
  "$BUILD/bench/workload_csv" "$n" "$OUT/w$n.csv"
  hyperfine -N -w 3 -r "$RUNS" --export-json "$OUT/proceso_$n.json" \
    -n xelt "$XELT dibujar -t Ventas -m -o $OUT/xelt_$n.png $OUT/w$n.csv" \
    -n gnuplot "gnuplot -c $ROOT/bench/gnuplot_barras.gp $OUT/w$n.csv $OUT/gnuplot_$n.png 579 450 Ventas" \
    -n qt_minimal "$QTMIN $OUT/qt_minimal.png" >/dev/null 2>&1
done

# Many charts: the same 1,000 charts of W(100) per process with xargs (as
# many at once as there are cores), by gnuplot and by us, and all of them in
# one `xeltgraf dibujar -d` with a thread per core.
CHARTS=1000
CORES=$(nproc)
echo "== $CHARTS charts of W(100): one process each (xargs -P $CORES) and one process for all ($BATCH_RUNS runs each)"
LOTE=$OUT/lote
rm -rf "$LOTE" "$OUT/lote_gnuplot" "$OUT/lote_xelt_procesos" "$OUT/lote_xelt"
mkdir -p "$LOTE/datos" "$OUT/lote_gnuplot" "$OUT/lote_xelt_procesos"
for i in $(seq -w 1 "$CHARTS"); do cp "$OUT/w100.csv" "$LOTE/datos/g$i.csv"; echo "g$i"; done >"$LOTE/nombres.txt"
hyperfine -N -w 1 -r "$BATCH_RUNS" --export-json "$OUT/lote.json" \
  -n gnuplot_xargs "xargs -a $LOTE/nombres.txt -P $CORES -I{} gnuplot -c $ROOT/bench/gnuplot_barras.gp $LOTE/datos/{}.csv $OUT/lote_gnuplot/{}.png 579 450 Ventas" \
  -n xelt_xargs "xargs -a $LOTE/nombres.txt -P $CORES -I{} $XELT dibujar -t Ventas -m -o $OUT/lote_xelt_procesos/{}.png $LOTE/datos/{}.csv" \
  -n xelt_lote "$XELT dibujar -t Ventas -m -d $OUT/lote_xelt $LOTE/datos" >/dev/null 2>&1
# The same batch once more, for its own account of where the CPU goes.
"$XELT" dibujar -t Ventas -m --tiempos -d "$OUT/lote_xelt" "$LOTE/datos" 2>&1 | grep 'tiempo de CPU' >"$OUT/lote_tiempos.txt"
FIRST=$(head -1 "$LOTE/nombres.txt")
cmp -s "$OUT/lote_xelt/$FIRST.png" "$OUT/lote_xelt_procesos/$FIRST.png" ||
  { echo "the batch and the single run wrote different pictures" >&2; exit 1; }

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
MEM_XELT=$(peak "$XELT" dibujar -t "$TITLE" -m -o "$OUT/xelt_32767.png" "$OUT/w32767.csv")
MEM_QT=$(peak "$QTMIN" "$OUT/qt_minimal.png")
echo "$MEM_XELT $MEM_QT" >"$OUT/memoria_maxima.txt"
fi
read -r MEM_XELT MEM_QT <"$OUT/memoria_maxima.txt"

# ---- The table ----
jq -r '.benchmarks[] | select(.aggregate_name == "median" or .aggregate_name == null)
       | [.run_name, .real_time, (.bytes // ""), (.bytes_por_columna // ""), (.registro // ""), (.columna // ""), (.new_por_dibujo // ""), (.retenido_kib // ""), (.retenidos_por_columna // "")]
       | @tsv' "$OUT/en_proceso.json" >"$OUT/medianas.tsv"
for n in 100 32767; do
  jq -r --arg n "$n" '.results[] | ["proceso/" + .command + "/" + $n, .median * 1e6] | @tsv' "$OUT/proceso_$n.json"
done >>"$OUT/medianas.tsv"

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
      a = t["proceso/xelt/" n]; g = t["proceso/gnuplot/" n]; m = t["proceso/qt_minimal/" n]
      printf "| %s | %s | %s | %s | %s | %s |\n", n, f(a), f(g), f(m), r(a, g), r(a, m)
    }
    print ""
    printf "Peak memory (maximum resident set): xeltgraf at N = 32767 %d KiB, minimal Qt program %d KiB, difference %.1f MiB.\n", mem_xelt, mem_qt, (mem_xelt - mem_qt) / 1024
  }' "$OUT/medianas.tsv"

if [ -f "$OUT/png.md" ]; then
echo ""
echo "### PNG encoding of W(100)"
echo ""
cat "$OUT/png.md"
fi

if [ -f "$OUT/lote.json" ]; then
echo ""
echo "### Many charts: 1,000 charts of W(100), CSV to PNG, 579x450 bars"
echo ""
echo "Medians of the whole run; CPU is user + system of every process, per chart."
echo ""
echo "| way | seconds | charts per second | CPU per chart (ms) | charts per second / gnuplot | / ours one process per chart |"
echo "|---|---|---|---|---|---|"
jq -r '(.results | map({(.command): .}) | add) as $r
  | ($r.gnuplot_xargs.median) as $g | ($r.xelt_xargs.median) as $x
  | [["gnuplot, one process per chart (xargs -P '"$(nproc)"')", "gnuplot_xargs"],
     ["xeltgraf dibujar -o, one process per chart (xargs -P '"$(nproc)"')", "xelt_xargs"],
     ["xeltgraf dibujar -d, one process, a thread per core", "xelt_lote"]][]
  | . as [$name, $k] | $r[$k] as $m
  | "| \($name) | \($m.median * 1000 | round / 1000) | \(1000 / $m.median | round) | \(($m.user + $m.system) | . * 1000000 / 1000 | round / 1000) | \($g / $m.median * 100 | round / 100) | \($x / $m.median * 100 | round / 100) |"' \
  "$OUT/lote.json"
echo ""
echo "Where the batch's CPU goes, per chart (its own account, --tiempos): $(sed 's/^xeltgraf: tiempo de CPU por gráfico: //' "$OUT/lote_tiempos.txt")."
fi
} | tee "$OUT/tabla.md"
