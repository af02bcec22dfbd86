#!/usr/bin/env python3
"""Writes the small pictures that once cost hundreds of megabytes into fuzz/regressions: each
declares the largest size a picture may have (8192 x 6144) with next to no data behind it."""
import os
import struct
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
OUT = os.path.join(ROOT, "fuzz", "regressions")
W, H = 8192, 6144


def write(folder, name, data):
    os.makedirs(os.path.join(OUT, folder), exist_ok=True)
    with open(os.path.join(OUT, folder, name), "wb") as f:
        f.write(data)


def bmp_rle(compression, bits, stream, palette=((0, 0, 0), (255, 255, 255))):
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, compression, len(stream), 0, 0,
                         len(palette), 0)
    offset = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(stream), 0, 0, offset) + header + table + stream


def gif(screen_w, screen_h, left, top, pad):
    data = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80, 0, 0)
    data += bytes([0, 0, 0, 255, 255, 255])
    data += b"\x2c" + struct.pack("<HHHHB", left, top, 1, 1, 0)
    data += bytes([2, 2, 0x4C, 0x01, 0, 0x3B])  # code size 2: clear, index 1, end
    return data + bytes(max(0, pad - len(data)))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_1bit_blank():
    rows = (b"\x00" + bytes(W // 8)) * H
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def ico_holding(image):
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image),
                                                      22) + image


write("bmp", "rle8-at-the-pixel-limit-ends-at-once.bmp", bmp_rle(1, 8, b"\x00\x01"))
write("bmp", "rle4-at-the-pixel-limit-skipped-by-deltas.bmp",
      bmp_rle(2, 4, b"\x00\x02\x00\xff" * (H // 255) + b"\x00\x01"))
write("gif", "screen-at-the-pixel-limit-around-one-pixel.gif", gif(W, H, 0, 0, 12 << 10))
write("gif", "zero-screen-one-pixel-at-the-far-corner.gif", gif(0, 0, W - 1, H - 1, 12 << 10))
png = png_1bit_blank()
write("png", "one-bit-at-the-pixel-limit-blank.png", png)
write("ico", "png-one-bit-at-the-pixel-limit.ico", ico_holding(png))
