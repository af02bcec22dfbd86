#!/usr/bin/env python3
"""Draws the about box's pictures and writes them in the files the box compiles in:
  about.ico    32 x 32, 16 colours: a clear pane over a button face, the libraries' emblem
  weblink.cur  32 x 32 monochrome: a pointing hand, hot spot at the fingertip (6, 0)
Run it again to change them:
    python3 make_resources.py [output folder]
"""
import os
import struct
import sys

# The standard 16-colour palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GREY, YELLOW, CYAN, WHITE = 0, 4, 6, 7, 8, 11, 14, 15
CLEAR = None


def draw_icon():
    px = [[CLEAR] * 32 for _ in range(32)]

    def box(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # A raised button face at the back, lit from the top left.
    box(2, 10, 25, 29, SILVER)
    box(2, 10, 25, 10, WHITE)
    box(2, 10, 2, 29, WHITE)
    box(2, 29, 25, 29, BLACK)
    box(25, 10, 25, 29, BLACK)
    box(3, 28, 24, 28, GREY)
    box(24, 11, 24, 28, GREY)
    # A pane of glass in front of it, seen through: a tinted inside over what lies behind,
    # then its frame.
    for y in range(4, 21):
        for x in range(10, 29):
            under = px[y][x]
            px[y][x] = CYAN if under is CLEAR else TEAL if under in (SILVER, WHITE) else NAVY
    box(9, 3, 29, 3, NAVY)
    box(9, 21, 29, 21, NAVY)
    box(9, 3, 9, 21, NAVY)
    box(29, 3, 29, 21, NAVY)
    # A glint across the glass.
    for i in range(7):
        for w in range(2):
            x, y = 13 + i + w, 17 - i
            if 10 <= x < 29 and 4 <= y < 21:
                px[y][x] = WHITE
    # A spark at the corner.
    for d in range(-2, 3):
        px[4][26 + d] = YELLOW
        px[4 + d][26] = YELLOW
    return px


def icon_bytes(px):
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(px):
        line = bytearray(16)
        bits = bytearray(4)
        for x, colour in enumerate(row):
            index = BLACK if colour is CLEAR else colour
            line[x // 2] |= index << (0 if x % 2 else 4)
            if colour is CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    image = header + palette + bytes(xor) + bytes(mask)
    entry = struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return struct.pack('<HHH', 0, 1, 1) + entry + image


HAND = """
.....##.........
....#..#........
....#..#........
....#..#........
....#..#........
....#..#.##.....
....#..##..##...
....#..#...#.##.
.##.#..#...#.#.#
#..##..........#
#...#..........#
.#.............#
..#............#
..#...........#.
...#..........#.
...#.........#..
....#........#..
....#........#..
....#########...
"""


def draw_cursor():
    # '#' black outline, '.' inside the outline white, elsewhere transparent. The fingertip's
    # top pixel is at (6, 0), which is where the pointer points.
    rows = [r for r in HAND.strip('\n').split('\n')]
    px = [[CLEAR] * 32 for _ in range(32)]
    for y, row in enumerate(rows):
        inside = [False] * len(row)
        xs = [x for x, c in enumerate(row) if c == '#']
        if xs:
            for x in range(xs[0], xs[-1] + 1):
                inside[x] = True
        for x, c in enumerate(row):
            if c == '#':
                px[y][x + 1] = BLACK
            elif inside[x]:
                px[y][x + 1] = WHITE
    return px


def cursor_bytes(px, hot):
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor = bytearray()
    mask = bytearray()
    for row in reversed(px):
        xbits = bytearray(4)
        abits = bytearray(4)
        for x, colour in enumerate(row):
            if colour is CLEAR:
                abits[x // 8] |= 0x80 >> (x % 8)
            elif colour == WHITE:
                xbits[x // 8] |= 0x80 >> (x % 8)
        xor += xbits
        mask += abits
    image = header + palette + bytes(xor) + bytes(mask)
    entry = struct.pack('<BBBBHHII', 32, 32, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    return struct.pack('<HHH', 0, 2, 1) + entry + image


def main(folder):
    with open(os.path.join(folder, 'about.ico'), 'wb') as f:
        f.write(icon_bytes(draw_icon()))
    with open(os.path.join(folder, 'weblink.cur'), 'wb') as f:
        f.write(cursor_bytes(draw_cursor(), (6, 0)))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
