#!/usr/bin/env python3
"""Makes the zip archives the tests use: make_archive.py KIND OUT [N] for one of the kinds below, or
make_archive.py manifest OUT MANIFEST for the entries a manifest lists, or make_archive.py layout OUT
NAME for an archive written record by record.

A manifest is JSON: {"data": FILE, "entries": [ENTRY, ...]}. An entry has a "name" and a "kind"
("file", "folder" or "symlink"), and may have "mode" (permission bits stored as a Unix attribute),
"stored" (no compression), "time" ([year, month, day, hour, minute, second] of its DOS time), "cp437"
(the name in code page 437 without the UTF-8 flag) and "unicode_path" (a UTF-8 name for an Info-ZIP
Unicode path field). Its bytes (a file's data, a link's target) are "size" bytes of FILE from "at",
or "zeros" zero bytes.
"""
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib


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


def from_manifest(out, manifest):
    with open(manifest, encoding="utf-8") as f:
        m = json.load(f)
    data = open(m["data"], "rb").read() if m.get("data") else b""
    cp437 = set()
    utf8_or_ascii = zipfile.ZipInfo._encodeFilenameFlags

    def encode(info):
        if info.filename in cp437:
            return info.filename.encode("cp437"), info.flag_bits & ~0x800
        return utf8_or_ascii(info)
    zipfile.ZipInfo._encodeFilenameFlags = encode
    with zipfile.ZipFile(out, "w") as z:
        for e in m["entries"]:
            name, kind, mode = e["name"], e.get("kind", "file"), e.get("mode", 0)
            info = zipfile.ZipInfo(name, tuple(e.get("time", (2021, 6, 15, 10, 30, 20))))
            if e.get("cp437"):
                cp437.add(name)
            if e.get("unicode_path"):
                u = e["unicode_path"].encode()
                info.extra = struct.pack("<HHBI", 0x7075, 5 + len(u), 1, zlib.crc32(name.encode("cp437"))) + u
            info.compress_type = zipfile.ZIP_STORED if e.get("stored") or kind == "folder" else zipfile.ZIP_DEFLATED
            if kind == "symlink":
                info.create_system = 3
                info.external_attr = 0o120777 << 16
            elif kind == "folder":
                info.external_attr = ((0o40000 | (mode or 0o755)) << 16) | 0x10
            elif mode:
                info.create_system = 3
                info.external_attr = (0o100000 | mode) << 16
            else:
                info.create_system = 0
            if "zeros" in e:
                with z.open(info, "w", force_zip64=e["zeros"] >= 1 << 31) as w:
                    left = e["zeros"]
                    while left:
                        w.write(bytes(min(left, 1 << 20)))
                        left -= min(left, 1 << 20)
            else:
                z.writestr(info, data[e.get("at", 0):e.get("at", 0) + e.get("size", 0)])


# Archives written record by record, whose entries share their data or not: each layout gives the
# local records (body) and the central records (cd). local() returns a local record and what its
# central record needs.
def local(name, data, deflate):
    c = zlib.compress(data)[2:-4] if deflate else data
    info = (8 if deflate else 0, zlib.crc32(data), len(c), len(data))
    return struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, info[0], 0, 0x21, info[1], info[2], info[3],
                       len(name), 0) + name + c, info


def central(name, info, offset):
    m, crc, cs, us = info
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, m, 0, 0x21, crc, cs, us, len(name),
                       0, 0, 0, 0, 0x10 if name.endswith(b"/") else 0, offset) + name


def layout_sound():
    a, ia = local(b"a.txt", b"x" * 10000, True)
    b, ib = local(b"b.txt", b"y" * 100, False)
    return a + b, central(b"a.txt", ia, 0) + central(b"b.txt", ib, len(a))


def layout_many_records_one_entry():
    a, ia = local(b"a.txt", b"x" * 100000, True)
    return a, b"".join(central(b"f%d.txt" % i, ia, 0) for i in range(50))


def layout_header_inside_other_data():
    b, ib = local(b"b.txt", b"y" * 1000, False)
    a, ia = local(b"a.txt", b"z" * 100 + b + b"z" * 100, False)
    return a, central(b"a.txt", ia, 0) + central(b"b.txt", ib, 35 + 100)


def layout_empty_header_inside_other_data():
    e, ie = local(b"e.txt", b"", False)
    a, ia = local(b"a.txt", b"z" * 100 + e + b"z" * 100, False)
    return a, central(b"a.txt", ia, 0) + central(b"e.txt", ie, 35 + 100)


def layout_data_runs_into_directory():
    a, ia = local(b"a.txt", b"x" * 1000, False)
    return a, central(b"a.txt", (ia[0], ia[1], ia[2] + 20, ia[3]), 0)


def layout_empty_files_and_folders_share_a_header():
    e, ie = local(b"e.txt", b"", False)
    f, if_ = local(b"f.txt", b"data", False)
    return e + f, (central(b"e.txt", ie, 0) + central(b"e2.txt", ie, 0) + central(b"dir/", ie, 0) +
                   central(b"f.txt", if_, len(e)))


def from_layout(out, name):
    body, cd = globals()["layout_" + name]()
    n = cd.count(b"PK\x01\x02")
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, n, n, len(cd), len(body), 0)
    open(out, "wb").write(body + cd + end)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "layout":
        from_layout(out, sys.argv[3])
        return
    if kind == "manifest":
        if os.path.exists(out):
            os.remove(out)
        from_manifest(out, sys.argv[3])
        return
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
