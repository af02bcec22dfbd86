#!/usr/bin/env python3
"""Linkquill's toolbar in a real window, used as a user uses it: run under an X server with a
window manager (xvfb-run ... tests/user/sdl_with_wm.sh), the pointer and keys given by xdotool,
the screen read back with xwd.

    toolbar_window.py path/to/linkquill path/to/editor/resources [screenshot.png]

Checks that the five buttons show their pictures, that pointing at a button raises its border,
that jumping from it straight off the window flattens it again, that the Save button opens
"Save Shortcut" as the Save item does and is flat once the dialog has closed and the pointer
has gone, and that the Exit button ends the program. With a third
argument the window is saved as a PNG at each step (name-step.png), for a look by eye.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from xscreen import Screen, visible, xdotool  # noqa: E402

TWIPS = 15
LEFTS = [120, 960, 1800, 2640, 3480]  # the buttons' left edges, in twips
PICTURES = ["open", "save", "type", "options", "exit"]
SIZE = 36  # a button: its 32 x 32 picture and two pixels round it
MASK = (192, 192, 192)
FACE = (192, 192, 192)  # the button face the flat buttons show
HIGHLIGHT = (255, 255, 255)
SHADOW = (128, 128, 128)


def fail(message):
    sys.stderr.write("FAIL: " + message + "\n")
    # What the screen showed, for whoever reads the failure.
    try:
        Screen().save_png("toolbar_window_failure.png", 0, 0, 640, 480)
        sys.stderr.write("the screen: " + os.path.abspath("toolbar_window_failure.png") + "\n")
    except Exception:  # noqa: BLE001 - the failure above is what matters
        pass
    sys.exit(1)


def read_bmp(path):
    """The picture's pixels other than the mask colour: (x, y, (r, g, b)), top row first."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24 and h > 0
    stride = (w * 3 + 3) & ~3
    pixels = []
    for y in range(h):
        row = offset + (h - 1 - y) * stride
        for x in range(w):
            b, g, r = data[row + 3 * x:row + 3 * x + 3]
            if (r, g, b) != MASK:
                pixels.append((x, y, (r, g, b)))
    return pixels


class Window:
    """A window's place on the screen (xwininfo's, which counts the frame the window manager
    puts round it correctly)."""

    def __init__(self, wid):
        self.wid = wid
        info = subprocess.run(["xwininfo", "-id", wid], check=True, capture_output=True,
                              text=True, timeout=30).stdout
        fields = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        self.x, self.y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
        self.w, self.h = int(fields["Width"]), int(fields["Height"])


def find_picture(screen, window, pixels, left):
    """The screen position of a picture near where its button's left edge puts it."""
    x0 = window.x + left // TWIPS + 2
    for dy in range(0, 80):
        for dx in range(-3, 4):
            ox, oy = x0 + dx, window.y + dy
            if all(screen.at(ox + px, oy + py) == c for px, py, c in pixels):
                return ox, oy
    return None


def border(screen, bx, by):
    """The look of the button whose top-left pixel is (bx, by)."""
    top = {screen.at(x, by) for x in range(bx + 1, bx + SIZE - 1)}
    bottom = {screen.at(x, by + SIZE - 1) for x in range(bx + 1, bx + SIZE - 1)}
    left = {screen.at(bx, y) for y in range(by + 1, by + SIZE - 1)}
    if top == {HIGHLIGHT} and left == {HIGHLIGHT} and bottom == {SHADOW}:
        return "raised"
    if top == {SHADOW} and left == {SHADOW} and bottom == {HIGHLIGHT}:
        return "sunken"
    if top == {FACE} and bottom == {FACE} and left == {FACE}:
        return "flat"
    return f"unclear (top {sorted(top)}, left {sorted(left)}, bottom {sorted(bottom)})"


def wait_for(what, test, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        result = test()
        if result:
            return result
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.1)


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    program, resources = sys.argv[1], sys.argv[2]
    keep = sys.argv[3] if len(sys.argv) == 4 else None
    pictures = [read_bmp(os.path.join(resources, "toolbar", n + ".bmp")) for n in PICTURES]

    home = tempfile.mkdtemp(prefix="lq-toolbar-")
    env = dict(os.environ, HOME=home, LQ_DRIVE_C=os.path.join(home, "c"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), LQ_DISPLAY="sdl")
    env.pop("LQ_REGISTRY", None)  # the user's own store, empty: this is the first start
    os.makedirs(os.path.join(home, "Desktop"))
    log = open(os.path.join(home, "stderr.txt"), "w+")
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=log)
    step = [0]

    def shot(name, window):
        screen = Screen()
        if keep:
            step[0] += 1
            base, ext = os.path.splitext(keep)
            screen.save_png(f"{base}-{step[0]}-{name}{ext or '.png'}", window.x, window.y,
                            window.w, window.h)
        return screen

    try:
        def main_window():
            if proc.poll() is not None:
                fail("linkquill ended at start")
            return visible("^Linkquill$")

        wid = wait_for("the main window", main_window, 20)[0]
        time.sleep(0.5)  # mapped; let it paint
        window = Window(wid)

        # Five pictures, in their buttons' places.
        screen = shot("start", window)
        origins = []
        for n, (pixels, left) in enumerate(zip(pictures, LEFTS), 1):
            origin = find_picture(screen, window, pixels, left)
            if not origin:
                log.seek(0)
                fail(f"button {n} does not show its {PICTURES[n - 1]} picture; stderr: {log.read()}")
            origins.append(origin)
        if len({y for _, y in origins}) != 1:
            fail(f"the pictures are not in one row: {origins}")
        buttons = [(x - 2, y - 2) for x, y in origins]
        for n, (bx, by) in enumerate(buttons, 1):
            if border(screen, bx, by) != "flat":
                fail(f"button {n} is not flat at start: {border(screen, bx, by)}")

        # Pointing at the Save button raises its border; the others stay flat.
        bx, by = buttons[1]
        xdotool("mousemove", bx + SIZE // 2, by + SIZE // 2)
        wait_for("the Save button to be raised", lambda: border(Screen(), bx, by) == "raised")
        screen = shot("hover", window)
        for n, (ox, oy) in enumerate(buttons, 1):
            if n != 2 and border(screen, ox, oy) != "flat":
                fail(f"button {n} is not flat while the pointer is on button 2")

        # Straight off the window in one jump: flat again.
        xdotool("mousemove", window.x + window.w + 150, window.y + window.h + 150)
        wait_for("the Save button to be flat after leaving the window",
                 lambda: border(Screen(), bx, by) == "flat")
        shot("left", window)

        # Save with both fields filled in opens the save dialog, as the Save item does.
        xdotool("mousemove", bx + SIZE // 2, by + SIZE // 2)
        wait_for("the Save button to be raised again", lambda: border(Screen(), bx, by) == "raised")
        # Client area positions (pixels) from the first button's: it stands at (8, 0).
        cx, cy = buttons[0][0] - 120 // TWIPS, buttons[0][1]
        xdotool("mousemove", cx + 720 // TWIPS + 20, cy + 1440 // TWIPS + 9, "click", "1")
        xdotool("type", "--delay", "20", "example.com")
        xdotool("mousemove", cx + 120 // TWIPS + 20, cy + 840 // TWIPS + 9, "click", "1")
        xdotool("type", "--delay", "20", "Example")
        time.sleep(0.6)  # not a double click with the last one
        xdotool("mousemove", bx + SIZE // 2, by + SIZE // 2)
        time.sleep(0.2)
        xdotool("click", "1")

        def save_dialog():
            if visible("^Oops!$"):
                fail("the Save button showed a message instead of the dialog: the typing was lost")
            return visible("^Save Shortcut$")

        dialog = wait_for("the Save Shortcut dialog", save_dialog)
        time.sleep(0.3)
        shot("save", Window(dialog[0]))
        # The modal dialog has the keyboard: Escape cancels it.
        xdotool("key", "Escape")
        wait_for("the dialog to close", lambda: not visible("^Save Shortcut$"))

        # The dialog took the capture from the button that opened it: once the pointer has
        # gone the button is flat, and it hovers and leaves as before.
        xdotool("mousemove", window.x + window.w + 150, window.y + window.h + 150)
        time.sleep(0.3)
        xdotool("mousemove", window.x + window.w + 170, window.y + window.h + 160)
        wait_for("the Save button to be flat after its dialog closed and the pointer left",
                 lambda: border(Screen(), bx, by) == "flat", 10)
        shot("after-dialog", window)
        xdotool("mousemove", bx + SIZE // 2, by + SIZE // 2)
        wait_for("the Save button to hover again after its dialog",
                 lambda: border(Screen(), bx, by) == "raised")
        xdotool("mousemove", window.x + window.w + 150, window.y + window.h + 150)
        wait_for("the Save button to be flat after leaving again",
                 lambda: border(Screen(), bx, by) == "flat")

        # Exit ends the program.
        ex, ey = buttons[4]
        time.sleep(0.6)  # not a double click with the last one
        xdotool("mousemove", ex + SIZE // 2, ey + SIZE // 2)
        time.sleep(0.2)
        xdotool("click", "1")
        try:
            code = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the Exit button did not end the program")
        log.seek(0)
        said = log.read()
        if code != 0:
            fail(f"linkquill ended with status {code}; it said: {said}")
        if "without the toolbar" in said:
            fail("linkquill said: " + said)
        print("toolbar in a real window: pictures, hover, leave, Save and Exit work")
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
