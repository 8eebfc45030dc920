#!/usr/bin/env bash
# Extraction speed of the zip engine against Info-ZIP unzip, side by side in one run: an archive of
# about 1 GiB in 10,000 files of mixed compressibility (made once, kept in build/bench-data),
# extracted into fresh folders by DelZip179.dll (through bench/zip's driver) and by `unzip -o -q`.
# Prints the wall times, their ratio (goal <= 0.8) and the engine's peak memory (goal <= 64 MiB).
#
#   bench/unzip_engine.sh [REPETITIONS]      (FILES and TOTAL_MIB in the environment change the archive)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
reps="${1:-3}"
files="${FILES:-10000}"
total_mib="${TOTAL_MIB:-1024}"
data="$build/bench-data"
archive="$data/unzip-${files}-${total_mib}m.zip"
driver="$build/bin/unzip_engine_driver"

[ -x "$driver" ] || cmake --build "$build" --target unzip_engine_driver
mkdir -p "$data"
if [ ! -f "$archive" ]; then
  echo "making $archive (once) ..."
  python3 "$top/bench/zip/make_archive.py" "$archive" "$files" "$total_mib"
fi
echo "archive: $archive, $(du -m "$archive" | cut -f1) MiB on disk, $files files"

now() { date +%s.%N; }
fresh() { rm -rf "$1"; mkdir -p "$1"; }

# Warm the page cache and both tools once; dropping caches is not possible here.
cat "$archive" >/dev/null
fresh "$data/out-engine"; "$driver" "$archive" "$data/out-engine" >/dev/null
fresh "$data/out-unzip"; unzip -o -q "$archive" -d "$data/out-unzip"

best_engine="" best_unzip="" rss=0
for ((i = 1; i <= reps; i++)); do
  fresh "$data/out-engine"
  line="$("$driver" "$archive" "$data/out-engine")"
  engine="$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")"
  r="$(sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' <<<"$line")"
  ((r > rss)) && rss=$r
  fresh "$data/out-unzip"
  t0="$(now)"; unzip -o -q "$archive" -d "$data/out-unzip"; t1="$(now)"
  unzip_s="$(echo "$t1 - $t0" | bc -l)"
  printf 'run %d: engine %.3f s   unzip %.3f s   ratio %.2f\n' "$i" "$engine" "$unzip_s" "$(echo "$engine / $unzip_s" | bc -l)"
  if [ -z "$best_engine" ] || (($(echo "$engine < $best_engine" | bc -l))); then best_engine=$engine; fi
  if [ -z "$best_unzip" ] || (($(echo "$unzip_s < $best_unzip" | bc -l))); then best_unzip=$unzip_s; fi
done
diff -rq "$data/out-engine" "$data/out-unzip" >/dev/null && same="identical" || same="DIFFERENT"

ratio="$(echo "$best_engine / $best_unzip" | bc -l)"
printf '\nbest of %d   engine (DelZip179.dll) %.3f s   unzip -o -q %.3f s   ratio %.2f (goal <= 0.80)\n' \
  "$reps" "$best_engine" "$best_unzip" "$ratio"
printf 'engine peak memory (ru_maxrss) %.1f MiB (goal <= 64)   extracted trees: %s\n' "$(echo "$rss / 1024" | bc -l)" "$same"
rm -rf "$data/out-engine" "$data/out-unzip"
