"""The built program on a private X server under openbox, driven from outside with xdotool: what the
end-to-end tests share."""
import os
import select
import subprocess
import time

SCREEN = (1024, 768)
DIALOG = "Unzip update"
BOX = "VORN Update"  # the caption of the program's own boxes


class Session:
    def __init__(self, program, folder, program_env=None):
        """Starts the program in `folder`; `program_env` adds to the environment it gets."""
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
        self.program = self.spawn([program], quiet=False, cwd=folder,
                                  env=dict(self.env, **(program_env or {})))

    def spawn(self, argv, quiet=True, **kw):
        out = subprocess.DEVNULL if quiet else None
        kw.setdefault("env", getattr(self, "env", None))
        p = subprocess.Popen(argv, stdout=out, stderr=out, **kw)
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

    def activate(self, window):
        """Makes the window the active one and waits until it is; fails when the window manager
        does not give it the focus, so that keys never land in another window."""
        r = subprocess.run(["xdotool", "windowactivate", window], env=self.env, capture_output=True,
                           text=True, timeout=15)
        if r.returncode != 0:
            raise SystemExit("cannot activate window %s: %s" % (window, r.stderr.strip()))
        self.wait_for(lambda: self.run("xdotool", "getactivewindow").strip() == window,
                      "window %s to be active" % window)

    def key(self, window, *keys):
        """Activates the window, then types the keys."""
        self.activate(window)
        self.run("xdotool", "key", "--clearmodifiers", "--delay", "50", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "10", text)

    def windows(self, title):
        return self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title).split()

    def answer_box(self, box):
        """Answers the box with Return and waits until it has gone."""
        self.key(box, "Return")
        self.wait_for(lambda: box not in self.windows(BOX), "box %s to go" % box)

    def dialog(self):
        """The dialog's window once it is up, made active; a box before it is answered with Return.
        A box comes before the dialog or not at all, so a visible dialog means no box is left."""
        def up():
            if self.program.poll() is not None:
                raise SystemExit("the program ended early with %s" % self.program.returncode)
            boxes = self.windows(BOX)
            if boxes:
                self.answer_box(boxes[0])
                return None
            return self.windows(DIALOG)
        found = self.wait_for(up, "the dialog")
        if len(found) != 1:
            raise SystemExit("expected one dialog window, found %d" % len(found))
        self.activate(found[0])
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
