#!/usr/bin/env bash
# Starts Linkquill in a real SDL2 window (run under xvfb-run) and reads back, with xprop, what
# its windows tell the window manager: the main window may be sized, moved, minimised and
# closed but not maximised; a sizable form without min and max buttons offers neither.
#   wm_hints.sh path/to/linkquill path/to/lqhost
set -euo pipefail
program="$1" lqhost="$2"
out="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$out"; }
trap cleanup EXIT
export LQ_DRIVE_C="$out/c" HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" \
  LQ_REGISTRY="$out/registry.db" LQ_DISPLAY=sdl
mkdir -p "$HOME/Desktop" "$LQ_DRIVE_C"

# The Motif functions of the window named $1, as one number (xprop prints the five words).
functions() {
  for _ in $(seq 100); do
    if line="$(xprop -name "$1" _MOTIF_WM_HINTS 2>/dev/null)" && [[ "$line" == *=* ]]; then
      # xprop writes the words in hexadecimal.
      echo $(( $(echo "$line" | sed 's/.*= *//' | awk -F', *' '{print $2}') ))
      return
    fi
    sleep 0.1
  done
  echo "no hints on the window $1" >&2
  return 1
}

"$program" & pids+=($!)
main="$(functions Linkquill)"
# move 4 + close 32 + resize 2 + minimise 8
[ "$main" = 46 ] || { echo "main window functions: $main, expected 46"; exit 1; }

cat > "$out/options.lqf" <<'LQF'
Form frmSizable {
    Caption = "Sizable without buttons"
    BorderStyle = 2
    MinButton = false
    MaxButton = false
    ClientWidth = 3255
    ClientHeight = 2670
}
LQF
"$lqhost" "$out/options.lqf" & pids+=($!)
options="$(functions "Sizable without buttons")"
[ "$options" = 38 ] || { echo "sizable window functions: $options, expected 38"; exit 1; }
echo "main $main, sizable without buttons $options"
