"""The whole road in the built program under Xvfb: in an installation whose CONTROL.DBF names the
update folder, "Update file" opens the file dialog there; the bare name `vorn567a` typed and Return
put the archive's full path into the archive box; a target folder typed into its box and Enter unpack
the archive there, and the run ends with exit code 0. The same road under a Turkish locale, whose case
rules must not keep the update folder from being found.

Run as: archive_selection.py build/bin/vornupdate build/bin/dbfwrite update_file
"""
import os
import subprocess
import sys
import time
import zipfile

from Xlib import X, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from e2e_session import BOX, DIALOG, STEP, Failure, run_case  # noqa: E402


def clipboard_text(name):
    d = display.Display(name)
    w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard, utf8, prop = (d.intern_atom(n) for n in ("CLIPBOARD", "UTF8_STRING", "VORN_TEST"))
    w.convert_selection(clipboard, utf8, prop, X.CurrentTime)
    end = time.monotonic() + STEP
    while time.monotonic() < end:
        if d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionNotify:
                if e.property == X.NONE:
                    return None
                return w.get_full_property(prop, X.AnyPropertyType).value.decode("utf-8")
        else:
            time.sleep(0.02)
    return None


def check(condition, message):
    if not condition:
        raise Failure(message)


def update_file(s, program, dbfwrite, env=None):
    work = s.work  # a short path: the control table's update folder is 40 characters wide
    updates = os.path.join(work, "update archives")
    os.makedirs(updates)
    archive = os.path.join(updates, "vorn567a.zip")
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("bin/readme.txt", "VORN 5.67a\n")
        z.writestr("help/index.txt", "help\n")
    subprocess.run([dbfwrite, os.path.join(work, "CONTROL.DBF"), "UPDDIR=" + updates], check=True)
    target = os.path.join(work, "installed vorn")

    s.start(program, work, env)
    dialog = s.dialog()
    check(s.boxes == 0, "a box came before the dialog")

    # The focus starts on "Unzip"; two Tabs reach "Update file", and Enter there clicks it.
    s.key(dialog, "Tab", "Tab", "Return")
    box = s.window("Open")
    # The dialog starts in the update folder and adds the default extension.
    s.type(box, "vorn567a")
    s.key(box, "Return")
    s.gone(box, "Open")
    found = s.windows(DIALOG)
    check(found == [dialog], "the update dialog went away: %s, not %s" % (found, dialog))
    s.running()

    # The focus is back on "Update file"; Tab goes on to the archive box, which selects its text.
    s.key(dialog, "Tab", "ctrl+a", "ctrl+c")
    text = s.wait_for(lambda: clipboard_text(s.env["DISPLAY"]), "the archive box's text on the clipboard")
    check(text == archive, f"archive box holds {text!r}, expected {archive!r}")

    # Tab on to the target folder box, replace its text, and Enter there runs "Unzip".
    s.key(dialog, "Tab", "ctrl+a")
    s.type(dialog, target)
    s.key(dialog, "Return")
    s.ends_with(0)
    for name, text in (("bin/readme.txt", "VORN 5.67a\n"), ("help/index.txt", "help\n")):
        with open(os.path.join(target, name)) as f:
            check(f.read() == text, f"{name} not unpacked")
    leftover = [os.path.join(r, f) for r, _, fs in os.walk(s.home) for f in fs]
    check(not leftover, f"the run left files behind: {leftover}")
    check(BOX not in s.titles_seen(), "a box came up")


def update_file_turkish(s, program, dbfwrite):
    # The C library's Turkish locale, made for this run; Qt takes its case rules from LANG alone.
    locales = os.path.join(s.work, "locales")
    os.makedirs(locales)
    subprocess.run(["localedef", "-i", "tr_TR", "-f", "UTF-8", os.path.join(locales, "tr_TR.UTF-8")],
                   check=True, capture_output=True)
    update_file(s, program, dbfwrite, {"LOCPATH": locales, "LANG": "tr_TR.UTF-8", "LC_ALL": "tr_TR.UTF-8"})


if __name__ == "__main__":
    run_case({"update_file": update_file, "update_file_turkish": update_file_turkish})
