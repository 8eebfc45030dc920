#!/usr/bin/env bash
# Writes seed inputs for fuzz_xbase into CORPUS_DIR: tables (and structural indexes) made by dbfwrite,
# plus the small real tables of ../shared/fixtures/xbase when that folder is there. Each seed is a
# 32-bit little-endian table length, the table, then the index.
set -euo pipefail
corpus="${1:?usage: fuzz_xbase.sh CORPUS_DIR}"
top="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$corpus"
dbfwrite="${DBFWRITE:-}"
for candidate in "$top/build-fuzz/bin/dbfwrite" "$top/build/bin/dbfwrite"; do
  [ -n "$dbfwrite" ] && break
  [ -x "$candidate" ] && dbfwrite="$candidate"
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# seed NAME TABLE [INDEX]
seed() {
  local size
  size=$(stat -c %s "$2")
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((size & 255)) $(((size >> 8) & 255)) \
    $(((size >> 16) & 255)) $(((size >> 24) & 255)))" >"$corpus/$1"
  cat "$2" >>"$corpus/$1"
  if [ -n "${3:-}" ] && [ -f "$3" ]; then cat "$3" >>"$corpus/$1"; fi
}

if [ -n "$dbfwrite" ]; then
  w() { local name="$1"; shift; "$dbfwrite" "$work/$name.DBF" "$@"; }
  w control UPDDIR="  /srv/vorn/updates  " && seed control "$work/control.DBF"
  w empty && seed empty "$work/empty.DBF"
  w encrypted --encrypted UPDDIR=/secret && seed encrypted "$work/encrypted.DBF"
  w deleted --version 03 --deleted UPDDIR=/old --record UPDDIR=/new && seed deleted "$work/deleted.DBF"
  w wide --version f5 --field Name:C:20 --field UpdDir:C:120 --field Qty:N:7:2 --field Memo:M:10 \
    Name=bolt UpdDir=$'/home/j\xf6rg' Qty=12.50 --record Name=nut
  seed wide "$work/wide.DBF"
  w claims --claim 15 --no-end-marker UPDDIR=/first --record UPDDIR=/second && seed claims "$work/claims.DBF"
  w indexed --tag 'UPDDIR:upper(upddir)' --tag 'VERSION:version:!deleted()' UPDDIR=/upd
  seed indexed "$work/indexed.DBF" "$work/indexed.CDX"
else
  echo "fuzz_xbase.sh: no dbfwrite found; writing only the fixture seeds" >&2
fi

fixtures="${VORN_SHARED_DIR:-$top/../shared}/fixtures/xbase"
if [ -d "$fixtures" ]; then
  for table in "$fixtures"/*.dbf "$fixtures"/foxprodb/*.dbf "$fixtures"/foxprodb/*.DBC; do
    [ -f "$table" ] || continue
    [ "$(stat -c %s "$table")" -le 65536 ] || continue # large seeds slow every run down
    base="${table%.*}"
    index=""
    for e in CDX cdx DCX dcx; do [ -f "$base.$e" ] && index="$base.$e" && break; done
    seed "fixture-$(basename "$base")" "$table" "$index"
  done
fi
