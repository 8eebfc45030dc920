#!/usr/bin/env python3
""""Unzip" in the built program, driven by keys in an installation without a control table (the
program shows a box about it before the dialog; the dialog works the same with or without one). The
boxes' texts are not readable from outside: the in-process tests check them, these check the
windows, the files and the exit code. Usage: unzip_e2e.py PROGRAM CASE"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "lib"))
from e2e_session import BOX, DIALOG, Failure, run_case  # noqa: E402

MAKE_ARCHIVE = os.path.join(here, "..", "..", "support", "make_archive.py")


def installation(s):
    folder = os.path.join(s.work, "installation")
    os.makedirs(folder, exist_ok=True)
    return folder


def unzip(s, w, archive, target):
    """Types the archive's path and the target into the dialog and presses Enter. The focus starts
    on "Unzip"; Tab goes on to "Cancel", "Update file", the archive box, the target box."""
    s.key(w, "Tab", "Tab", "Tab")
    s.type(w, archive)
    s.key(w, "Tab", "ctrl+a", "BackSpace")
    s.type(w, target)
    s.key(w, "Return")


def extract(s, program):
    """A path typed into the archive box and Enter unpack a real archive into the typed target."""
    archive = os.path.join(s.work, "update.zip")
    subprocess.run([sys.executable, MAKE_ARCHIVE, "files", archive], check=True)
    target = os.path.join(s.work, "install", "vorn")
    s.start(program, installation(s))
    unzip(s, s.dialog(), archive, target)
    s.ends_with(0)
    with open(os.path.join(target, "sub", "b.txt")) as f:
        if f.read() != "content of sub/b.txt\n":
            raise Failure("sub/b.txt not extracted")
    if not os.path.isfile(os.path.join(target, "a.txt")):
        raise Failure("a.txt not extracted")


def missing(s, program):
    """A missing file gives its box, and the dialog stays; nothing is made."""
    target = os.path.join(s.work, "install")
    s.start(program, installation(s))
    w = s.dialog()
    unzip(s, w, os.path.join(s.work, "no-such-update.zip"), target)
    s.answer_box(s.window(BOX))
    s.running()
    if s.windows(DIALOG) != [w]:
        raise Failure("the dialog is gone")
    if os.path.exists(target):
        raise Failure("the target was made")
    s.key(w, "Escape")
    s.ends_with(0)


def qm7(s, program):
    """A "QM7 help.zip" that is no zip archive gives exactly one box more before the dialog than a
    run without the file."""
    boxes = {}
    for present in (False, True):
        folder = installation(s)
        if present:
            with open(os.path.join(folder, "QM7 help.zip"), "w") as f:
                f.write("not a zip archive\n")
        s.start(program, folder)
        s.key(s.dialog(), "Escape")
        s.ends_with(0)
        boxes[present] = s.boxes
    if boxes[True] != boxes[False] + 1:
        raise Failure("boxes before the dialog: %d without, %d with the file" % (boxes[False], boxes[True]))


def tree(folder):
    return sorted(os.path.join(r, n) for r, ds, fs in os.walk(folder) for n in ds + fs)


def preset_target(s, program):
    """The preset target "c:\\vorn" left as it is: the component's box, then the run ends, and
    nothing was made anywhere (here it would be a folder of that name in the current folder)."""
    archive = os.path.join(s.work, "update.zip")
    subprocess.run([sys.executable, MAKE_ARCHIVE, "files", archive], check=True)
    folder = installation(s)
    before = tree(s.work), tree(s.home)
    s.start(program, folder)
    w = s.dialog()
    s.key(w, "Tab", "Tab", "Tab")
    s.type(w, archive)
    s.key(w, "Return")
    s.answer_box(s.window(BOX))
    s.ends_with(0)
    if (tree(s.work), tree(s.home)) != before:
        raise Failure("the run made files or folders")


CASES = {"extract": extract, "missing": missing, "qm7": qm7, "preset_target": preset_target}

if __name__ == "__main__":
    run_case(CASES)
