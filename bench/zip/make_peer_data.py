#!/usr/bin/env python3
"""Writes the data sets of the extraction benchmark beside bench/zip/make_archive.py's mixed one.

    make_peer_data.py tiny OUTPUT    100,000 files of 1-4 KiB of text, 100 to a folder, two levels deep
    make_peer_data.py big OUTPUT     one entry of 1 GiB, text with random stretches (deflated)

Deterministic; the archive is written under OUTPUT.part and renamed when complete.
"""
import os
import random
import sys
import zipfile
import zlib

kind, out = sys.argv[1], sys.argv[2]
rng = random.Random(179)
words = ("vorn update record field index table value customer invoice amount date total "
         "account balance order line item price quantity name address city code status").split()
text = " ".join(rng.choice(words) + ("\n" if rng.random() < 0.1 else "") for _ in range(400000)).encode()

tmp = out + ".part"
if kind == "tiny":
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(100000):
            name = "tiny/d%02d/e%02d/file%06d.txt" % (i // 10000, i // 100 % 100, i)
            size = rng.randrange(1024, 4097)
            start = rng.randrange(0, len(text) - size)
            info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10))
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text[start:start + size])
elif kind == "big":
    total = 1 << 30
    chunk = 1 << 20
    info = zipfile.ZipInfo("big/one-gib.dat", (2024, 5, 6, 7, 8, 10))
    info.external_attr = 0o100644 << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(tmp, "w", allowZip64=True) as z:
        with z.open(info, "w", force_zip64=True) as f:
            for i in range(total // chunk):
                if i % 5 < 2:
                    f.write(rng.randbytes(chunk))
                else:
                    start = rng.randrange(0, len(text) - chunk)
                    f.write(text[start:start + chunk])
else:
    sys.exit("kind must be tiny or big")
os.replace(tmp, out)
