#!/usr/bin/env bash
# The program's icon files in the repository are the ones its script draws: the ICO the program
# shows and the PNGs of the hicolor sizes the desktop shows.
#   icons.sh path/to/editor/resources
set -euo pipefail
resources="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$resources/make_icon.py" "$out/linkquill.ico" "$out/icons"
cmp "$out/linkquill.ico" "$resources/linkquill.ico"
for size in 16 22 24 32 48 64 128 256; do
  cmp "$out/icons/linkquill-$size.png" "$resources/icons/linkquill-$size.png"
done
