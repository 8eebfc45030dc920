#!/usr/bin/env python3
"""Starts the program in an empty installation folder on a private X server under openbox, brings
the update dialog up (answering a box that comes before it), does one thing to it and checks how the
run ends. Usage: drive_dialog.py PROGRAM CASE"""
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = (1024, 768)
DIALOG = "Unzip update"
BOX = "VORN Update"  # the caption of the program's own boxes


def mul_div(v, m, d):
    """The dialog's scaling: v * m / d to the nearest pixel, a half away from zero."""
    p = v * m
    q = (abs(p) * 2 + d) // (2 * d)
    return -q if p < 0 else q


class Session:
    def __init__(self, program, folder):
        self.procs = []
        read_end, write_end = os.pipe()
        # -displayfd picks a free display itself, so tests can run side by side.
        self.xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
                               pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                raise SystemExit("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise SystemExit("Xvfb ended at start")
            number += chunk
        os.close(read_end)
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.env.pop("QT_QPA_PLATFORM", None)
        self.wm = self.spawn(["openbox", "--sm-disable"])
        self.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root",
                                                                           "_NET_SUPPORTING_WM_CHECK"),
                      "the window manager")
        self.program = self.spawn([program], quiet=False, cwd=folder)

    def spawn(self, argv, quiet=True, **kw):
        out = subprocess.DEVNULL if quiet else None
        p = subprocess.Popen(argv, env=getattr(self, "env", None), stdout=out, stderr=out, **kw)
        self.procs.append(p)
        return p

    def run(self, *argv):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=15)
        return r.stdout

    def wait_for(self, condition, what, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise SystemExit("timed out waiting for " + what)

    def windows(self, title):
        return self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title).split()

    def dialog(self):
        """The dialog's window once it is up and active; a box before it is answered with Return."""
        def up():
            if self.program.poll() is not None:
                raise SystemExit("the program ended early with %s" % self.program.returncode)
            for box in self.windows(BOX):
                self.run("xdotool", "windowactivate", "--sync", box, "key", "--clearmodifiers", "Return")
            found = self.windows(DIALOG)
            return found and self.run("xdotool", "getactivewindow").strip() == found[0] and found
        found = self.wait_for(up, "the dialog")
        if len(found) != 1:
            raise SystemExit("expected one dialog window, found %d" % len(found))
        return found[0]

    def geometry(self, window):
        info = {}
        for line in self.run("xwininfo", "-id", window).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def frame_extents(self, window):
        out = self.wait_for(lambda: "=" in self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS") and
                            self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS"), "the frame extents")
        return [int(v) for v in out.split("=")[1].split(",")]

    def exit_code(self, seconds=15):
        try:
            return self.program.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise SystemExit("the program did not end")

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass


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


def main():
    program, case = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="vorn-e2e-") as folder:
        s = Session(program, folder)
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
