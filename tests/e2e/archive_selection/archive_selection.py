"""The whole road in the built program under Xvfb: in an installation whose CONTROL.DBF names the
update folder, "Update file" opens the file dialog there; the bare name `vorn567a` typed and Return
put the archive's full path into the archive box; a target folder typed into its box and Enter unpack
the archive there, and the run ends with exit code 0.

Run as: xvfb-run -a python3 archive_selection.py build/bin/vornupdate build/bin/dbfwrite
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from Xlib import X, Xatom, display

PROGRAM = os.path.abspath(sys.argv[1])
DBFWRITE = os.path.abspath(sys.argv[2])
STEP_TIMEOUT = 15


def xdotool(*args, check=True):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=STEP_TIMEOUT,
                          check=check).stdout.split()


def windows(title):
    return xdotool("search", "--onlyvisible", "--name", f"^{title}$", check=False)


def wait_for(what, condition, timeout=STEP_TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def key(window, *keys):
    xdotool("windowactivate", "--sync", window, check=False)
    xdotool("key", "--clearmodifiers", "--delay", "50", *keys)


def wm_running():
    out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                         text=True).stdout
    return "window id" in out


def clipboard_text():
    d = display.Display()
    w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard, utf8, prop = (d.intern_atom(n) for n in ("CLIPBOARD", "UTF8_STRING", "VORN_TEST"))
    w.convert_selection(clipboard, utf8, prop, X.CurrentTime)
    end = time.monotonic() + STEP_TIMEOUT
    while time.monotonic() < end:
        if d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionNotify:
                if e.property == X.NONE:
                    return None
                return w.get_full_property(prop, X.AnyPropertyType).value.decode("utf-8")
        else:
            time.sleep(0.05)
    return None


def main():
    work = tempfile.mkdtemp(prefix="vorn-e2e-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb")
    env.pop("XDG_CONFIG_HOME", None)
    updates = os.path.join(work, "update archives")
    os.makedirs(updates)
    archive = os.path.join(updates, "vorn567a.zip")
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("bin/readme.txt", "VORN 5.67a\n")
        z.writestr("help/index.txt", "help\n")
    subprocess.run([DBFWRITE, os.path.join(work, "CONTROL.DBF"), "UPDDIR=" + updates], check=True)
    target = os.path.join(work, "installed vorn")

    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    # The window manager keeps a log of its own; it goes outside the program's home.
    wm = subprocess.Popen(["openbox"], env=dict(env, HOME=work), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    app = None
    try:
        wait_for("the window manager", wm_running)
        app = subprocess.Popen([PROGRAM], cwd=work, env=env)

        dialog = wait_for("the update dialog", lambda: windows("Unzip update"))[0]
        assert not windows("VORN Update"), "a box came with the dialog"

        # The focus starts on "Unzip"; two Tabs reach "Update file", and Enter there clicks it.
        key(dialog, "Tab", "Tab", "Return")
        box = wait_for("the file dialog", lambda: windows("Open"))[0]
        xdotool("windowactivate", "--sync", box, check=False)
        # The dialog starts in the update folder and adds the default extension.
        xdotool("type", "--delay", "10", "vorn567a")
        key(box, "Return")
        wait_for("the file dialog to close", lambda: not windows("Open"))
        assert windows("Unzip update"), "the update dialog went away"
        assert app.poll() is None, "the program ended"

        # The focus is back on "Update file"; Tab goes on to the archive box, which selects its text.
        key(dialog, "Tab", "ctrl+a", "ctrl+c")
        text = wait_for("the archive box's text on the clipboard", clipboard_text)
        assert text == archive, f"archive box holds {text!r}, expected {archive!r}"

        # Tab on to the target folder box, replace its text, and Enter there runs "Unzip".
        key(dialog, "Tab", "ctrl+a")
        xdotool("type", "--delay", "10", target)
        key(dialog, "Return")
        code = app.wait(timeout=STEP_TIMEOUT)
        assert code == 0, f"exit code {code}"
        for name, text in (("bin/readme.txt", "VORN 5.67a\n"), ("help/index.txt", "help\n")):
            with open(os.path.join(target, name)) as f:
                assert f.read() == text, f"{name} not unpacked"
        leftover = [os.path.join(r, f) for r, _, fs in os.walk(home) for f in fs]
        assert not leftover, f"the run left files behind: {leftover}"
        print("ok")
    finally:
        for p in (app, wm):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
