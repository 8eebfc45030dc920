#!/usr/bin/env python3
"""Writes the benchmark archive: about 1 GiB in 10,000 files of mixed compressibility.

Sizes spread from a few bytes to several MiB (log-normal, scaled to the total). About 40 % of the
bytes are random (stored, as Info-ZIP zip stores what does not shrink), the rest text-like (deflated,
level 6). Deterministic for a given seed.

    make_archive.py OUTPUT [FILES] [TOTAL_MIB]
"""
import os
import random
import sys
import zipfile

out = sys.argv[1]
files = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
total = (int(sys.argv[3]) if len(sys.argv) > 3 else 1024) << 20

rng = random.Random(179)
weights = [rng.lognormvariate(0, 1.6) for _ in range(files)]
scale = total / sum(weights)
sizes = [max(1, int(w * scale)) for w in weights]

words = ("vorn update record field index table value customer invoice amount date total "
         "account balance order line item price quantity name address city code status").split()
text_block = " ".join(rng.choice(words) + ("\n" if rng.random() < 0.1 else "") for _ in range(900000)).encode()

tmp = out + ".part"
with zipfile.ZipFile(tmp, "w", allowZip64=True) as z:
    for i, size in enumerate(sizes):
        name = "vorn/dir%03d/sub%d/file%05d.%s" % (i % 200, i % 7, i, "bin" if i % 5 < 2 else "txt")
        info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10))
        info.external_attr = 0o100644 << 16
        if i % 5 < 2:
            info.compress_type = zipfile.ZIP_STORED
            data = rng.randbytes(size)
        else:
            info.compress_type = zipfile.ZIP_DEFLATED
            start = rng.randrange(0, len(text_block) - 1)
            data = (text_block[start:] + text_block)[:size]
            while len(data) < size:
                data += text_block[: size - len(data)]
        with z.open(info, "w", force_zip64=size > (1 << 30)) as f:
            f.write(data)
os.replace(tmp, out)
