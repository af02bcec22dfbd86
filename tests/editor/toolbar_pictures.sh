#!/usr/bin/env bash
# The toolbar pictures in the repository are the ones their script draws: 32 x 32, 24-bit BMPs,
# and the main window's form file holds exactly those.
#   toolbar_pictures.sh path/to/editor/resources path/to/editor/frmLinkquill.lqf
set -euo pipefail
resources="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
form="$2"
cp "$form" "$out/form.lqf"
python3 "$resources/make_toolbar.py" "$out" --form "$out/form.lqf"
cmp "$out/form.lqf" "$form"
for name in open save type options exit; do
  cmp "$out/$name.bmp" "$resources/toolbar/$name.bmp"
  python3 - "$resources/toolbar/$name.bmp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"BM", "not a BMP"
w, h, planes, bits = struct.unpack_from("<iiHH", data, 18)
assert (w, h, bits) == (32, 32, 24), (w, h, bits)
PY
done
