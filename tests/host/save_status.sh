#!/usr/bin/env bash
# lqhost --save as a script meets it (run under xvfb-run with a window manager): the form is
# closed as a user closes it (Alt+F4 to the window manager), and the exit status says whether
# the form file was written back: 0 when it was, 1 with a message when it could not be.
#   save_status.sh path/to/lqhost
set -uo pipefail
lqhost="$1"
out="$(mktemp -d)"
trap 'chmod -R u+w "$out"; rm -rf "$out"' EXIT
export LQ_REGISTRY="$out/registry.db" LQ_DRIVE_C="$out/c" HOME="$out/home" \
  XDG_CONFIG_HOME="$out/home/.config" LQ_DISPLAY=sdl
mkdir -p "$HOME" "$LQ_DRIVE_C"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run_closed <form file> <window title>: runs lqhost --save on the file, closes its window, and
# sets $status and $said (its standard error).
run_closed() {
    local form=$1 title=$2 wid="" pid
    "$lqhost" "$form" --save 2>"$out/stderr" &
    pid=$!
    for _ in $(seq 300); do
        wid="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)"
        [ -n "$wid" ] && break
        sleep 0.1
    done
    if [ -z "$wid" ]; then
        kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        status=-1 said="no window named $title appeared: $(cat "$out/stderr")"
        return
    fi
    xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"; wait "$pid" 2>/dev/null
        status=-1 said="lqhost did not end when its window was closed"
        return
    fi
    wait "$pid"
    status=$?
    said="$(cat "$out/stderr")"
}

write_form() {
    cat > "$1" <<LQF
Form frmSave {
    Caption = "$2"
    ClientWidth = 3000
    ClientHeight = 1500
}
LQF
}

# A file that can be written: saved, status 0.
write_form "$out/ok.lqf" "Saved form"
run_closed "$out/ok.lqf" "Saved form"
[ "$status" -eq 0 ] || fail "a form that was saved: status $status: $said"
grep -q 'Caption = "Saved form"' "$out/ok.lqf" || fail "the saved form lost its caption: $(cat "$out/ok.lqf")"

# A read-only file (refused whoever runs us, root too): a message and status 1.
write_form "$out/readonly.lqf" "Read-only form"
chmod 0444 "$out/readonly.lqf"
run_closed "$out/readonly.lqf" "Read-only form"
[ "$status" -eq 1 ] || fail "a form that could not be saved: status $status, not 1: $said"
echo "$said" | grep -q "lqhost: cannot save $out/readonly.lqf" || fail "no message for the failed save: $said"

[ "$failures" -eq 0 ] && echo "lqhost --save: all passed"
exit $((failures > 0))
