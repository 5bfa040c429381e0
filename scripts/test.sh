#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the normal build, the
# same suite again under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer (halting at the first report), the suites that exercise
# threads (ctest label tsan) under ThreadSanitizer, then the bounded fuzz
# runs.
# XELT_QUICK=1 runs the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
xelt_install_deps

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$jobs"
[ "${XELT_QUICK:-0}" = 1 ] && exit 0

# The sanitizer build. The flags go into CMAKE_CXX_FLAGS and the linker
# flags, so that the packaging tests build their consumers with them too.
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# GCC's uninitialised-use analysis reports false positives under the
# sanitizers' instrumentation; the normal build keeps the warning.
if c++ -Werror -Wno-maybe-uninitialized -fsyntax-only -x c++ /dev/null 2>/dev/null; then
  san="$san -Wno-maybe-uninitialized"
fi
# The Debian packages take none of these flags, so that build leaves them out.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXELT_BENCH=OFF -DXELT_DEB_TESTS=OFF \
  "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" "-DCMAKE_SHARED_LINKER_FLAGS=$san" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$san"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The suites that exercise threads, under ThreadSanitizer: only their
# targets are built (xelt_tsan_tests), and only their tests run. Qt itself
# is not instrumented; RELIABILITY.md says what that leaves unchecked.
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXELT_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$tsan" "-DCMAKE_EXE_LINKER_FLAGS=$tsan" "-DCMAKE_SHARED_LINKER_FLAGS=$tsan"
cmake --build build-tsan -j "$jobs" --target xelt_tsan_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" \
  ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"

# About a minute per fuzz target.
bash scripts/fuzz.sh "${XELT_FUZZ_SECONDS:-60}"
