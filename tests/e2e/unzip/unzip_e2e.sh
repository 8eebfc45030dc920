#!/usr/bin/env bash
# The built program under Xvfb, driven by keys: unzip_e2e.sh BIN_DIR CASE
#   extract  a path typed into the archive box and Enter unpack a real archive into the typed target
#   missing  a missing file gives "Error - file not found" and the dialog stays
#   qm7      a "QM7 help.zip" that is no zip archive gives the component's box before the dialog
set -euo pipefail
bin="$(cd "$1" && pwd)"
case="$2"
declare -A boxes
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${VORN_E2E_INNER:-}" ]; then
  export VORN_E2E_INNER=1
  exec timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

openbox >/dev/null 2>&1 &
pids+=($!)
# Windows mapped before the window manager runs are not managed alike: wait for it.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"
# No control table is made: the program shows a box about it at start-up, which box() answers; the
# dialog works the same with or without one.

# The window id of a visible window titled exactly $1, waiting up to $2 seconds.
window() {
  local deadline=$((SECONDS + $2)) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Closes the message box in window $1 with Enter. (Its text is not readable from outside; the
# in-process tests check the texts, these check the windows, the files and the exit code.)
box() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key Return
  sleep 0.3
}
# Waits for the dialog, answering the boxes captioned with the title that come before it: prints
# one line BOX for each, then DIALOG and the dialog's window id.
dialog() {
  local id
  for _ in 1 2 3 4 5 6; do
    if id=$(window "VORN Update" 1); then box "$id"; echo BOX; continue; fi
    if id=$(window "Unzip update" 1) && ! window "VORN Update" 1 >/dev/null; then echo "DIALOG $id"; return 0; fi
  done
  return 1
}
start() {
  "$bin/vornupdate" &
  prog=$!
  pids+=("$prog")
}
# Types the archive path and the target into the dialog and presses Enter.
unzip() {
  local id=$1
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  sleep 0.3
  # The focus starts on "Unzip"; Tab goes on to "Cancel", "Update file", the archive box, the target box.
  xdotool key Tab Tab Tab
  xdotool type --delay 5 "$2"
  xdotool key Tab ctrl+a BackSpace
  [ -n "$3" ] && xdotool type --delay 5 "$3"
  xdotool key Return
}
ended() {
  local deadline=$((SECONDS + 30))
  while kill -0 "$prog" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  kill -0 "$prog" 2>/dev/null && fail "the program did not end"
  wait "$prog"
}

case "$case" in
extract)
  python3 "$here/../../support/make_archive.py" files "$work/update.zip"
  start
  out=$(dialog) || fail "no dialog"
  id=${out##*DIALOG }
  unzip "$id" "$work/update.zip" "$work/install/vorn"
  set +e; ended; rc=$?; set -e
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  [ "$(cat "$work/install/vorn/sub/b.txt")" = "content of sub/b.txt" ] || fail "sub/b.txt not extracted"
  [ -f "$work/install/vorn/a.txt" ] || fail "a.txt not extracted"
  ;;
missing)
  start
  out=$(dialog) || fail "no dialog"
  id=${out##*DIALOG }
  unzip "$id" "$work/no-such-update.zip" "$work/install"
  b=$(window "VORN Update" 10) || fail "no message box"
  box "$b"
  kill -0 "$prog" 2>/dev/null || fail "the program ended"
  window "Unzip update" 5 >/dev/null || fail "the dialog is gone"
  [ ! -e "$work/install" ] || fail "the target was made"
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  xdotool key Escape
  set +e; ended; rc=$?; set -e
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  ;;
qm7)
  # Against a run without the file, exactly one more box captioned "VORN Update" before the dialog.
  for file in no yes; do
    [ "$file" = yes ] && echo "not a zip archive" >"$work/QM7 help.zip"
    start
    out=$(dialog) || fail "no dialog"
    boxes[$file]=$(grep -c BOX <<<"$out" || true)
    id=${out##*DIALOG }
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool key Escape
    set +e; ended; rc=$?; set -e
    [ "$rc" -eq 0 ] || fail "exit code $rc"
  done
  [ "${boxes[yes]}" -eq $((boxes[no] + 1)) ] || fail "boxes before the dialog: ${boxes[no]} without, ${boxes[yes]} with the file"
  ;;
*) fail "unknown case $case" ;;
esac
echo "PASS: $case"
