#!/usr/bin/env python3
"""Draws the program's icon (a globe with a shortcut arrow) and writes it as an ICO file with
32 x 32 and 16 x 16 images, 32 bits with alpha and an AND mask, and, for the desktop's icon
theme, as PNG files of the hicolor sizes (linkquill-16.png ... linkquill-256.png) in a folder.
Run it again to change the icon:
    python3 make_icon.py linkquill.ico icons
"""
import math
import os
import struct
import sys
import zlib

# The sizes desktops look for in the hicolor theme.
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def draw(size):
    s = size / 32.0
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    cx, cy, r = 17 * s, 14 * s, 12.5 * s
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            if d <= r:
                shade = 1.0 - 0.45 * (dx + dy) / (2 * r)
                col = (int(min(255, 40 * shade)), int(min(255, 120 * shade)), int(min(255, 215 * shade)))
                # Meridians and parallels.
                lon = abs(dx) / max(0.001, math.sqrt(max(r * r - dy * dy, 0.001)))
                if abs(dy) < 0.6 * s or abs(lon - 0.55) < 0.07 or abs(abs(dy) - r * 0.5) < 0.55 * s:
                    col = (200, 230, 255)
                if d > r - 1.1 * s:
                    col = (10, 40, 110)
                px[y][x] = col + (255,)
    # The shortcut arrow in a white box at the bottom left.
    b0, b1 = int(2 * s), int(14 * s)
    oy = size - (b1 - b0) - int(1 * s)
    # Lines are one pixel wide at 32 x 32 and below, and grow with the larger sizes.
    line = max(1, int(s))
    for y in range(b1 - b0):
        for x in range(b1 - b0):
            edge = min(x, y, b1 - b0 - 1 - x, b1 - b0 - 1 - y) < line
            px[oy + y][b0 + x] = (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    n = b1 - b0
    for i in range(2 * line, n - 2 * line):
        # A diagonal arrow shaft from the bottom left to the top right, and its head.
        x, y = b0 + i, oy + n - 1 - i
        for t in range(line):
            if 0 <= y + t < size:
                px[y + t][x] = (0, 0, 0, 255)
    for i in range(0, max(3, int(5 * s))):
        hx, hy = b0 + n - 1 - 2 * line, oy + 2 * line
        for t in range(line):
            if 0 <= hy + i < size:
                px[hy + i][hx - t] = (0, 0, 0, 255)
            if 0 <= hx - i < size:
                px[hy + t][hx - i] = (0, 0, 0, 255)
    return px


def image_bytes(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def png_bytes(px):
    size = len(px)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in px)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_pngs(folder):
    os.makedirs(folder, exist_ok=True)
    for size in HICOLOR_SIZES:
        with open(os.path.join(folder, 'linkquill-%d.png' % size), 'wb') as f:
            f.write(png_bytes(draw(size)))


def main(path, png_folder=None):
    images = [image_bytes(draw(32)), image_bytes(draw(16))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)
    if png_folder:
        write_pngs(png_folder)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'linkquill.ico',
         sys.argv[2] if len(sys.argv) > 2 else None)
