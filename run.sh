#!/usr/bin/env bash
# Sets everything up, builds, and runs Linkquill: in a real window when a display is present.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-debian.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DLQ_BUILD_TESTS=OFF -DLQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target linkquill
exec build-run/editor/linkquill "$@"
