#!/usr/bin/env bash
# Makes a small demonstration installation: a CONTROL.DBF naming its update folder, and in that
# folder an update archive vorn567a.zip.   usage: make-demo.sh DBFWRITE OUT_DIR
set -euo pipefail
dbfwrite="$1"
out="$2"
mkdir -p "$out/updates"
out="$(cd "$out" && pwd)"
"$dbfwrite" "$out/CONTROL.DBF" "UPDDIR=$out/updates"
python3 - "$out/updates/vorn567a.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "VORN 5.67 revision a\n")
    z.writestr("bin/vorn.cfg", "version=5.67a\n")
    z.writestr("help/index.txt", "See the release notes.\n")
PY
