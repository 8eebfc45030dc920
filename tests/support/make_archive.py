#!/usr/bin/env python3
"""Makes the zip archives the archive tests use, from a kind name: make_archive.py KIND OUT [N]."""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile


def files(out, names=("a.txt", "sub/b.txt"), folders=("sub/",)):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for f in folders:
            z.writestr(f, b"")
        for n in names:
            z.writestr(n, ("content of " + n + "\n").encode())


def damaged_central_directory(out):
    # The end record claims one entry more than the central directory holds.
    files(out, names=("a.txt", "b.txt", "c.txt"), folders=())
    data = bytearray(open(out, "rb").read())
    eocd = data.rfind(b"PK\x05\x06")
    disk, total = struct.unpack_from("<HH", data, eocd + 8)
    struct.pack_into("<HH", data, eocd + 8, disk + 1, total + 1)
    open(out, "wb").write(bytes(data))


def broken_central_record(out):
    # The second central-directory record loses its signature; the end record stays intact.
    files(out, names=("a.txt", "b.txt"), folders=())
    data = bytearray(open(out, "rb").read())
    second = data.find(b"PK\x01\x02", data.find(b"PK\x01\x02") + 4)
    data[second + 2] = 0
    open(out, "wb").write(bytes(data))


def overlapping_entries(out):
    # The second central-directory record points at the first entry's local header and data, as the
    # records of an "overlap" zip bomb all do.
    files(out, names=("a.txt", "b.txt"), folders=())
    data = bytearray(open(out, "rb").read())
    first = data.find(b"PK\x01\x02")
    second = data.find(b"PK\x01\x02", first + 4)
    data[second + 16 : second + 28] = data[first + 16 : first + 28]  # CRC and sizes
    struct.pack_into("<I", data, second + 42, 0)  # local header offset
    open(out, "wb").write(bytes(data))


def encrypted(out, count=0):
    # Traditional PKWARE encryption with the password "secret", and one plain entry after it. With a
    # count, that many encrypted entries locked/NN.txt in place of locked.txt.
    with tempfile.TemporaryDirectory() as d:
        names = ["locked.txt"]
        if count:
            os.mkdir(os.path.join(d, "locked"))
            names = ["locked/%02d.txt" % i for i in range(count)]
        for n in names:
            open(os.path.join(d, n), "w").write("locked content\n")
        subprocess.run(["zip", "-q", "-P", "secret", os.path.abspath(out)] + names, cwd=d, check=True)
        open(os.path.join(d, "plain.txt"), "w").write("plain content\n")
        subprocess.run(["zip", "-q", os.path.abspath(out), "plain.txt"], cwd=d, check=True)


def large_then_locked(out, count):
    # A long extraction whose last entry needs a password.
    large(out, count, 512 * 1024)
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, "locked.txt"), "w").write("locked content\n")
        subprocess.run(["zip", "-q", "-P", "secret", os.path.abspath(out), "locked.txt"], cwd=d, check=True)


def large(out, count, size):
    # Incompressible data, so that the extraction takes a while and reports progress often.
    rnd = random.Random(1)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            z.writestr("big/f%04d.bin" % i, rnd.randbytes(size))


def many_folders(out, count):
    with zipfile.ZipFile(out, "w") as z:
        for i in range(count):
            z.writestr("d%06d/" % i, b"")


def main():
    kind, out = sys.argv[1], sys.argv[2]
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    if os.path.exists(out):
        os.remove(out)
    if kind == "files":
        files(out)
    elif kind == "folders_only":
        files(out, names=(), folders=("one/", "one/two/"))
    elif kind == "empty":
        zipfile.ZipFile(out, "w").close()
    elif kind == "not_zip":
        open(out, "w").write("this is a text file, not a zip archive\n")
    elif kind == "damaged":
        damaged_central_directory(out)
    elif kind == "dotdot":
        files(out, names=("../escaped.txt", "good.txt"), folders=())
    elif kind == "broken_record":
        broken_central_record(out)
    elif kind == "overlap":
        overlapping_entries(out)
    elif kind == "encrypted":
        encrypted(out, n)
    elif kind == "large_then_locked":
        large_then_locked(out, n or 20)
    elif kind == "large":
        large(out, n or 40, 512 * 1024)
    elif kind == "many_folders":
        many_folders(out, n or 20000)
    else:
        sys.exit("unknown kind " + kind)


main()
