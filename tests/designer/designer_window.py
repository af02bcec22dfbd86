#!/usr/bin/env python3
"""lqdesign in a real window, used as a user uses it: run under an X server with a window
manager (xvfb-run ... tests/user/sdl_with_wm.sh), the pointer and keys given by xdotool, the
screen read back with xwd.

    designer_window.py lqdesign lqregsvr libclearpane.so libhoverpad.so [screenshot.png]

Opens a form of a flat button, an image and a command button; checks that the designer's
window and the form's are shown, that the flat button is drawn raised (design time), that a
click on the image puts selection handles round it, that Delete takes it away and Ctrl+S
saves the form without it, that F4 on the flat button opens the property sheet as a dialog of
the designed form (typed a dialog, transient for the form, neither resizable nor maximisable,
centred over the form) that Escape closes, and that closing the designer's window ends the
program. With a
fifth argument the screen is saved there as a PNG once the form is shown, for a look by eye.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import xscreen  # noqa: E402
from xscreen import Screen, visible, xdotool, window_origin as origin  # noqa: E402

FACE = (192, 192, 192)
HIGHLIGHT = (255, 255, 255)
BACK = (0x20, 0x60, 0x40)  # the designed form's back colour, 0x406020
IMAGE = (255, 255, 0)      # the image's back colour, 0x00FFFF


def fail(message, proc=None):
    xscreen.fail(message, proc, "designer_window")


def wait_for(what, condition, proc, seconds=20):
    return xscreen.wait_for(what, condition, proc, seconds, "designer_window")


def main():
    lqdesign, lqregsvr, clearpane, hoverpad = sys.argv[1:5]
    keep = sys.argv[5] if len(sys.argv) > 5 else None
    work = tempfile.mkdtemp()
    env = dict(os.environ, LQ_REGISTRY=os.path.join(work, "registry.db"),
               LQ_DRIVE_C=os.path.join(work, "c"), HOME=os.path.join(work, "home"),
               XDG_CONFIG_HOME=os.path.join(work, "home", ".config"), LQ_DISPLAY="sdl")
    os.makedirs(env["HOME"])
    os.makedirs(env["LQ_DRIVE_C"])
    for lib in (clearpane, hoverpad):
        subprocess.run([lqregsvr, "-s", lib], check=True, env=env, timeout=60)
    form = os.path.join(work, "frmSmoke.lqf")
    # 400 x 200 pixels; the button at (16, 16), the image at (160, 16) 96 x 64, the command
    # button at (16, 120).
    with open(form, "w") as f:
        f.write("""Form frmSmoke {
    Caption = "Smoke form"
    ClientWidth = 6000
    ClientHeight = 3000
    BackColor = 0x406020
    Control FlatBttn1 "HalcyrixFlatBttn.FlatBttn" {
        Left = 240  Top = 240  Width = 1200  Height = 900
        Caption = "Flat"
    }
    Control TransImg1 "HalcyrixTransImg.TransImg" {
        Left = 2400  Top = 240  Width = 1440  Height = 960
        AutoSize = false
        BackColor = 0x00FFFF
    }
    CommandButton Command1 { Caption = "Run"  Left = 240  Top = 1800  Width = 1215  Height = 495 }
}
""")
    proc = subprocess.Popen([lqdesign, form], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    designer = wait_for("the designer's window", lambda: visible("^lqdesign - frmSmoke.lqf$"), proc)
    designed = wait_for("the designed form", lambda: visible("^Smoke form$"), proc)
    time.sleep(1.0)
    fx, fy = origin(designed[0])

    def shown(check):
        s = Screen()
        return s if check(s) else None

    screen = wait_for("the form's back colour", lambda: shown(lambda s: s.at(fx + 300, fy + 150) == BACK), proc)
    if keep:
        screen.save_png(keep)
    # Design time: the flat button is raised, its top edge in the highlight colour.
    top_edge = {screen.at(fx + 16 + x, fy + 16) for x in range(4, 20)}
    if top_edge != {HIGHLIGHT}:
        fail(f"the flat button is not drawn raised at design time: top edge {top_edge}", proc)
    # The image paints its back colour under where its picture goes.
    if screen.at(fx + 170, fy + 26) != IMAGE:
        fail(f"the image is not shown: {screen.at(fx + 170, fy + 26)}", proc)

    # A click on the image selects it: black handles at its corners.
    xdotool("mousemove", fx + 200, fy + 40)
    xdotool("click", "1")
    screen = wait_for("selection handles", lambda: shown(
        lambda s: s.at(fx + 160, fy + 16) == (0, 0, 0) and s.at(fx + 255, fy + 79) == (0, 0, 0)), proc)
    # Delete takes it away; Ctrl+S saves the form without it.
    xdotool("key", "Delete")
    wait_for("the image to go", lambda: shown(
        lambda s: s.at(fx + 170, fy + 26) == BACK and s.at(fx + 161, fy + 17) == BACK), proc)
    xdotool("key", "ctrl+s")
    wait_for("the saved form", lambda: "TransImg1" not in open(form).read(), proc)
    text = open(form).read()
    if "FlatBttn1" not in text or "Command1" not in text:
        fail("the saved form lost a control:\n" + text, proc)

    # F4 on the flat button: the sheet, a dialog of the designed form, centred over it.
    xdotool("mousemove", fx + 30, fy + 30)
    xdotool("click", "1")
    xdotool("key", "F4")
    sheet = wait_for("the property sheet", lambda: visible("^Property Pages$"), proc)[0]
    props = subprocess.run(["xprop", "-id", sheet], check=True, capture_output=True, text=True,
                           timeout=30).stdout
    if "_NET_WM_WINDOW_TYPE_DIALOG" not in props:
        fail("the sheet is not typed a dialog:\n" + props, proc)
    transient = [line for line in props.splitlines() if line.startswith("WM_TRANSIENT_FOR")]
    if not transient or int(transient[0].split("#")[-1], 16) != int(designed[0]):
        fail(f"the sheet is not transient for the designed form ({designed[0]}): {transient}", proc)
    allowed = wait_for("the sheet's allowed actions", lambda: [
        line for line in subprocess.run(["xprop", "-id", sheet, "_NET_WM_ALLOWED_ACTIONS"],
                                        capture_output=True, text=True, timeout=30).stdout.splitlines()
        if "=" in line], proc)[0]
    for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE"):
        if action in allowed:
            fail(f"the window manager allows the sheet {action}: {allowed}", proc)
    sx, _ = origin(sheet)
    sheet_width = int(subprocess.run(["xwininfo", "-id", sheet], check=True, capture_output=True,
                                     text=True, timeout=30).stdout.split("Width:")[1].split()[0])
    if abs((sx + sheet_width // 2) - (fx + 200)) > 2:
        fail(f"the sheet at x {sx}, {sheet_width} wide, is not centred over the form at {fx}", proc)
    xdotool("key", "Escape")
    wait_for("the sheet to close", lambda: not visible("^Property Pages$"), proc)

    # Closing the designer's window ends the program (nothing is unsaved).
    xdotool("windowactivate", "--sync", designer[0])
    xdotool("key", "alt+F4")
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("lqdesign did not end when its window was closed", proc)
    err = proc.stderr.read().decode(errors="replace")
    if proc.returncode != 0:
        fail(f"lqdesign exited {proc.returncode}: {err}")
    print("ok")


if __name__ == "__main__":
    main()
