#!/usr/bin/env python3
"""Screenshots of the update dialog, the plain message box and the file dialog with the fonts the
run is given, for a person to look at; the test checks their geometry, not their pixels: the dialog
centred at the size its text height gives, each window inside the screen.
The installation's update folder holds four archives, which the file dialog lists.
Usage: screens.py PROGRAM DBFWRITE OUT_DIR screens_NAME (FONTCONFIG_FILE chooses the fonts)"""
import os
import struct
import subprocess
import sys
import zipfile
import zlib

from Xlib import X

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from e2e_session import BOX, SCREEN, Failure, run_case  # noqa: E402
from drive_dialog import mul_div, text_height  # noqa: E402


def grab(s):
    """The whole screen as rows of RGB bytes."""
    image = s.root.get_image(0, 0, SCREEN[0], SCREEN[1], X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    rows = []
    for y in range(SCREEN[1]):
        line = data[y * SCREEN[0] * 4:(y + 1) * SCREEN[0] * 4]
        rgb = bytearray(SCREEN[0] * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(rgb))
    return rows


def settled(s):
    """A screenshot once two in a row agree, so the windows have finished drawing."""
    last = [None]

    def same():
        shot = grab(s)
        if shot == last[0]:
            return shot
        last[0] = shot
        return None
    return s.wait_for(same, "the screen to settle")


def write_png(path, rows):
    raw = b"".join(b"\0" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SCREEN[0], SCREEN[1], 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def inside_screen(s, window, what):
    x, y, w, h = s.geometry(window)
    left, right, top, bottom = s.frame_extents(window)
    if x - left < 0 or y - top < 0 or x + w + right > SCREEN[0] or y + h + bottom > SCREEN[1]:
        raise Failure("%s at %d,%d %dx%d reaches beyond the screen" % (what, x, y, w, h))
    return x, y, w, h


def installation(folder, dbfwrite):
    """A control table naming an update folder with four archives of different sizes."""
    updates = os.path.join(folder, "updates")
    os.makedirs(updates)
    for name, size in (("vorn567a.zip", 10), ("vorn567b.zip", 1500), ("vorn568a.zip", 120000),
                       ("vorn570c.zip", 2500000)):
        with zipfile.ZipFile(os.path.join(updates, name), "w", zipfile.ZIP_STORED) as z:
            z.writestr("readme.txt", os.urandom(size))
    subprocess.run([dbfwrite, os.path.join(folder, "CONTROL.DBF"), "UPDDIR=" + updates], check=True)


def screens(name):
    def case(s, program, dbfwrite, out):
        os.makedirs(out, exist_ok=True)
        folder = os.path.join(s.work, "i")  # short: the control table's field holds 40 characters
        installation(folder, dbfwrite)
        s.start(program, folder)
        w = s.dialog()
        x, y, width, height = inside_screen(s, w, "the dialog")
        h = text_height(width, height)
        left, right, top, bottom = s.frame_extents(w)
        whole = (width + left + right, height + top + bottom)
        expected = tuple(max(0, (SCREEN[i] - whole[i]) // 2) for i in range(2))
        if (x - left, y - top) != expected:
            raise Failure("frame at %d,%d, centred would be %d,%d" % (x - left, y - top, *expected))
        print("%s: text height %d, client %dx%d" % (name, h, width, height))
        write_png(os.path.join(out, name + "-dialog.png"), settled(s))

        # Enter on "Unzip" with no archive named: the plain message box.
        s.key(w, "Return")
        box = s.window(BOX)
        inside_screen(s, box, "the message box")
        write_png(os.path.join(out, name + "-box.png"), settled(s))
        s.answer_box(box)

        # "Update file": the file dialog, in the update folder.
        s.activate(w)
        bx, by = mul_div(7 + 75 // 2, h, 13), mul_div(80 + 25 // 2, h, 13)
        s.run("xdotool", "mousemove", "--window", w, str(bx), str(by), "click", "1")
        files = s.window("Open")
        s.activate(files)
        inside_screen(s, files, "the file dialog")
        write_png(os.path.join(out, name + "-files.png"), settled(s))
        s.key(files, "Escape")
        s.gone(files, "the file dialog")
        s.key(w, "Escape")
        s.ends_with(0)
        print("%s: screenshots in %s" % (name, out))
    return case


if __name__ == "__main__":
    run_case({"screens_" + n: screens(n) for n in ("nimbus", "dejavu", "liberation")})
