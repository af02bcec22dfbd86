"""The X screen and pointer for the real-window scripts: xdotool to drive, xwd to read back."""
import struct
import subprocess
import zlib


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=30).stdout


def visible(title):
    """The visible windows with that title (a pattern); none is an empty list."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                           capture_output=True, text=True, timeout=30)
    return found.stdout.split()


class Screen:
    """The X screen as xwd gives it (TrueColor, 24 or 32 bits per pixel)."""

    def __init__(self):
        data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True,
                              timeout=30).stdout
        h = struct.unpack(">25I", data[:100])
        header_size, bpp, bytes_per_line, ncolors = h[0], h[11], h[12], h[19]
        self.width, self.height = h[4], h[5]
        masks = h[14:17]
        if bpp not in (24, 32) or masks != (0xFF0000, 0xFF00, 0xFF):
            raise RuntimeError(f"unexpected screen format: {bpp} bits, masks {masks}")
        self.little = h[7] == 0
        self.bytes = bpp // 8
        self.stride = bytes_per_line
        self.pixels = data[header_size + ncolors * 12:]

    def at(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = y * self.stride + x * self.bytes
        v = int.from_bytes(self.pixels[i:i + self.bytes], "little" if self.little else "big")
        return ((v >> 16) & 255, (v >> 8) & 255, v & 255)

    def save_png(self, path, x0=0, y0=0, w=None, h=None):
        """That part of the screen (all of it by default) as a PNG; off-screen pixels black."""
        w = self.width - x0 if w is None else w
        h = self.height - y0 if h is None else h
        raw = b""
        for y in range(y0, y0 + h):
            raw += b"\0" + b"".join(bytes(self.at(x, y) or (0, 0, 0)) for x in range(x0, x0 + w))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(
                ">I", zlib.crc32(kind + body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
