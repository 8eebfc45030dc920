"""The whole road in the built program under Xvfb: in an installation whose CONTROL.DBF names the
update folder, "Update file" opens the file dialog there; the bare name `vorn567a` typed and Return
put the archive's full path into the archive box; a target folder typed into its box and Enter unpack
the archive there, and the run ends with exit code 0.

Run as: python3 archive_selection.py build/bin/vornupdate build/bin/dbfwrite
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from Xlib import X, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from e2e_session import BOX, DIALOG, Session  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
DBFWRITE = os.path.abspath(sys.argv[2])
STEP_TIMEOUT = 15


def clipboard_text(name):
    d = display.Display(name)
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
    runtime = os.path.join(work, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    updates = os.path.join(work, "update archives")
    os.makedirs(updates)
    archive = os.path.join(updates, "vorn567a.zip")
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("bin/readme.txt", "VORN 5.67a\n")
        z.writestr("help/index.txt", "help\n")
    subprocess.run([DBFWRITE, os.path.join(work, "CONTROL.DBF"), "UPDDIR=" + updates], check=True)
    target = os.path.join(work, "installed vorn")

    s = Session(PROGRAM, work, {"HOME": home, "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "xcb",
                                "XDG_CONFIG_HOME": os.path.join(home, ".config")})
    try:
        dialog = s.wait_for(lambda: s.windows(DIALOG), "the update dialog")[0]
        assert not s.windows(BOX), "a box came with the dialog"

        # The focus starts on "Unzip"; two Tabs reach "Update file", and Enter there clicks it.
        s.key(dialog, "Tab", "Tab", "Return")
        box = s.wait_for(lambda: s.windows("Open"), "the file dialog")[0]
        s.activate(box)
        # The dialog starts in the update folder and adds the default extension.
        s.type("vorn567a")
        s.key(box, "Return")
        s.wait_for(lambda: not s.windows("Open"), "the file dialog to close")
        assert s.windows(DIALOG), "the update dialog went away"
        assert s.program.poll() is None, "the program ended"

        # The focus is back on "Update file"; Tab goes on to the archive box, which selects its text.
        s.key(dialog, "Tab", "ctrl+a", "ctrl+c")
        text = s.wait_for(lambda: clipboard_text(s.env["DISPLAY"]), "the archive box's text on the clipboard")
        assert text == archive, f"archive box holds {text!r}, expected {archive!r}"

        # Tab on to the target folder box, replace its text, and Enter there runs "Unzip".
        s.key(dialog, "Tab", "ctrl+a")
        s.type(target)
        s.key(dialog, "Return")
        code = s.exit_code()
        assert code == 0, f"exit code {code}"
        for name, text in (("bin/readme.txt", "VORN 5.67a\n"), ("help/index.txt", "help\n")):
            with open(os.path.join(target, name)) as f:
                assert f.read() == text, f"{name} not unpacked"
        leftover = [os.path.join(r, f) for r, _, fs in os.walk(home) for f in fs]
        assert not leftover, f"the run left files behind: {leftover}"
        print("ok")
    finally:
        s.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
