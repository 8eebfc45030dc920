#!/usr/bin/env bash
# Runs the program or scripts/run.sh without a usable X display and checks that it ends with exit
# code 1, nothing on standard output and one line on standard error that names the X11 session.
# usage: no_display.sh CASE PROGRAM RUN_SCRIPT
set -uo pipefail
case_="$1" program="$2" run_script="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# A platform named for Qt would bypass the check; the tests' own offscreen setting must not leak in.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
case "$case_" in
  program_unset) env -u DISPLAY "$program" >out 2>err ;;
  # A display number no server listens on.
  program_unreachable) DISPLAY=:65001 "$program" >out 2>err ;;
  run_script) env -u DISPLAY "$run_script" >out 2>err ;;
  *) echo "unknown case $case_"; exit 2 ;;
esac
code=$?
fail() { echo "$case_: $1"; echo "--- stdout"; cat out; echo "--- stderr"; cat err; exit 1; }
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
[ ! -s out ] || fail "wrote to standard output"
[ "$(wc -l <err)" -eq 1 ] || fail "expected one line on standard error"
grep -q "X11 session" err || fail "the line does not say that an X11 session is needed"
[ "$case_" != program_unreachable ] || grep -q ":65001" err || fail "the line does not name the display"
echo "$case_: $(cat err)"
