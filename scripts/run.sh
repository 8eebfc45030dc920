#!/usr/bin/env bash
# Installs what running needs, builds the program with its two engine libraries, and starts it: in
# the current folder when it holds a CONTROL.DBF, else in the demonstration installation the build
# makes once (build/demo). Tests and benchmarks are left to scripts/test.sh.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  echo "vornupdate needs an X11 session: DISPLAY is not set, so the program cannot show its dialog" >&2
  exit 1
fi
here="$(pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" run
# A build folder made here holds the program alone; one that scripts/test.sh made is used as it is.
if [ ! -f "$top/build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF -DVORN_BENCH=OFF
fi
cmake --build "$top/build" --parallel --target vornupdate demo
if ls "$here" 2>/dev/null | grep -qi '^control\.dbf$'; then
  cd "$here"
else
  cd "$top/build/demo"
  echo "No CONTROL.DBF here: starting in the demonstration installation $(pwd)"
fi
exec "$top/build/bin/vornupdate"
