"""The built program on a private X server under openbox, driven from outside with xdotool: what the
end-to-end drivers share.

Every wait is a wait for a state: a window mapped, active or gone, a file, the program's end. The
session activates each window before it sends keys to it and fails when the window manager does not
give it the focus, so keys never land in another window. It notes the title of every window the
window manager takes on, so that a driver can check afterwards which windows came up.
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error

SCREEN = (1024, 768)
DIALOG = "Unzip update"
BOX = "VORN Update"  # the caption of the program's own boxes
STEP = 20  # seconds for any one state to come


class Failure(SystemExit):
    pass


class Session:
    def __init__(self):
        self.procs = []
        self.program = None
        self.work = tempfile.mkdtemp(prefix="vorn-e2e-")
        try:
            self._start_x()
        except BaseException:
            self.close()
            raise

    def _start_x(self):
        read_end, write_end = os.pipe()
        # -displayfd picks a free display itself, so sessions can run side by side.
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
                    "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), env=dict(os.environ))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + STEP
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                raise Failure("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb ended at start")
            number += chunk
        os.close(read_end)
        name = ":" + number.decode().strip()
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        # A home and settings of the session's own: nothing the program or Qt writes reaches the user's.
        self.env = dict(os.environ, DISPLAY=name, HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"), QT_QPA_PLATFORM="xcb")
        self.home = home
        self.x = display.Display(name)
        self.root = self.x.screen().root
        self.atoms = {n: self.x.intern_atom(n) for n in
                      ("_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME",
                       "UTF8_STRING")}
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self.x.sync()
        self.managed = {}  # window id -> title, for every window the window manager took on
        # The window manager's log and cache go to a home of its own, away from the program's.
        wm_home = os.path.join(self.work, "wm")
        os.makedirs(wm_home)
        self.spawn(["openbox", "--sm-disable"], env=dict(self.env, HOME=wm_home,
                                                         XDG_CACHE_HOME=os.path.join(wm_home, ".cache")))
        # Windows mapped before the window manager runs are not managed alike: wait for it.
        self.wait_for(lambda: self.root.get_full_property(self.atoms["_NET_SUPPORTING_WM_CHECK"],
                                                          X.AnyPropertyType), "the window manager")

    def spawn(self, argv, quiet=True, **kw):
        out = subprocess.DEVNULL if quiet else None
        if "env" not in kw:
            kw["env"] = self.env
        p = subprocess.Popen(argv, stdout=out, stderr=out, **kw)
        self.procs.append(p)
        return p

    def start(self, program, folder, env=None):
        """Starts the program in `folder`; `env` adds to its environment."""
        self.program = self.spawn([program], quiet=False, cwd=folder, env=dict(self.env, **(env or {})))
        return self.program

    def run(self, *argv):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=STEP)
        return r.stdout

    def wait_for(self, condition, what, seconds=STEP):
        """Polls `condition` until it gives a true value, which it returns; fails after `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._note_managed()
            value = condition()
            if value:
                return value
            time.sleep(0.02)
        raise Failure("timed out waiting for " + what)

    def _clients(self):
        prop = self.root.get_full_property(self.atoms["_NET_CLIENT_LIST"], X.AnyPropertyType)
        return list(prop.value) if prop else []

    def _title(self, w):
        """The window's title, or None when the window has gone meanwhile."""
        try:
            window = self.x.create_resource_object("window", w)
            prop = window.get_full_property(self.atoms["_NET_WM_NAME"], self.atoms["UTF8_STRING"])
            if prop is None:
                prop = window.get_full_property(X.XA_WM_NAME, X.AnyPropertyType)
            value = prop.value if prop else b""
            return value.decode() if isinstance(value, bytes) else value
        except error.XError:
            return None

    def _note_managed(self):
        changed = False
        while self.x.pending_events():
            e = self.x.next_event()
            changed |= e.type == X.PropertyNotify and e.atom == self.atoms["_NET_CLIENT_LIST"]
        if changed:
            for w in self._clients():
                if w not in self.managed:
                    title = self._title(w)
                    if title is not None:
                        self.managed[w] = title

    def titles_seen(self):
        """The titles of every window the window manager has taken on so far."""
        self._note_managed()
        return sorted(set(self.managed.values()))

    def windows(self, title):
        """The ids of the windows of that title that are mapped now. Read from the window manager's
        list of clients, window by window, so that a window that goes meanwhile (a box being
        answered, say) is left out rather than failing the whole search."""
        found = []
        for w in self._clients():
            try:
                viewable = self.x.create_resource_object("window", w).get_attributes().map_state == X.IsViewable
            except error.XError:
                continue
            if viewable and self._title(w) == title:
                found.append(str(w))
        return found

    def window(self, title):
        """The one visible window of that title, once it is up."""
        found = self.wait_for(lambda: self.windows(title), "a window " + title)
        if len(found) != 1:
            raise Failure("expected one window %s, found %d" % (title, len(found)))
        return found[0]

    def gone(self, window, what):
        """Waits until the window has been destroyed, not only hidden: a program that shows a box
        or a file dialog modally destroys its window after it has left the box's own event loop,
        so keys sent from then on reach the window the program goes on with."""
        def destroyed():
            try:
                self.x.create_resource_object("window", int(window)).get_attributes()
                return False
            except error.BadWindow:
                return True
        self.wait_for(destroyed, "window %s to go" % what)

    def active(self):
        prop = self.root.get_full_property(self.atoms["_NET_ACTIVE_WINDOW"], X.AnyPropertyType)
        return str(prop.value[0]) if prop and len(prop.value) else None

    def activate(self, window):
        """Makes the window the active one and waits until it is; fails when the window manager
        does not give it the focus."""
        r = subprocess.run(["xdotool", "windowactivate", window], env=self.env, capture_output=True,
                           text=True, timeout=STEP)
        if r.returncode != 0:
            raise Failure("cannot activate window %s: %s" % (window, r.stderr.strip()))
        self.wait_for(lambda: self.active() == window, "window %s to be active" % window)

    def key(self, window, *keys):
        """Activates the window, then presses the keys."""
        self.activate(window)
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, window, text):
        """Activates the window, then types the text."""
        self.activate(window)
        self.run("xdotool", "type", "--delay", "2", text)

    def answer_box(self, box):
        """Answers the box with Return and waits until it has gone."""
        self.key(box, "Return")
        self.gone(box, "the box")

    def dialog(self):
        """The dialog's window once it is up, made active; each box before it is answered with
        Return, and counted in `self.boxes`. A box comes before the dialog or not at all, so a
        visible dialog means no box is left."""
        self.boxes = 0

        def up():
            self.running()
            boxes = self.windows(BOX)
            if boxes:
                self.answer_box(boxes[0])
                self.boxes += 1
                return None
            return self.windows(DIALOG)
        found = self.wait_for(up, "the dialog")
        if len(found) != 1:
            raise Failure("expected one dialog window, found %d" % len(found))
        self.activate(found[0])
        return found[0]

    def running(self):
        if self.program.poll() is not None:
            raise Failure("the program ended early with %s" % self.program.returncode)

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

    def exit_code(self, seconds=STEP):
        try:
            return self.program.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def ends_with(self, expected):
        code = self.exit_code()
        if code != expected:
            raise Failure("exit code %s, expected %s" % (code, expected))

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run_case(cases, argv=None):
    """Runs one case of a driver's table: the case's name is the last argument, the ones before it
    go to the case's function after the session."""
    argv = sys.argv[1:] if argv is None else argv
    if not argv or argv[-1] not in cases:
        raise Failure("usage: %s ARGS... CASE, CASE one of %s" % (sys.argv[0], ", ".join(cases)))
    *args, name = argv
    started = time.monotonic()
    with Session() as s:
        cases[name](s, *args)
    print("%s: passed in %.2f s" % (name, time.monotonic() - started))
