#!/usr/bin/env bash
# The programs as a shell user meets them: --help and --version, bad usage, form files that
# are too large or no files at all, and a program left idle without a display.
#   command_line.sh <linkquill> <lqhost> <lqregsvr> <lqdesign>
set -u
linkquill=$1 lqhost=$2 lqregsvr=$3 lqdesign=$4
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect <status> <stdout pattern> <command...>
expect() {
    local want=$1 pattern=$2
    shift 2
    local out status
    out=$(timeout 30 "$@" 2>&1 </dev/null)
    status=$?
    [ "$status" -eq "$want" ] || fail "$* exited $status, not $want: $out"
    echo "$out" | grep -qE -- "$pattern" || fail "$* said: $out (wanted /$pattern/)"
}

for prog in "$linkquill" "$lqhost" "$lqregsvr" "$lqdesign"; do
    name=$(basename "$prog")
    expect 0 "^usage: $name" "$prog" --help
    expect 0 "^(Linkquill|$name) [0-9]+\.[0-9]+" "$prog" --version
    expect 2 "^usage: $name" "$prog" --no-such-option
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A huge form file is refused by its size, unread (a sparse file costs no disk).
truncate -s 1G "$work/huge.lqf"
expect 1 "cannot read .*huge.lqf" env LQ_DISPLAY=headless "$lqhost" "$work/huge.lqf"
# A FIFO is no form file, and opening it must not wait for a writer.
mkfifo "$work/fifo.lqf"
expect 1 "cannot read .*fifo.lqf" env LQ_DISPLAY=headless "$lqhost" "$work/fifo.lqf"
# Nor is it a library: the registration tool must not wait on it in dlopen.
expect 1 "fifo.lqf is not a regular file" "$lqregsvr" -s "$work/fifo.lqf"
# The designer refuses a file it cannot read or parse, and leaves it as it was.
expect 1 "cannot open .*huge.lqf" env LQ_DISPLAY=headless "$lqdesign" "$work/huge.lqf"
printf 'Form frmBad {\n  Caption = "unterminated\n' > "$work/bad.lqf"
expect 1 "cannot open .*bad.lqf" env LQ_DISPLAY=headless "$lqdesign" "$work/bad.lqf"
grep -q unterminated "$work/bad.lqf" || fail "lqdesign changed a file it could not open"

# Without a display the program says so and then sleeps while idle instead of spinning.
mkdir -p "$work/home"
env -u DISPLAY -u WAYLAND_DISPLAY -u LQ_DISPLAY HOME="$work/home" LQ_DRIVE_C="$work/c" \
    XDG_DATA_HOME="$work/data" "$linkquill" >"$work/out" 2>&1 &
pid=$!
# CPU time of all its threads, in nanoseconds where the kernel keeps it (schedstat), else in
# clock ticks.
cpu() {
    if [ -r "/proc/$pid/schedstat" ]; then
        cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%.0f\n", t}'
    else
        awk -v hz="$(getconf CLK_TCK)" '{printf "%.0f\n", ($14 + $15) * 1000000000 / hz}' "/proc/$pid/stat" 2>/dev/null || echo 0
    fi
}
# Start-up done (slow in the sanitizer build on a busy machine): half a second with under 5 ms
# of CPU, or 20 s, after which a spinning program is measured all the same.
for _ in $(seq 40); do
    a=$(cpu); sleep 0.5; b=$(cpu)
    [ $((b - a)) -lt 5000000 ] && break
done
before=$(cpu)
sleep 3
after=$(cpu)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
used=$(( (after - before) / 1000000 ))
echo "idle linkquill: $used ms of CPU in 3 s"
# 3 s of an idle program: under 1 % of a CPU, 30 ms (spinning takes all of one).
[ "$used" -lt 30 ] || fail "idle linkquill used $used ms of CPU in 3 s"
grep -q "No display found" "$work/out" || fail "linkquill without a display said: $(cat "$work/out")"

[ "$failures" -eq 0 ] && echo "command line: all passed"
exit $((failures > 0))
