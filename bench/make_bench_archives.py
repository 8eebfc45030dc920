#!/usr/bin/env python3
"""Makes the benchmark archives: make_bench_archives.py FOLDER
  extract.zip    about 1 GiB in 10,000 files: a third random, a third text-like, a third runs of bytes
  directory.zip  100,000 small entries in 100 folders
"""
import os
import random
import sys
import zipfile


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(179)
    words = [("".join(rnd.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 9)))).encode()
             for _ in range(5000)]
    big = os.path.join(folder, "extract.zip")
    if not os.path.exists(big):
        with zipfile.ZipFile(big + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
            for i in range(10000):
                size = rnd.randint(20_000, 195_000)
                kind = i % 3
                if kind == 0:
                    data = rnd.randbytes(size)
                elif kind == 1:
                    data = b" ".join(rnd.choice(words) for _ in range(size // 6))[:size]
                else:
                    data = b"".join(bytes([rnd.randrange(256)]) * rnd.randint(1, 400) for _ in range(size // 200))[:size]
                z.writestr("pkg%02d/file%05d.dat" % (i % 50, i), data)
        os.rename(big + ".part", big)
    many = os.path.join(folder, "directory.zip")
    if not os.path.exists(many):
        with zipfile.ZipFile(many + ".part", "w", zipfile.ZIP_STORED) as z:
            for i in range(100000):
                z.writestr("d%03d/entry%06d.txt" % (i // 1000, i), b"x")
        os.rename(many + ".part", many)


main()
