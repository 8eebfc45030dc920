#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program: in the current folder when it holds a
# CONTROL.DBF, else in the demonstration installation the build makes (build/demo).
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  echo "vornupdate needs an X11 session: DISPLAY is not set, so the program cannot show its dialog" >&2
  exit 1
fi
here="$(pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
if ls "$here" 2>/dev/null | grep -qi '^control\.dbf$'; then
  cd "$here"
else
  cmake --build "$top/build" --target demo
  cd "$top/build/demo"
  echo "No CONTROL.DBF here: starting in the demonstration installation $(pwd)"
fi
exec "$top/build/bin/vornupdate"
