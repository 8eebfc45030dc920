#!/usr/bin/env bash
# The archive component against Info-ZIP, side by side:
#   (a) extracting ~1 GiB in 10,000 files: the component with DelZip179.dll vs `unzip -o -q`
#       (goals: time ratio <= 0.8, peak memory <= 64 MiB);
#   (b) reading a 100,000-entry directory with the per-entry event pumping vs `unzip -Z1` (goal <= 2).
# Times are of whole processes (start-up included), the best of three; memory is the peak RSS.
# Usage: bench/unzip_component.sh [BUILD_DIR]   (archives are made once, under BUILD_DIR/bench-data)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
driver="$build/bin/zipmaster_driver"
data="$build/bench-data"
[ -x "$driver" ] || { echo "build first: $driver is missing" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$data"
# The same 1 GiB archive as the engine's benchmark, and a directory of 100,000 tiny entries.
extract="$data/unzip-10000-1024m.zip"
[ -f "$extract" ] || python3 "$top/bench/zip/make_archive.py" "$extract" 10000 1024
[ -f "$data/directory.zip" ] || python3 - "$data/directory.zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1] + ".part", "w", zipfile.ZIP_STORED) as z:
    for i in range(100000):
        z.writestr("d%03d/entry%06d.txt" % (i // 1000, i), b"x")
os.rename(sys.argv[1] + ".part", sys.argv[1])
PY

runs=3
best() { sort -g | head -1; }

fresh() { rm -rf "$data/out"; mkdir -p "$data/out"; sync; }

ours_x=() ours_m=() theirs_x=() theirs_m=()
for ((i = 0; i < runs; i++)); do
  fresh
  t=$( { /usr/bin/time -f "%e %M" "$driver" extract "$extract" "$data/out" >/dev/null; } 2>&1 | tail -1)
  ours_x+=("${t% *}"); ours_m+=("${t#* }")
  fresh
  t=$( { /usr/bin/time -f "%e %M" unzip -o -q "$extract" -d "$data/out" >/dev/null; } 2>&1 | tail -1)
  theirs_x+=("${t% *}"); theirs_m+=("${t#* }")
done
rm -rf "$data/out"

ours_d=() theirs_d=()
for ((i = 0; i < runs; i++)); do
  t=$( { /usr/bin/time -f "%e" "$driver" read "$data/directory.zip" >/dev/null; } 2>&1 | tail -1)
  ours_d+=("$t")
  t=$( { /usr/bin/time -f "%e" unzip -Z1 "$data/directory.zip" >/dev/null; } 2>&1 | tail -1)
  theirs_d+=("$t")
done

ox=$(printf '%s\n' "${ours_x[@]}" | best); tx=$(printf '%s\n' "${theirs_x[@]}" | best)
om=$(printf '%s\n' "${ours_m[@]}" | sort -g | tail -1); tm=$(printf '%s\n' "${theirs_m[@]}" | sort -g | tail -1)
od=$(printf '%s\n' "${ours_d[@]}" | best); td=$(printf '%s\n' "${theirs_d[@]}" | best)
printf '%-34s %12s %12s %8s %8s\n' "best of $runs" "component" "Info-ZIP" "ratio" "goal"
printf '%-34s %11.2fs %11.2fs %8.2f %8s\n' "extract 1 GiB / 10,000 files" "$ox" "$tx" "$(echo "$ox / $tx" | bc -l)" "<= 0.8"
printf '%-34s %9.1fMiB %9.1fMiB %8s %8s\n' "peak memory of the extraction" "$(echo "$om / 1024" | bc -l)" "$(echo "$tm / 1024" | bc -l)" "" "<= 64"
printf '%-34s %11.3fs %11.3fs %8.2f %8s\n' "directory of 100,000 entries" "$od" "$td" "$(echo "$od / $td" | bc -l)" "<= 2"
