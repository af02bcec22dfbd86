#!/usr/bin/env bash
# Starts Linkquill in a real SDL2 window (run under xvfb-run), lets it paint its first frame,
# and checks the picture it saved: a PNG of the window's size.
set -euo pipefail
program="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export LQ_DRIVE_C="$out/c" HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config"
mkdir -p "$HOME/Desktop"
LQ_DISPLAY=sdl LQ_FIRST_FRAME_PROBE=1 LQ_FIRST_FRAME_PNG="$out/first.png" timeout 60 "$program" \
  | grep -qx "first frame"
[ -s "$out/first.png" ] || { echo "no screenshot"; exit 1; }
# PNG header: width and height are the big-endian words at bytes 16 and 20.
read -r w h < <(od -An -tu1 -j16 -N8 "$out/first.png" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
echo "first frame: ${w}x${h}"
# The client area is 4095 x 1830 twips (273 x 122 pixels); the frame and menu bar add to it.
[ "$w" -ge 273 ] && [ "$w" -le 320 ] && [ "$h" -ge 122 ] && [ "$h" -le 200 ] || {
  echo "unexpected window size"; exit 1; }
if [ -n "${LQ_SMOKE_KEEP:-}" ]; then cp "$out/first.png" "$LQ_SMOKE_KEEP"; fi
