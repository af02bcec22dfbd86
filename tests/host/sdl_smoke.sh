#!/usr/bin/env bash
# Runs lqhost in a real SDL2 window (run under xvfb-run) on a form of TransImg controls from
# libclearpane.so, registered in a private registry, lets it paint its first frame and checks
# the picture it saved: the window's size and the pixels where the controls are.
#   sdl_smoke.sh path/to/lqhost path/to/lqregsvr path/to/libclearpane.so
set -euo pipefail
lqhost="$1" lqregsvr="$2" library="$3"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export LQ_REGISTRY="$out/registry.db" LQ_DRIVE_C="$out/c" HOME="$out/home" \
  XDG_CONFIG_HOME="$out/home/.config"
mkdir -p "$HOME" "$LQ_DRIVE_C"
"$lqregsvr" -s "$library"

# A 32 x 32 bitmap in the mask colour (silver) with a red square at [8, 24) and a blue block
# at [2, 6) in its top-left corner, so that a picture upside down shows.
python3 - "$out/picture.bmp" <<'PY'
import struct, sys
w = h = 32
rows = []
for y in range(h):  # top row first; BMP rows go bottom-up
    row = b""
    for x in range(w):
        if 8 <= x < 24 and 8 <= y < 24: b, g, r = 0, 0, 255
        elif 2 <= x < 6 and 2 <= y < 6: b, g, r = 255, 0, 0
        else: b, g, r = 192, 192, 192
        row += bytes((b, g, r))
    rows.append(row)
pixels = b"".join(reversed(rows))
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(sys.argv[1], "wb").write(head + info + pixels)
PY
picture="$(python3 -c 'import base64,sys; print(base64.b64encode(open(sys.argv[1],"rb").read()).decode())' "$out/picture.bmp")"

# Pixels are 15 twips. The form is 400 x 160 pixels in an unusual green, so its client area
# can be found in the screenshot. Colours are 0xBBGGRR.
cat > "$out/form.lqf" <<LQF
Form frmSmoke {
    Caption = "TransImg smoke"
    ClientWidth = 6000
    ClientHeight = 2400
    BackColor = 0x406020
    # At (10, 10): the picture at its own size on yellow.
    Control imgPlain "HalcyrixTransImg.TransImg" {
        Left = 150  Top = 150  Width = 480  Height = 480
        BackColor = 0x00FFFF
        Picture = base64("$picture")
    }
    # At (60, 10): stretched to 100 x 100 inside a 2-pixel border, on cyan.
    Control imgStretch "HalcyrixTransImg.TransImg" {
        Left = 900  Top = 150  Width = 1500  Height = 1500
        AutoSize = false
        Stretch = true
        BorderStyle = 1
        BackColor = 0xFFFF00
        Picture = base64("$picture")
    }
    # At (180, 10): green checks over the white that shows through.
    Control imgChecks "HalcyrixTransImg.TransImg" {
        Left = 2700  Top = 150  Width = 480  Height = 480
        BackColor = 0xFFFFFF
        DrawCheckPattern = true
        CheckColor = 0x00FF00
        Picture = base64("$picture")
    }
    # At (240, 10): the same picture downloaded from its file, on magenta.
    Control imgUrl "HalcyrixTransImg.TransImg" {
        Left = 3600  Top = 150  Width = 480  Height = 480
        BackColor = 0xFF00FF
        URLPicture = "$out/picture.bmp"
    }
}
LQF

LQ_DISPLAY=sdl LQ_FIRST_FRAME_PROBE=1 LQ_FIRST_FRAME_PNG="$out/first.png" \
  timeout 60 "$lqhost" "$out/form.lqf" >"$out/stdout" 2>"$out/stderr" || {
  echo "lqhost failed ($?)"; cat "$out/stdout" "$out/stderr"; exit 1; }
cat "$out/stderr"
grep -qx "first frame" "$out/stdout" || { echo "no first frame"; cat "$out/stdout"; exit 1; }
[ -s "$out/first.png" ] || { echo "no screenshot"; exit 1; }
if [ -n "${LQ_SMOKE_KEEP:-}" ]; then cp "$out/first.png" "$LQ_SMOKE_KEEP"; fi

# Closed through the window manager, as a user closes it, the program ends.
if command -v xdotool >/dev/null; then
  LQ_DISPLAY=sdl "$lqhost" "$out/form.lqf" >"$out/run.out" 2>&1 &
  host=$!
  wid=""
  for _ in $(seq 200); do
    wid="$(xdotool search --onlyvisible --name '^TransImg smoke$' 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { kill "$host"; echo "lqhost showed no window"; cat "$out/run.out"; exit 1; }
  xdotool windowactivate --sync "$wid" key alt+F4
  for _ in $(seq 200); do
    kill -0 "$host" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$host" 2>/dev/null; then
    kill "$host"; echo "lqhost did not end when its window was closed"; exit 1
  fi
  wait "$host" || { echo "lqhost ended with $? after its window was closed"; cat "$out/run.out"; exit 1; }
fi

python3 - "$out/first.png" <<'PY'
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), f"depth {depth} colour type {ctype}"
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])

w, h, px = read_png(sys.argv[1])
print(f"first frame: {w}x{h}")
# The frame and caption add to the 400 x 160 client area.
assert 400 <= w <= 440 and 160 <= h <= 220, "unexpected window size"

FORM, YELLOW, CYAN, WHITE, MAGENTA = (0x20, 0x60, 0x40), (255, 255, 0), (0, 255, 255), \
    (255, 255, 255), (255, 0, 255)
RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 255, 0)
form = [(x, y) for y in range(h) for x in range(w) if px(x, y) == FORM]
assert form, "the form's back colour is nowhere"
left, top = min(x for x, _ in form), min(y for _, y in form)
right, bottom = max(x for x, _ in form), max(y for _, y in form)
print(f"client area: ({left}, {top}) - ({right}, {bottom})")
assert (right - left + 1, bottom - top + 1) == (400, 160), "unexpected client size"

checks = [
    # (what, x, y in the client area, expected colour)
    ("plain: transparent corner", 10, 10, YELLOW),
    ("plain: blue block at the top left", 13, 13, BLUE),
    ("plain: red square", 26, 26, RED),
    ("plain: last transparent pixel", 41, 41, YELLOW),
    ("plain: form beside it", 43, 26, FORM),
    ("stretch: inside the border", 64, 14, CYAN),
    ("stretch: blue block scaled", 62 + 9, 12 + 9, BLUE),
    ("stretch: red square scaled", 62 + 48, 12 + 48, RED),
    ("stretch: bottom right inside", 62 + 94, 12 + 94, CYAN),
    ("stretch: form below it", 110, 111, FORM),
    ("checks: white at (0, 0)", 180, 10, WHITE),
    ("checks: green at (1, 0)", 181, 10, GREEN),
    ("checks: green at (0, 1)", 180, 11, GREEN),
    ("checks: white at (1, 1)", 181, 11, WHITE),
    ("checks: blue block untouched", 183, 12, BLUE),
    ("checks: red square untouched", 196, 26, RED),
    ("url: transparent corner", 240, 10, MAGENTA),
    ("url: downloaded red square", 256, 26, RED),
]
bad = 0
for what, x, y, want in checks:
    got = px(left + x, top + y)
    if got != want:
        bad += 1
        print(f"{what}: ({x}, {y}) is {got}, want {want}")
# The fixed single border is sunken: shadow and dark on the left and top, light on the right
# and bottom, in the system colours.
SHADOW, DARK, LIGHT, FACE = (128, 128, 128), (0, 0, 0), (255, 255, 255), (192, 192, 192)
edges = {
    "left": [px(left + 60 + d, top + 50) for d in (0, 1)],
    "top": [px(left + 110, top + 10 + d) for d in (0, 1)],
    "right": [px(left + 159 - d, top + 50) for d in (0, 1)],
    "bottom": [px(left + 110, top + 109 - d) for d in (0, 1)],
}
for side, want in (("left", [SHADOW, DARK]), ("top", [SHADOW, DARK]),
                   ("right", [LIGHT, FACE]), ("bottom", [LIGHT, FACE])):
    if edges[side] != want:
        bad += 1
        print(f"stretch: {side} border is {edges[side]}, want {want}")
sys.exit(1 if bad else 0)
PY
