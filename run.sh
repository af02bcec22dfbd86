#!/usr/bin/env bash
# Sets everything up, builds, and runs the suite's main program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLQ_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/editor/linkquill ]; then
  exec build/editor/linkquill "$@"
fi
# Until the editor lands, show the painter at work.
out="${1:-paintdemo.png}"
build/tools/paintdemo "$out"
