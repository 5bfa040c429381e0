#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer) and runs each one for a
# bounded time from its corpus in fuzz/corpus/<target>/. Fails on any crash,
# sanitizer report, leak, hang (one input over 30 s) or broken invariant;
# the input that did it is kept in <build>/artifacts/.
#
#   bash scripts/fuzz.sh                 # 60 s per target (what CI runs)
#   bash scripts/fuzz.sh 3600            # an hour per target
#   bash scripts/fuzz.sh 600 fuzz_csv    # ten minutes, one target
#
# New inputs go to <build>/corpus/<target>/, which later runs go on from;
# the repository's corpus is only read. A crash found becomes a regression
# case by copying its input into fuzz/corpus/<target>/ once it is fixed:
# the normal and sanitizer test suites replay every file there.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_automation fuzz_pipeline fuzz_pipeline_qt fuzz_csv fuzz_property_file)
build=${XELT_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXELT_FUZZ=ON -DXELT_TESTS=OFF -DXELT_BENCH=OFF -DXELT_INSTALL=OFF
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp

summary="$build/fuzz-summary.txt"
: > "$summary"
mkdir -p "$build/artifacts"
failed=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  log="$build/fuzz-$t.log"
  mkdir -p "$work"
  echo "== $t: ${seconds} s"
  rc=0
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work" "fuzz/corpus/$t" > "$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  inputs=$(find "$work" -type f | wc -l)
  if [ "$rc" -ne 0 ]; then
    failed=1
    tail -n 60 "$log"
    echo "$t: FAILED (exit $rc) after ${runs:-?} inputs; log $log; input in $build/artifacts/" | tee -a "$summary"
  else
    echo "$t: ${runs:-?} inputs in ${seconds} s, no finding; corpus ${inputs} files; peak ${rss:-?} MB" | tee -a "$summary"
  fi
done
exit "$failed"
