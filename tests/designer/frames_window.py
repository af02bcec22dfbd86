#!/usr/bin/env python3
"""lqdesign in a real window: a control dragged into a frame and out of it, and a frame renamed,
as a user does it (run under an X server with a window manager: xvfb-run ...
tests/user/sdl_with_wm.sh), the pointer and keys given by xdotool, the screen read with xwd.

    frames_window.py lqdesign lqregsvr libclearpane.so libhoverpad.so [screenshot-dir]

A red label on the form is dragged into a frame: it shows inside the frame and goes along
when the frame is dragged; Ctrl+Z twice puts frame and label back, Ctrl+Y twice again. The
frame is renamed through its (Name) row in the property list; Ctrl+S saves the label inside
the renamed frame's block. With a fifth argument the screen is saved there at each step.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import xscreen  # noqa: E402
from xscreen import Screen, visible, xdotool, window_origin as origin  # noqa: E402

BACK = (0x20, 0x60, 0x40)  # the designed form's back colour, 0x406020
RED = (255, 0, 0)           # the label's back colour, 0x0000FF
WHITE = (255, 255, 255)
proc = None
shots = None


def fail(message):
    xscreen.fail(message, proc, "frames_window")


def wait_for(what, condition, seconds=20):
    return xscreen.wait_for(what, condition, proc, seconds, "frames_window")


def shown(check):
    s = Screen()
    return s if check(s) else None


def shot(name):
    if shots:
        Screen().save_png(os.path.join(shots, name + ".png"))


def drag(x0, y0, x1, y1, middle=None):
    """A drag in steps, as a hand moves; `middle` is called half way, the button still down."""
    xdotool("mousemove", x0, y0)
    xdotool("mousedown", "1")
    steps = 8
    for k in range(1, steps + 1):
        xdotool("mousemove", x0 + (x1 - x0) * k // steps, y0 + (y1 - y0) * k // steps)
        time.sleep(0.03)
        if k == steps // 2 and middle:
            middle()
    time.sleep(0.2)
    xdotool("mouseup", "1")


def main():
    global proc, shots
    lqdesign, lqregsvr, clearpane, hoverpad = sys.argv[1:5]
    shots = sys.argv[5] if len(sys.argv) > 5 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp()
    env = dict(os.environ, LQ_REGISTRY=os.path.join(work, "registry.db"),
               LQ_DRIVE_C=os.path.join(work, "c"), HOME=os.path.join(work, "home"),
               XDG_CONFIG_HOME=os.path.join(work, "home", ".config"), LQ_DISPLAY="sdl")
    os.makedirs(env["HOME"])
    os.makedirs(env["LQ_DRIVE_C"])
    for lib in (clearpane, hoverpad):
        subprocess.run([lqregsvr, "-s", lib], check=True, env=env, timeout=60)
    form = os.path.join(work, "frmUser.lqf")
    # 400 x 240 pixels; the frame at (16, 16) 200 x 144, the label at (248, 40) 64 x 32.
    with open(form, "w") as f:
        f.write("""Form frmUser {
    Caption = "User form"
    ClientWidth = 6000
    ClientHeight = 3600
    BackColor = 0x406020
    Frame fraBox { Caption = "Box" Left = 240 Top = 240 Width = 3000 Height = 2160 }
    Label lblRed { Caption = "" Left = 3720 Top = 600 Width = 960 Height = 480 BackColor = 0x0000FF }
}
""")
    proc = subprocess.Popen([lqdesign, form], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    designer = wait_for("the designer's window", lambda: visible("^lqdesign - frmUser.lqf$"))
    designed = wait_for("the designed form", lambda: visible("^User form$"))
    time.sleep(1.0)
    fx, fy = origin(designed[0])
    wait_for("the label", lambda: shown(lambda s: s.at(fx + 280, fy + 56) == RED))
    shot("1-before")

    # The label dragged by (-200, +40): its corner at (48, 80), inside the frame.
    drag(fx + 280, fy + 56, fx + 80, fy + 96, lambda: shot("2-dragging-over-the-frame"))
    wait_for("the label inside the frame", lambda: shown(
        lambda s: s.at(fx + 80, fy + 96) == RED and s.at(fx + 305, fy + 45) == BACK))
    shot("3-dropped-in-the-frame")
    # The frame dragged by its bottom edge by (+80, +40) takes the label along.
    drag(fx + 100, fy + 155, fx + 180, fy + 195)
    wait_for("the label moved with the frame", lambda: shown(
        lambda s: s.at(fx + 160, fy + 136) == RED and s.at(fx + 80, fy + 96) != RED))
    shot("4-frame-moved-with-the-label")
    xdotool("key", "ctrl+z")
    xdotool("key", "ctrl+z")
    wait_for("the label back on the form", lambda: shown(
        lambda s: s.at(fx + 280, fy + 56) == RED and s.at(fx + 160, fy + 136) != RED))
    shot("5-both-undone")
    xdotool("key", "ctrl+y")
    xdotool("key", "ctrl+y")
    wait_for("the label in the moved frame again", lambda: shown(
        lambda s: s.at(fx + 160, fy + 136) == RED and s.at(fx + 305, fy + 45) == BACK))

    # The frame selected and renamed in the (Name) row, the first of the list.
    xdotool("mousemove", fx + 200, fy + 190)
    xdotool("click", "1")
    dx, dy = origin(designer[0])

    def white_runs(s, y):
        runs, start = [], None
        for x in range(dx, dx + 600):
            white = s.at(x, y) == WHITE
            if white and start is None:
                start = x
            if not white and start is not None:
                if x - start >= 50:
                    runs.append((start, x))
                start = None
        return runs

    def value_cell(s):
        # The toolbox is white from the top; beside it the list of the form's controls is the
        # first white field, the property list's first value cell the second, and the (Name)
        # row is first while a control is selected.
        fields, inside = 0, False
        for y in range(dy, dy + 300):
            runs = white_runs(s, y)
            if len(runs) > 1:
                if not inside:
                    fields, inside = fields + 1, True
                if fields == 2:
                    return runs[1][0], runs[1][1], y + 8
            else:
                inside = False
        return None

    cell = wait_for("the property list's (Name) row", lambda: value_cell(Screen()))
    xdotool("mousemove", (cell[0] + cell[1]) // 2, cell[2])
    xdotool("click", "1")
    time.sleep(0.3)
    xdotool("key", "ctrl+a")
    xdotool("type", "fraRenamed")
    shot("6-typing-the-name")
    xdotool("key", "Return")
    time.sleep(0.5)
    wait_for("the label still in the renamed frame", lambda: shown(
        lambda s: s.at(fx + 160, fy + 136) == RED))
    shot("7-renamed")
    xdotool("windowactivate", "--sync", designed[0])
    xdotool("key", "ctrl+s")
    wait_for("the saved form", lambda: "fraRenamed" in open(form).read())
    text = open(form).read()
    block = re.search(r"Frame fraRenamed \{(.*?)\n    \}", text, re.S)
    if not block or "lblRed" not in block.group(1):
        fail("the label is not saved inside the renamed frame:\n" + text)

    xdotool("windowactivate", "--sync", designer[0])
    xdotool("key", "alt+F4")
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("lqdesign did not end when its window was closed")
    if proc.returncode != 0:
        fail(f"lqdesign exited {proc.returncode}: {proc.stderr.read().decode(errors='replace')}")
    print("ok")


if __name__ == "__main__":
    main()
