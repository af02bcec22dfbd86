#!/usr/bin/env python3
"""Draws the five toolbar pictures (open, save, type, options, exit) as 32 x 32, 24-bit BMP
files in the classic toolbar style: hard pixel edges, black outlines, a few plain colours, on
the light grey (192, 192, 192) that the buttons show as transparent. Run it again to change them:
    python3 make_toolbar.py OUTDIR [--preview PREVIEWDIR] [--form FORM.lqf]
--preview also writes each picture enlarged eight times as PNG, for a look by eye; --form puts
the pictures into the toolbar buttons of the main window's form file (editor/frmLinkquill.lqf),
where the program takes them from.
"""
import base64
import math
import os
import re
import struct
import sys
import zlib

SIZE = 32
MASK = (192, 192, 192)  # transparent; never used inside a picture

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (224, 224, 224)
DARK = (64, 64, 64)
NAVY = (0, 0, 128)
BLUE = (0, 64, 200)
SKY = (96, 160, 240)
GREEN = (0, 150, 40)
YELLOW = (255, 224, 64)
OCHRE = (200, 150, 0)
RED = (208, 0, 0)
BROWN = (128, 64, 0)
TAN = (176, 112, 48)


class Canvas:
    def __init__(self):
        self.px = [[MASK] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        """Fills [x0, x1] x [y0, y1], both ends included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, pts, c, outline=None):
        """Fills the polygon through the centres of the pixels `pts`; outlines its edges through
        the same pixels when asked."""
        for y in range(SIZE):
            yc = y
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(SIZE):
                    if a <= x <= b:
                        self.dot(x, y, c)
        if outline:
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                self.line(round(ax), round(ay), round(bx), round(by), outline)

    def disc(self, cx, cy, r, c, outline=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    self.dot(x, y, outline if outline and d > r - 1 else c)


def draw_open():
    """An open yellow folder: the back with its tab, a sheet inside, the front flap tilted."""
    k = Canvas()
    # Back of the folder with its tab.
    k.polygon([(2, 8), (10, 8), (12, 10), (25, 10), (25, 26), (2, 26)], OCHRE, BLACK)
    k.line(3, 9, 9, 9, YELLOW)
    # A sheet of paper standing in it.
    k.fill(6, 5, 21, 20, WHITE)
    k.frame(6, 5, 21, 20, BLACK)
    for y in (8, 11, 14):
        k.line(9, y, 18, y, GREY)
    # The front flap, tilted open.
    k.polygon([(7, 14), (30, 14), (25, 27), (2, 27)], YELLOW, BLACK)
    k.line(8, 15, 28, 15, WHITE)
    return k


def draw_save():
    """A floppy disk: dark body, metal shutter at the top, white label below."""
    k = Canvas()
    k.polygon([(3, 3), (27, 3), (29, 5), (29, 29), (3, 29)], NAVY, BLACK)
    # Shutter with its slot.
    k.fill(9, 4, 23, 12, LIGHT)
    k.frame(9, 3, 23, 12, BLACK)
    k.fill(18, 5, 21, 10, NAVY)
    # Label with writing lines.
    k.fill(7, 17, 25, 29, WHITE)
    k.frame(6, 16, 26, 29, BLACK)
    for y in (20, 23, 26):
        k.line(9, y, 23, y, SKY)
    # Write-protect notch and a highlight on the body.
    k.fill(4, 26, 5, 27, BLACK)
    k.line(4, 4, 4, 14, BLUE)
    return k


def draw_type():
    """A globe (the address) with a two-way arrow below it (www and ftp swap)."""
    k = Canvas()
    cx, cy, r = 16, 11, 10.5
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            if d > r:
                continue
            c = BLUE if dx + dy > 5 else SKY
            # Land: two continents.
            if math.hypot(dx + 4, (dy + 3) * 0.8) < 4.5 or math.hypot(dx - 4.5, dy - 4) < 3.5:
                c = GREEN
            # The equator, a meridian and two curved meridians, one pixel wide.
            half = math.sqrt(max(r * r - dy * dy, 0.01))
            if abs(dy) <= 0.5 or abs(dx) <= 0.5 or abs(abs(dx) / half - 0.62) < 0.06:
                c = NAVY
            if d > r - 1:
                c = BLACK
            k.dot(x, y, c)
    k.dot(11, 5, WHITE)
    k.dot(10, 6, WHITE)
    # The two-way arrow.
    k.polygon([(1, 26), (6, 21), (6, 24), (25, 24), (25, 21), (30, 26), (25, 31), (25, 28),
               (6, 28), (6, 31)], RED, BLACK)
    return k


def gear_points(cx, cy, teeth, r_in, r_out):
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step - math.pi / 2
        for frac, r in ((-0.5, r_in), (-0.22, r_out), (0.22, r_out), (0.5, r_in)):
            pts.append((cx + r * math.cos(a + frac * step), cy + r * math.sin(a + frac * step)))
    return pts


def draw_options():
    """A grey gear with eight teeth and a hole in the middle, lit from the top left."""
    k = Canvas()
    cx, cy = 16, 16
    k.polygon(gear_points(cx, cy, 8, 10.5, 14.5), GREY, BLACK)
    # Light on the upper left half of the wheel.
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if k.px[y][x] == GREY and dx + dy < -2:
                k.dot(x, y, LIGHT)
    k.disc(cx, cy, 7, DARK)
    k.disc(cx, cy, 6, GREY)
    k.disc(cx, cy, 4, MASK, BLACK)
    return k


def draw_exit():
    """An open brown door in its frame, with a red arrow leaving through it."""
    k = Canvas()
    # Door frame and the dark doorway.
    k.fill(12, 2, 28, 29, DARK)
    k.frame(11, 1, 29, 29, BLACK)
    k.line(12, 2, 28, 2, GREY)
    # The door swung open towards the viewer, in perspective.
    k.polygon([(12, 2), (20, 5), (20, 29), (12, 29)], TAN, BLACK)
    k.line(13, 4, 13, 28, BROWN)
    k.fill(17, 16, 18, 17, YELLOW)
    # The arrow, pointing left out of the doorway.
    k.polygon([(1, 16), (9, 9), (9, 13), (22, 13), (22, 19), (9, 19), (9, 23)], RED, BLACK)
    k.line(9, 14, 21, 14, (255, 96, 96))
    return k


PICTURES = [("open", draw_open), ("save", draw_save), ("type", draw_type),
            ("options", draw_options), ("exit", draw_exit)]

# The toolbar buttons of the main window, left to right, with their pictures.
BUTTONS = [("FlatBttn1", "open"), ("FlatBttn2", "save"), ("FlatBttn3", "type"),
           ("FlatBttn4", "options"), ("FlatBttn5", "exit")]


def bmp_bytes(px):
    stride = (SIZE * 3 + 3) & ~3
    rows = b""
    for row in reversed(px):  # bottom row first
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        rows += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(rows), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return head + info + rows


def png_bytes(px, scale):
    w = h = SIZE * scale
    raw = b""
    for y in range(h):
        row = px[y // scale]
        raw += b"\0" + b"".join(bytes(row[x // scale]) for x in range(w))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def form_blob(data, indent):
    """A form file's base64 value, in pieces of one line each."""
    text = base64.b64encode(data).decode()
    pieces = [text[i:i + 96] for i in range(0, len(text), 96)]
    return "base64(\n" + "\n".join(indent + '"' + p + '"' for p in pieces) + ")"


def embed_in_form(path, bmps):
    """Replaces the Picture of each toolbar button in the form file with its picture."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for button, name in BUTTONS:
        node = re.search(r"\b" + button + r'\s+"[^"]*"\s*\{', text)
        if not node:
            raise SystemExit(f"{path}: no button {button}")
        picture = re.compile(r'(?i)\bpicture\s*=\s*base64\((?:\s*"[^"]*")*\s*\)')
        found = picture.search(text, node.end())
        end = text.find("}", node.end())
        if not found or found.start() > end:
            raise SystemExit(f"{path}: {button} has no picture = base64(...)")
        value = "picture = " + form_blob(bmps[name], " " * 12)
        text = text[:found.start()] + value + text[found.end():]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    args = argv[1:]
    options = {}
    while len(args) >= 3 and args[-2] in ("--preview", "--form"):
        options[args[-2]] = args[-1]
        args = args[:-2]
    if len(args) != 1:
        sys.stderr.write(__doc__)
        return 2
    out = args[0]
    preview = options.get("--preview")
    os.makedirs(out, exist_ok=True)
    bmps = {}
    for name, draw in PICTURES:
        px = draw().px
        bmps[name] = bmp_bytes(px)
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(bmps[name])
        if preview:
            os.makedirs(preview, exist_ok=True)
            with open(os.path.join(preview, name + ".png"), "wb") as f:
                f.write(png_bytes(px, 8))
    if "--form" in options:
        embed_in_form(options["--form"], bmps)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
