#!/usr/bin/env python3
"""A private copy of the program with or without a usable SDE61.DLL beside it.
Usage: engine_load_e2e.py PROGRAM ENGINE INCOMPLETE_ENGINE DBFWRITE CASE"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from e2e_session import BOX, DIALOG, Failure, run_case  # noqa: E402

ERROR = "Error"

# case: which SDE61.DLL lies beside the program, whether the installation has a CONTROL.DBF, the one
# window that comes up and the key that ends the run there with exit code 0. No other window of the
# program's comes up.
CASES = {
    "missing": (None, False, ERROR, "Return"),
    "incomplete": ("incomplete", False, ERROR, "Return"),
    "present": ("engine", True, DIALOG, "Escape"),
}


def load(engine_kind, control_table, window, key):
    def case(s, program, engine, incomplete, dbfwrite):
        bin_dir = os.path.join(s.work, "bin")
        folder = os.path.join(s.work, "installation")
        os.makedirs(bin_dir)
        os.makedirs(folder)
        shutil.copy(program, bin_dir)
        beside = os.path.join(os.path.dirname(program), "DelZip179.dll")
        if os.path.exists(beside):
            shutil.copy(beside, bin_dir)
        if engine_kind:
            shutil.copy({"engine": engine, "incomplete": incomplete}[engine_kind],
                        os.path.join(bin_dir, "SDE61.DLL"))
        if control_table:
            subprocess.run([dbfwrite, "CONTROL.DBF", "UPDDIR=/srv/vorn/updates"], cwd=folder, check=True)
        s.start(os.path.join(bin_dir, os.path.basename(program)), folder)
        s.key(s.window(window), key)
        s.ends_with(0)
        # A window that came up waits for an answer, which the run would still wait for now.
        seen = [t for t in s.titles_seen() if t in (DIALOG, ERROR, BOX)]
        if seen != [window]:
            raise Failure("windows seen: %s" % seen)
    return case


if __name__ == "__main__":
    run_case({name: load(*row) for name, row in CASES.items()})
