#!/usr/bin/env bash
# Fuzzes every target of a fuzz build for longer than CI can, one after another, and keeps
# whatever breaks one (crash, leak, timeout, out of memory) as a regression input in
# fuzz/regressions/<target>, which the test suite replays (tests/fuzz). New interesting inputs
# are not added to the seed corpus; the run works on a scratch copy.
#
#   scripts/fuzz-long.sh <fuzz-build-dir> <minutes-per-target> [target...]
#
# Build the targets first:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DLQ_BUILD_FUZZ=ON -DLQ_BUILD_TESTS=OFF -DLQ_BUILD_BENCH=OFF -DLQ_SHARED_PLATFORM=OFF
#   cmake --build build-fuzz -j2 --target lq_fuzz_all
# Targets are named without the fuzz_ prefix (jpeg, formfile, ...); all of them by default.
# Exits 1 when something was found, 2 on bad usage or a missing target.
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 <fuzz-build-dir> <minutes-per-target> [target...]" >&2
    exit 2
fi
build=$1
minutes=$2
shift 2
case $minutes in
    '' | *[!0-9]*) echo "minutes must be a whole number" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for bin in "$build"/fuzz/fuzz_*; do
        [ -f "$bin" ] && [ -x "$bin" ] && targets+=("$(basename "$bin" | sed 's/^fuzz_//')")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz (build them first: --target lq_fuzz_all)" >&2
    exit 2
fi

found=0
for target in "${targets[@]}"; do
    bin="$build/fuzz/fuzz_$target"
    if [ ! -x "$bin" ]; then
        echo "no target $bin" >&2
        exit 2
    fi
    seeds="$here/fuzz/corpus/$target"
    kept="$here/fuzz/regressions/$target"
    work=$(mktemp -d)
    mkdir -p "$work/corpus" "$work/artifacts"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work/corpus/"
    [ -d "$kept" ] && cp -r "$kept"/. "$work/corpus/"
    log="$build/fuzz/fuzz-long-$target.log"
    echo "== $target for $minutes min (log: $log)"
    # Forked so that one finding does not end the run; the limits are those of the CI runs.
    "$bin" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
        "$work/corpus" >"$log" 2>&1
    status=$?
    grep -E "^#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units|cov:" "$log" | tail -n 2
    for artifact in "$work/artifacts"/*; do
        [ -f "$artifact" ] || continue
        mkdir -p "$kept"
        name=$(basename "$artifact")
        cp "$artifact" "$kept/$name"
        echo "FOUND $target: fuzz/regressions/$target/$name"
        found=1
    done
    if [ $status -ne 0 ] && [ $found -eq 0 ]; then
        echo "FAIL $target exited with $status: see $log" >&2
        tail -n 20 "$log" >&2
        found=1
    fi
    rm -rf "$work"
done
exit $found
