"""The X screen and pointer for the real-window scripts: xdotool to drive, xwd to read back."""
import os
import struct
import subprocess
import sys
import time
import zlib


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=30).stdout


def visible(title):
    """The visible windows with that title (a pattern); none is an empty list."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                           capture_output=True, text=True, timeout=30)
    return found.stdout.split()


def window_origin(wid):
    """Where a window's client area starts on the screen (xwininfo's absolute upper left)."""
    info = subprocess.run(["xwininfo", "-id", wid], check=True, capture_output=True, text=True,
                          timeout=30).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])


def fail(message, proc=None, name="window"):
    """Ends a real-window script: says why, keeps the screen as NAME_failure.png, and ends the
    program under test with what it printed."""
    sys.stderr.write("FAIL: " + message + "\n")
    try:
        Screen().save_png(name + "_failure.png")
        sys.stderr.write("the screen: " + os.path.abspath(name + "_failure.png") + "\n")
    except Exception:  # noqa: BLE001 - the failure above is what matters
        pass
    if proc is not None:
        proc.kill()
        out, err = proc.communicate()
        sys.stderr.write(out.decode(errors="replace") + err.decode(errors="replace"))
    sys.exit(1)


def wait_for(what, condition, proc, seconds=20, name="window"):
    """The first true value of condition() within `seconds`; failing when it does not come or
    the program ends first."""
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            fail(f"{os.path.basename(proc.args[0])} ended ({proc.returncode}) while waiting for "
                 f"{what}", proc, name)
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what, proc, name)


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
