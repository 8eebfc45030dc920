#!/usr/bin/env bash
# Start-up time of vornupdate against a bare Qt program that maps one empty window, side by side on
# one private X server: the time from exec to the window mapped, median of RUNS runs each (default 15).
#
# What is timed for vornupdate: the mapping of the dialog "Unzip update" in an installation folder
# whose CONTROL.DBF names an update folder, so that the dialog has been created from its
# description, the table engine loaded and the control table read before it.
#
# No window manager runs, so each top-level window is mapped as a child of the root, where
# map_watch sees it; runs alternate so that both programs meet the same state of the machine.
set -euo pipefail
runs="${RUNS:-15}"
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BIN:-$top/build/bin}"
for f in vornupdate bare_window map_watch dbfwrite; do
  [ -x "$bin/$f" ] || { echo "missing $bin/$f: build first (scripts/build.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

mkdir -p "$work/installation/updates"
cd "$work/installation"
"$bin/dbfwrite" CONTROL.DBF "UPDDIR=$work/installation/updates"
measure() { "$bin/map_watch" 10000 "$@"; }
# One run of each first, not counted: loads the libraries and fonts into the page cache.
measure "bare window" "$bin/bare_window" >/dev/null
measure "Unzip update" "$bin/vornupdate" >/dev/null
for i in $(seq "$runs"); do
  measure "bare window" "$bin/bare_window" >>"$work/bare"
  measure "Unzip update" "$bin/vornupdate" >>"$work/vorn"
  measure "bare window" "$bin/bare_window" --controls >>"$work/controls"
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
bare="$(median "$work/bare")"
vorn="$(median "$work/vorn")"
controls="$(median "$work/controls")"
printf 'exec to mapped window, median of %d runs each\n' "$runs"
printf '  bare Qt window   %8.2f ms\n' "$bare"
printf '  vornupdate       %8.2f ms\n' "$vorn"
awk -v a="$vorn" -v b="$bare" 'BEGIN { printf "  ratio            %8.2f (goal at most 1.25)\n", a / b }'
printf 'for scale: the same window with the dialog'"'"'s nine controls built by hand\n'
printf '  bare Qt controls %8.2f ms\n' "$controls"
awk -v a="$vorn" -v b="$controls" 'BEGIN { printf "  vornupdate / bare controls %.2f\n", a / b }'
