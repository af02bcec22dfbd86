#!/usr/bin/env python3
"""A shortcut as other programs write it, in Linkquill's real window: run under an X server with a
window manager (xvfb-run ... tests/user/sdl_with_wm.sh), driven by xdotool, read back with xwd.

    shortcut_window.py path/to/linkquill path/to/editor/resources path/to/shortcut.url [shot.png]

Opens the shortcut at start, saves it over itself through the Save button, its dialog and the
overwrite prompt, and checks that the file is byte for byte what it was (and was written anew).
Then `linkquill --open` of a link it may not open shows its refusal in a message box and ends
with status 1. With a fourth argument the window is saved as a PNG after the load, for a look.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)
from toolbar_window import PICTURES, LEFTS, SIZE, Window, find_picture, read_bmp  # noqa: E402
from xscreen import Screen, fail, visible, wait_for, xdotool  # noqa: E402

NAME = "shortcut_window"


def click(x, y):
    time.sleep(0.6)  # never a double click with the last one
    xdotool("mousemove", x, y)
    time.sleep(0.2)
    xdotool("click", "1")


def main():
    if len(sys.argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    program, resources, fixture = sys.argv[1:4]
    keep = sys.argv[4] if len(sys.argv) == 5 else None
    home = tempfile.mkdtemp(prefix="lq-shortcut-")
    env = dict(os.environ, HOME=home, LQ_DRIVE_C=os.path.join(home, "c"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), LQ_DISPLAY="sdl",
               LQ_REGISTRY=os.path.join(home, "registry.db"))
    os.makedirs(os.path.join(home, "Desktop"))
    folder = os.path.join(home, "Shortcuts")
    os.makedirs(folder)
    path = os.path.join(folder, os.path.basename(fixture))
    shutil.copyfile(fixture, path)
    original = open(path, "rb").read()
    before = os.stat(path).st_ino
    proc = subprocess.Popen([program, path], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    try:
        wid = wait_for("the main window", lambda: visible("^Linkquill$"), proc, name=NAME)[0]
        time.sleep(0.8)  # mapped; let it paint
        window = Window(wid)
        screen = Screen()
        if keep:
            screen.save_png(keep, window.x, window.y, window.w, window.h)
        buttons = {}
        for picture, left in zip(PICTURES, LEFTS):
            pixels = read_bmp(os.path.join(resources, "toolbar", picture + ".bmp"))
            origin = find_picture(screen, window, pixels, left)
            if not origin:
                fail(f"the {picture} button is not on the screen", proc, NAME)
            buttons[picture] = (origin[0] - 2 + SIZE // 2, origin[1] - 2 + SIZE // 2)

        # Save: the dialog offers the loaded name; the full path names the file that was loaded.
        click(*buttons["save"])
        wait_for("the Save Shortcut dialog", lambda: visible("^Save Shortcut$"), proc, name=NAME)
        time.sleep(0.3)
        windows_path = "Z:" + path.replace("/", "\\")
        xdotool("type", "--delay", "10", windows_path)
        xdotool("key", "Return")
        # The overwrite prompt, answered Yes.
        time.sleep(0.8)
        xdotool("key", "Return")
        wait_for("the save", lambda: os.path.exists(path) and os.stat(path).st_ino != before, proc,
                 name=NAME)
        if visible("^Save Shortcut$") or visible("^Oops!$"):
            fail("a dialog or message is still open after the save", proc, NAME)
        saved = open(path, "rb").read()
        if saved != original:
            fail(f"the saved shortcut differs:\n{original!r}\n{saved!r}", proc, NAME)

        click(*buttons["exit"])
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the Exit button did not end the program", proc, NAME)

        # A link that is not a web address: refused on screen as well as on standard error.
        bad = os.path.join(folder, "program.url")
        with open(bad, "wb") as f:
            f.write(b"[InternetShortcut]\r\nURL=file:///usr/bin/xterm\r\n")
        opened = os.path.join(home, "opened")
        opener = os.path.join(home, "opener.sh")
        with open(opener, "w") as f:
            f.write(f"#!/bin/sh\necho \"$@\" >> '{opened}'\n")
        os.chmod(opener, 0o755)
        proc = subprocess.Popen([program, "--open", bad], env=dict(env, LQ_SHELL_OPENER=opener),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_for("the refusal's message box", lambda: visible("^Oops!$"), proc, name=NAME)
        time.sleep(0.3)
        xdotool("key", "Return")
        try:
            _, err = proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            fail("linkquill --open did not end after its message", proc, NAME)
        if proc.returncode != 1 or b"did not open" not in err:
            fail(f"linkquill --open of a file: link: status {proc.returncode}, said {err!r}")
        if os.path.exists(opened):
            fail("linkquill --open started the opener for a file: link")
        print("a modern shortcut saved over itself in a real window is unchanged; a file: link is "
              "refused on screen")
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
