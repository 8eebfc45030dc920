#!/usr/bin/env bash
# Times the xBase engine's open + first record + field read + close on a table of 1 record and on one of
# 1,000,000 records, side by side: each table in its own process (so the peak memory is its own), the
# two alternating over several rounds, each round the median of many repetitions. Prints both medians,
# their ratio (goal: at most 1.1, since an open reads the header and the first record, never the file)
# and each one's peak resident memory. Usage: bench/xbase_open.sh [ROUNDS] [REPETITIONS]
set -euo pipefail
rounds="${1:-7}"
repetitions="${2:-20000}"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vorn_xbase_engine dbfwrite xbase_open_bench >/dev/null
engine="$build/bin/SDE61.DLL"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/bin/dbfwrite" "$data/ONE.DBF" UPDDIR=/srv/vorn/updates
"$build/bin/dbfwrite" "$data/MILLION.DBF" --copies 1000000 UPDDIR=/srv/vorn/updates

declare -A medians rss
for name in ONE MILLION; do medians[$name]=""; rss[$name]=0; done
for ((r = 0; r < rounds; r++)); do
  for name in ONE MILLION; do
    line="$("$build/bin/xbase_open_bench" "$engine" "$data/$name.DBF" "$repetitions")"
    m="${line#median_ns=}"; m="${m%% *}"
    k="${line##*max_rss_kb=}"
    medians[$name]+="$m "
    [ "$k" -gt "${rss[$name]}" ] && rss[$name]=$k
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
one="$(echo "${medians[ONE]}" | median)"
million="$(echo "${medians[MILLION]}" | median)"
printf '%-18s %12s %14s %14s\n' "table" "file bytes" "median (ns)" "peak RSS (KB)"
printf '%-18s %12s %14s %14s\n' "1 record" "$(stat -c %s "$data/ONE.DBF")" "$one" "${rss[ONE]}"
printf '%-18s %12s %14s %14s\n' "1,000,000 records" "$(stat -c %s "$data/MILLION.DBF")" "$million" "${rss[MILLION]}"
awk -v a="$million" -v b="$one" -v ra="${rss[MILLION]}" -v rb="${rss[ONE]}" 'BEGIN {
  printf "ratio (1,000,000 / 1): time %.3f (goal <= 1.1), peak memory %.3f\n", a / b, ra / rb }'
echo "($rounds rounds of $repetitions repetitions each, median of the round medians)"
