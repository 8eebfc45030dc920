#!/usr/bin/env bash
# Runs a private copy of the program under its own X server and window manager.
#   engine_load_e2e.sh MODE PROGRAM ENGINE INCOMPLETE_ENGINE DBFWRITE
# MODE missing|incomplete: the copy has no SDE61.DLL, or one that lacks entry points; the "Error" box
#   comes up, Return ends the run with exit code 0, and no "Unzip update" window is ever mapped.
# MODE present: the real engine and a CONTROL.DBF; the dialog comes up with no box before it, and
#   Escape ends the run with exit code 0.
set -euo pipefail
[ -n "${VORN_E2E_TRACE:-}" ] && set -x

if [ -z "${VORN_E2E_INSIDE:-}" ]; then
  export VORN_E2E_INSIDE=1
  # A random first display number keeps parallel runs from racing for the same one.
  exec timeout 80 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

mode=$1 program=$2 engine=$3 incomplete=$4 dbfwrite=$5
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($mode): $*" >&2
  cat "$work/openbox.log" >&2
  xwininfo -root -tree 2>&1 | grep '"' | head -20 >&2 || true
  exit 1
}

mkdir -p "$work/bin" "$work/installation"
cp "$program" "$work/bin/"
bin_dir=$(dirname "$program")
[ -e "$bin_dir/DelZip179.dll" ] && cp "$bin_dir/DelZip179.dll" "$work/bin/"
case $mode in
  missing) ;;
  incomplete) cp "$incomplete" "$work/bin/SDE61.DLL" ;;
  present)
    cp "$engine" "$work/bin/SDE61.DLL"
    (cd "$work/installation" && "$dbfwrite" CONTROL.DBF UPDDIR=/srv/vorn/updates)
    ;;
  *) fail "unknown mode" ;;
esac

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
  sleep 0.1
done
# Openbox names itself on the root window before it manages new windows reliably.
sleep 1

# Notes every visible window named like the dialog or a box, until the program is gone.
watch_windows() {
  while kill -0 "$1" 2>/dev/null; do
    for name in 'Unzip update' 'Error' 'VORN Update'; do
      xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 && echo "$name" >>"$work/seen"
    done
    sleep 0.05
  done
}

(cd "$work/installation" && exec "$work/bin/vornupdate") >"$work/out" 2>&1 &
app=$!
pids+=($app)
watch_windows "$app" &
pids+=($!)

# Presses the key in the window until the program has gone (a key sent before the window has taken
# the focus is lost).
press_until_gone() {
  for _ in $(seq 10); do
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    xdotool key "$2" >/dev/null 2>&1 || true
    for _ in $(seq 10); do
      kill -0 "$app" 2>/dev/null || return 0
      sleep 0.1
    done
  done
  return 1
}

if [ "$mode" = present ]; then
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Unzip update$' | head -1) ||
    fail "the dialog never came up; output: $(cat "$work/out")"
  press_until_gone "$dialog" Escape || fail "the program did not end"
else
  box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Error$' | head -1) ||
    fail "no Error box came up; output: $(cat "$work/out")"
  press_until_gone "$box" Return || fail "the program did not end"
fi

code=0
wait "$app" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code; output: $(cat "$work/out")"

seen=$(sort -u "$work/seen" 2>/dev/null | tr '\n' ',' || true)
if [ "$mode" = present ]; then
  [ "$seen" = "Unzip update," ] || fail "windows seen: $seen"
else
  [ "$seen" = "Error," ] || fail "windows seen: $seen"
fi
echo "ok ($mode): windows seen: $seen exit code $code"
