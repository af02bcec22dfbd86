#!/usr/bin/env bash
# Runs a program under the X server given by DISPLAY (xvfb-run's) with openbox managing its
# windows, as a user's desktop has a window manager: focus, frames and grabs then behave as
# they do there.
#   sdl_with_wm.sh program [arguments...]
set -euo pipefail
# openbox runs its start-up command once it manages the screen; a window mapped before that can
# be lost between its start-up scan and its event loop, leaving SDL waiting for the map for ever.
ready="$(mktemp -u "${TMPDIR:-/tmp}/openbox-ready.XXXXXX")"
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 1500); do
  [ -e "$ready" ] && break
  sleep 0.02
done
if [ ! -e "$ready" ]; then
  echo "sdl_with_wm.sh: openbox did not start" >&2
  exit 1
fi
"$@"
