#!/usr/bin/env python3
"""Starts the program in an empty installation folder on a private X server under openbox, brings
the update dialog up (answering a box that comes before it), does one thing to it and checks how the
run ends. Usage: drive_dialog.py PROGRAM CASE"""
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from e2e_session import DIALOG, SCREEN, Session  # noqa: E402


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
    raise SystemExit("client size %dx%d is not 593x177 scaled by a text height" % (width, height))


def case_appears(s, w):
    x, y, width, height = s.geometry(w)
    text_height(width, height)
    left, right, top, bottom = s.frame_extents(w)
    whole = (width + left + right, height + top + bottom)
    expected = tuple(max(0, (SCREEN[i] - whole[i]) // 2) for i in range(2))
    print("client %dx%d at %d,%d, frame %s" % (width, height, x, y, [left, right, top, bottom]))
    if (x - left, y - top) != expected:
        raise SystemExit("frame at %d,%d, centred would be %d,%d" % (x - left, y - top, *expected))
    # A fixed dialog frame: neither minimise nor maximise asked for, and not resizable.
    hints = s.run("xprop", "-id", w, "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS")
    motif = [int(v, 16) for v in hints.split("=")[1].splitlines()[0].split(",")]
    if motif[0] & 1 and motif[1] & (0x08 | 0x10):
        raise SystemExit("the frame offers minimise or maximise: " + hints)
    if "program specified minimum size: %d by %d" % (width, height) not in hints or \
            "program specified maximum size: %d by %d" % (width, height) not in hints:
        raise SystemExit("the dialog can be resized: " + hints)
    s.run("xdotool", "key", "--clearmodifiers", "Escape")
    return 0


def case_appears_scaled(s, w):
    # Under a scale factor the window manager's frame extents and xwininfo count device pixels,
    # while the program places its window in logical ones, two device pixels each.
    ratio = int(CASE_ENV["appears_scaled"]["QT_SCALE_FACTOR"])
    x, y, width, height = s.geometry(w)
    text_height(width // ratio, height // ratio)
    left, right, top, bottom = s.frame_extents(w)
    whole = (width + left + right, height + top + bottom)
    expected = tuple(max(0, (SCREEN[i] - whole[i]) // 2) for i in range(2))
    print("client %dx%d at %d,%d, frame %s" % (width, height, x, y, [left, right, top, bottom]))
    if abs(x - left - expected[0]) >= ratio or abs(y - top - expected[1]) >= ratio:
        raise SystemExit("frame at %d,%d, centred would be %d,%d" % (x - left, y - top, *expected))
    s.run("xdotool", "key", "--clearmodifiers", "Escape")
    return 0


def case_escape(s, w):
    s.run("xdotool", "key", "--clearmodifiers", "Escape")
    return 0


def case_alt_f4(s, w):
    s.run("xdotool", "key", "--clearmodifiers", "alt+F4")
    return 0


def case_close_box(s, w):
    # The window manager's close, as the close box gives it.
    s.run("wmctrl", "-i", "-c", w)
    return 0


def case_cancel_click(s, w):
    _, _, width, height = s.geometry(w)
    h = text_height(width, height)
    x, y = mul_div(299, h, 13) + mul_div(75, h, 13) // 2, mul_div(145, h, 13) + mul_div(25, h, 13) // 2
    s.run("xdotool", "mousemove", "--window", w, str(x), str(y), "click", "1")
    return 0


def case_shift_escape(s, w):
    s.run("xdotool", "key", "--clearmodifiers", "shift+Escape")
    time.sleep(1.0)
    if s.program.poll() is not None or s.windows(DIALOG) != [w]:
        raise SystemExit("Shift+Escape ended the run")
    s.run("xdotool", "key", "--clearmodifiers", "Escape")
    return 0


def case_sigterm(s, w):
    s.program.send_signal(signal.SIGTERM)
    return 0


# What a case adds to the program's environment.
CASE_ENV = {"appears_scaled": {"QT_SCALE_FACTOR": "2"}}


def main():
    program, case = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="vorn-e2e-") as folder:
        s = Session(program, folder, CASE_ENV.get(case))
        try:
            expected = globals()["case_" + case](s, s.dialog())
            code = s.exit_code()
            if code != expected:
                raise SystemExit("exit code %s, expected %s" % (code, expected))
            print("%s: ended with exit code %d" % (case, code))
        finally:
            s.close()


if __name__ == "__main__":
    main()
