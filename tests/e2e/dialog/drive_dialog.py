#!/usr/bin/env python3
"""Starts the program in an empty installation folder on a private X server under openbox, brings
the update dialog up (answering a box that comes before it), does one thing to it and checks how the
run ends. Usage: drive_dialog.py PROGRAM CASE"""
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from e2e_session import DIALOG, SCREEN, Failure, run_case  # noqa: E402


def mul_div(v, m, d):
    """The dialog's scaling: v * m / d to the nearest pixel, a half away from zero."""
    p = v * m
    q = (abs(p) * 2 + d) // (2 * d)
    return -q if p < 0 else q


def text_height(width, height):
    """The text height the dialog was scaled by, from its client size."""
    for h in range(6, 64):
        if (mul_div(593, h, 13), mul_div(177, h, 13)) == (width, height):
            return h
    raise Failure("client size %dx%d is not 593x177 scaled by a text height" % (width, height))


def appears(s, w):
    x, y, width, height = s.geometry(w)
    text_height(width, height)
    left, right, top, bottom = s.frame_extents(w)
    whole = (width + left + right, height + top + bottom)
    expected = tuple(max(0, (SCREEN[i] - whole[i]) // 2) for i in range(2))
    print("client %dx%d at %d,%d, frame %s" % (width, height, x, y, [left, right, top, bottom]))
    if (x - left, y - top) != expected:
        raise Failure("frame at %d,%d, centred would be %d,%d" % (x - left, y - top, *expected))
    # A fixed dialog frame: neither minimise nor maximise asked for, and not resizable.
    hints = s.run("xprop", "-id", w, "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS")
    motif = [int(v, 16) for v in hints.split("=")[1].splitlines()[0].split(",")]
    if motif[0] & 1 and motif[1] & (0x08 | 0x10):
        raise Failure("the frame offers minimise or maximise: " + hints)
    if "program specified minimum size: %d by %d" % (width, height) not in hints or \
            "program specified maximum size: %d by %d" % (width, height) not in hints:
        raise Failure("the dialog can be resized: " + hints)
    s.key(w, "Escape")


def appears_scaled(s, w):
    # Under a scale factor the window manager's frame extents and xwininfo count device pixels,
    # while the program places its window in logical ones, two device pixels each.
    ratio = int(ENV["appears_scaled"]["QT_SCALE_FACTOR"])
    x, y, width, height = s.geometry(w)
    text_height(width // ratio, height // ratio)
    left, right, top, bottom = s.frame_extents(w)
    whole = (width + left + right, height + top + bottom)
    expected = tuple(max(0, (SCREEN[i] - whole[i]) // 2) for i in range(2))
    print("client %dx%d at %d,%d, frame %s" % (width, height, x, y, [left, right, top, bottom]))
    if abs(x - left - expected[0]) >= ratio or abs(y - top - expected[1]) >= ratio:
        raise Failure("frame at %d,%d, centred would be %d,%d" % (x - left, y - top, *expected))
    s.key(w, "Escape")


def cancel_click(s, w):
    _, _, width, height = s.geometry(w)
    h = text_height(width, height)
    x, y = mul_div(299, h, 13) + mul_div(75, h, 13) // 2, mul_div(145, h, 13) + mul_div(25, h, 13) // 2
    s.activate(w)
    s.run("xdotool", "mousemove", "--window", w, str(x), str(y), "click", "1")


def shift_escape(s, w):
    # Keys reach the program in order: once "Update file", pressed after Shift+Escape, has opened
    # the file dialog, Shift+Escape has been handled, and the run must still be on.
    s.key(w, "shift+Escape", "Tab", "Tab", "Return")
    opened = s.window("Open")
    s.running()
    if s.windows(DIALOG) != [w]:
        raise Failure("Shift+Escape closed the dialog")
    s.key(opened, "Escape")
    s.gone(opened, "Open")
    s.key(w, "Escape")


# What is done to the dialog; every case then expects the run to end with exit code 0.
CASES = {
    "appears": appears,
    "appears_scaled": appears_scaled,
    "escape": lambda s, w: s.key(w, "Escape"),
    "alt_f4": lambda s, w: s.key(w, "alt+F4"),
    # The window manager's close, as the close box gives it.
    "close_box": lambda s, w: s.run("wmctrl", "-i", "-c", w),
    "cancel_click": cancel_click,
    "shift_escape": shift_escape,
    "sigterm": lambda s, w: s.program.send_signal(signal.SIGTERM),
}


# What a case adds to the program's environment.
ENV = {"appears_scaled": {"QT_SCALE_FACTOR": "2"}}


def driven(name, action):
    def case(s, program):
        folder = os.path.join(s.work, "installation")
        os.makedirs(folder)
        s.start(program, folder, ENV.get(name))
        action(s, s.dialog())
        s.ends_with(0)
    return case


if __name__ == "__main__":
    run_case({name: driven(name, action) for name, action in CASES.items()})
