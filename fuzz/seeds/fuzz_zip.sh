#!/usr/bin/env bash
# Writes small seed archives for fuzz_zip into the corpus folder given as $1: the shapes the engine
# reads (deflated, stored, folders, links, unsafe names, zip64, data descriptors, extra fields, entries
# sharing their data).
set -euo pipefail
corpus="${1:?usage: fuzz_zip.sh CORPUS_DIR}"
mkdir -p "$corpus"
corpus="$(cd "$corpus" && pwd)"
python3 - "$corpus" <<'PY'
import io, os, struct, sys, zipfile

corpus = sys.argv[1]

def save(name, build):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        build(z)
    with open(os.path.join(corpus, "seed_" + name + ".zip"), "wb") as f:
        f.write(buf.getvalue())

def info(name, mode=None, method=zipfile.ZIP_DEFLATED, extra=b""):
    zi = zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6))
    zi.compress_type = method
    if mode is not None:
        zi.create_system = 3
        zi.external_attr = mode << 16
    zi.extra = extra
    return zi

save("plain", lambda z: (z.writestr(info("a.txt"), b"hello " * 50), z.writestr(info("b/c.txt"), b"c")))
save("stored", lambda z: z.writestr(info("s.bin", method=zipfile.ZIP_STORED), bytes(range(256))))
save("folders", lambda z: (z.writestr(info("d/"), b""), z.writestr(info("d/e/"), b""), z.writestr(info("d/e/f"), b"")))
save("link", lambda z: z.writestr(info("l", mode=0o120777), b"../../etc/passwd"))
save("unsafe", lambda z: (z.writestr(info("../x"), b"x"), z.writestr(info("/abs"), b"y"), z.writestr(info("c:\\w"), b"z")))
save("modes", lambda z: z.writestr(info("m", mode=0o104755), b"#!/bin/sh\n"))
save("timestamp", lambda z: z.writestr(info("t", extra=struct.pack("<HHBl", 0x5455, 5, 1, 1600000001)), b"t"))
save("utf8", lambda z: z.writestr(info("gr\u00fc\u00dfe.txt"), "\u00fc".encode() * 10))

def zip64(z):
    with z.open(info("big.txt"), "w", force_zip64=True) as f:
        f.write(b"zip64 " * 100)
save("zip64", zip64)

class Unseekable(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, b): self.data += b; return len(b)

stream = Unseekable()
with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("dd/one.txt", b"data descriptor " * 40)
    z.writestr("dd/two.txt", b"")
with open(os.path.join(corpus, "seed_descriptors.zip"), "wb") as f:
    f.write(stream.data)

# Two central records on one entry's local header and data, as in an "overlap" zip bomb.
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as z:
    z.writestr(info("a.txt"), b"shared " * 60)
    z.writestr(info("b.txt"), b"b")
data = bytearray(buf.getvalue())
first = data.find(b"PK\x01\x02")
second = data.find(b"PK\x01\x02", first + 4)
data[second + 16 : second + 28] = data[first + 16 : first + 28]
struct.pack_into("<I", data, second + 42, 0)
with open(os.path.join(corpus, "seed_overlap.zip"), "wb") as f:
    f.write(bytes(data))
PY
# Encrypted seeds when the tools are there; the fuzzer answers "password" then "s3cret".
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'secret data %.0s' $(seq 1 40) > "$work/s.txt"
if command -v zip >/dev/null; then
  (cd "$work" && zip -q -P s3cret "$corpus/seed_traditional.zip" s.txt)
  (cd "$work" && zip -q -fz "$corpus/seed_zip64_records.zip" s.txt) # zip64 end record and locator
fi
if command -v 7z >/dev/null; then
  (cd "$work" && 7z a -tzip -bd -mem=AES256 -ps3cret "$corpus/seed_aes.zip" s.txt >/dev/null)
fi
