#!/usr/bin/env bash
# On a bare X server, with no window manager to hand the keyboard focus back, keys typed after
# Linkquill's Save dialog closes must reach Linkquill: typed with xdotool into the name box and
# proved by the name of the shortcut saved next.
#   focus_return.sh path/to/linkquill      (run under xvfb-run, without a window manager)
set -euo pipefail
program="$1"
out="$(mktemp -d)"
pid=
cleanup() {
  status=$?
  if [ "$status" -ne 0 ] && [ -n "$pid" ]; then
    if kill -0 "$pid" 2>/dev/null; then echo "linkquill is still running"; else
      ended=0; wait "$pid" || ended=$?; echo "linkquill ended with status $ended"; fi
    cat "$out/stderr"
  fi
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT
export LQ_DRIVE_C="$out/c" HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" \
  LQ_REGISTRY="$out/registry.db" LQ_DISPLAY=sdl
mkdir -p "$HOME/Desktop" "$LQ_DRIVE_C/windows"
# The dialogs start on the desktop.
printf '"c:\\windows\\desktop"\r\n' >"$LQ_DRIVE_C/windows/lkquill.ini"

window() {  # the id of the window titled $1, once it is there
  for _ in $(seq 200); do
    if id="$(xdotool search --name "^$1\$" 2>/dev/null | head -1)" && [ -n "$id" ]; then
      echo "$id"; return; fi
    sleep 0.05
  done
  echo "no window '$1'" >&2; return 1
}
gone() {
  for _ in $(seq 200); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  echo "the window '$1' stays" >&2; return 1
}
focused() { xdotool getwindowfocus getwindowname 2>/dev/null || echo "(nothing)"; }
expect_focus() {
  for _ in $(seq 100); do [ "$(focused)" = "$1" ] && return; sleep 0.05; done
  echo "FAIL: $2: the keyboard focus is on $(focused), not $1"; exit 1
}
# The toolbar's Save button, the second of the row under the menu bar.
save() {
  xdotool mousemove --window "$main" 82 37 click 1
  window "Save Shortcut" >/dev/null
  expect_focus "Save Shortcut" "the dialog opened"
  xdotool key Return
  gone "Save Shortcut"
}

"$program" 2>"$out/stderr" & pid=$!
main="$(window Linkquill)"
expect_focus Linkquill "at start"
xdotool type --delay 20 "example.com"
xdotool key Tab
xdotool type --delay 20 "Example"
save
[ -f "$HOME/Desktop/Example" ] || { echo "FAIL: the first save wrote nothing"; ls -R "$out"; exit 1; }
expect_focus Linkquill "after the dialog closed"
xdotool type --delay 20 "2"
save
for _ in $(seq 100); do [ -f "$HOME/Desktop/Example2" ] && break; sleep 0.05; done
[ -f "$HOME/Desktop/Example2" ] || {
  echo "FAIL: the key typed after the dialog closed did not reach the name box"; ls "$HOME/Desktop"
  cat "$out/stderr"; exit 1; }
grep -q "^URL=http://example.com" "$HOME/Desktop/Example2" || { echo "FAIL: contents"; cat "$HOME/Desktop/Example2"; exit 1; }
echo "keys typed after the Save dialog closed reached Linkquill"
