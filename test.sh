#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the normal build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every fuzz target.
# LQ_QUICK=1 runs the normal build's tests only.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-debian.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

if [ "${LQ_QUICK:-0}" = 1 ]; then exit 0; fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLQ_SANITIZE=ON -DLQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

if [ -f fuzz/CMakeLists.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLQ_BUILD_FUZZ=ON -DLQ_BUILD_TESTS=OFF -DLQ_BUILD_BENCH=OFF -DLQ_SHARED_PLATFORM=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs" --target lq_fuzz_all
  fuzz/run_smoke.sh build-fuzz "${LQ_FUZZ_SECONDS:-10}"
fi
echo "all test stages passed"
