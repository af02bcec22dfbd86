#!/usr/bin/env bash
# Runs every picture fuzz target found in a build directory for a short while, starting from
# its seed corpus in fuzz/corpus/<target>. Builds nothing. Exits non-zero when a target crashes,
# leaks, times out or is missing its corpus; crash inputs are kept under <build>/fuzz/artifacts.
#
#   fuzz/run_smoke.sh <build-dir> [seconds-per-target (default 10)]
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 <build-dir> [seconds-per-target]" >&2
    exit 2
fi
build=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"

status=0
count=0
for bin in "$build"/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] || continue
    name=$(basename "$bin")
    target=${name#fuzz_}
    corpus="$here/corpus/$target"
    if [ ! -d "$corpus" ]; then
        echo "FAIL $name: no seed corpus at $corpus" >&2
        status=1
        continue
    fi
    count=$((count + 1))
    # New inputs go to a scratch directory so the committed corpus stays as it is.
    scratch=$(mktemp -d)
    log="$artifacts/$name.log"
    echo "== $name for ${seconds}s (seeds: $corpus)"
    if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 \
        "$scratch" "$corpus" >"$log" 2>&1; then
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)" "$log" | tr '\n' ' '
        echo
    else
        echo "FAIL $name: see $log" >&2
        tail -n 30 "$log" >&2
        status=1
    fi
    rm -rf "$scratch"
done

if [ "$count" -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz (build them first: --target lq_fuzz_all)" >&2
    exit 1
fi
exit $status
