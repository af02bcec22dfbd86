#!/usr/bin/env bash
# Runs a program under the X server given by DISPLAY (xvfb-run's) with openbox managing its
# windows, as a user's desktop has a window manager: focus, frames and grabs then behave as
# they do there.
#   sdl_with_wm.sh program [arguments...]
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
# Until openbox manages the screen, xdotool finds no window manager supporting an active window.
for _ in $(seq 100); do
  if ! xdotool getactivewindow 2>&1 | grep -q "claims not to support"; then break; fi
  sleep 0.05
done
# Let it finish starting: a window mapped meanwhile may never be shown.
sleep 0.5
"$@"
