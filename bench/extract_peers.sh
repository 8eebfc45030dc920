#!/usr/bin/env bash
# Extraction against the peers, side by side in one run: the archive component (through
# bench/archive's driver, as bench/unzip_component.sh), the zip engine alone (bench/zip's driver),
# Info-ZIP `unzip -o -q`, `bsdtar -xf` and `7z x -y -bd`, on four data sets:
#   mixed    about 1 GiB in 10,000 files of mixed compressibility (bench/zip/make_archive.py)
#   tiny     100,000 files of 1-4 KiB in nested folders
#   headers  the system's C and C++ headers (/usr/include, zipped by Info-ZIP zip)
#   big      one entry of 1 GiB
# each into a fresh folder and over the tree a previous run left, on the file system of each target
# folder given. Without targets: /dev/shm (tmpfs) and, when run as root, an ext4 file system in a
# loop file made here (else a folder on the build's own disk). Prints median and min of REPS runs,
# the ratio of the medians to unzip's, the peak RSS of the process and, for the component and the
# engine, the longest gap in the serving of the caller's events.
#
#   bench/extract_peers.sh [TARGET_FOLDER...]
#   environment: REPS (5), SETS ("mixed tiny headers big"), TOOLS ("component engine unzip bsdtar 7z"),
#                MODES ("fresh over"), BUILD_DIR (build), VORN_ZIP_WORKERS (the engine's own default)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${BUILD_DIR:-$top/build}" && pwd)"
reps="${REPS:-5}"
sets="${SETS:-mixed tiny headers big}"
tools="${TOOLS:-component engine unzip bsdtar 7z}"
modes="${MODES:-fresh over}"
data="$build/bench-data"
component="$build/bin/zipmaster_driver"
engine="$build/bin/unzip_engine_driver"
for t in "$component" "$engine"; do [ -x "$t" ] || { echo "build first: $t is missing" >&2; exit 1; }; done
for t in unzip bsdtar 7z /usr/bin/time; do command -v "$t" >/dev/null || { echo "missing: $t" >&2; exit 1; }; done
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" "$data" && chmod 700 "$XDG_RUNTIME_DIR"

# ---- the data sets, made once ----
archive_of() { echo "$data/peers-$1.zip"; }
make_set() {
  local a; a="$(archive_of "$1")"
  [ -f "$a" ] && return
  echo "making $a (once) ..." >&2
  case "$1" in
    mixed) python3 "$top/bench/zip/make_archive.py" "$a" 10000 1024 ;;
    tiny | big) python3 "$top/bench/zip/make_peer_data.py" "$1" "$a" ;;
    headers) (cd /usr/include && zip -r -q -X "$a.part" . && mv "$a.part" "$a") ;;
    *) echo "unknown data set $1" >&2; exit 1 ;;
  esac
}
for s in $sets; do make_set "$s"; done

# ---- the target file systems ----
targets=("$@")
mounted=""
cleanup() { [ -n "$mounted" ] && umount "$mounted" 2>/dev/null; rm -f "$data/ext4.img"; }
trap cleanup EXIT
if [ ${#targets[@]} -eq 0 ]; then
  targets+=("/dev/shm/vorn-peers-$$")
  if [ "$(id -u)" -eq 0 ] && command -v mkfs.ext4 >/dev/null; then
    mkdir -p "$data/ext4"
    # Written in full first, as a disk is: blocks of the loop file that the host file system must
    # still allocate would slow whichever tool runs first. The file system is initialised in full as
    # well, so that the kernel does not zero its tables behind the runs.
    echo "making an ext4 file system in $data/ext4.img (6 GiB) ..." >&2
    dd if=/dev/zero of="$data/ext4.img" bs=16M count=384 conv=fsync status=none
    mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0,nodiscard "$data/ext4.img"
    mount -o loop "$data/ext4.img" "$data/ext4"
    mounted="$data/ext4"
    targets+=("$data/ext4/out")
  else
    targets+=("$data/disk-out")
  fi
fi

# ---- one timed run: prints "seconds peak_kib gap_ms" ----
# gap_ms: the longest time the caller's events went unserved (the component: between passes of its
# message pump; the engine alone: between progress callbacks); 0 for the peers, which have none.
run_tool() { # tool archive out
  local tool="$1" a="$2" out="$3" log said t0 t1 gap=0
  log="$(mktemp)" said="$(mktemp)"
  t0="$(date +%s.%N)"
  case "$tool" in
    component) /usr/bin/time -o "$log" -f "%M" "$component" extract "$a" "$out" >"$said" ;;
    engine) /usr/bin/time -o "$log" -f "%M" "$engine" "$a" "$out" >"$said" ;;
    unzip) /usr/bin/time -o "$log" -f "%M" unzip -o -q "$a" -d "$out" >/dev/null ;;
    bsdtar) /usr/bin/time -o "$log" -f "%M" bsdtar -xf "$a" -C "$out" >/dev/null ;;
    7z) /usr/bin/time -o "$log" -f "%M" 7z x -y -bd "-o$out" "$a" >/dev/null ;;
  esac
  t1="$(date +%s.%N)"
  case "$tool" in
    component) gap="$(awk '{for (i = 1; i < NF; i++) if ($i == "max_gap_ms") print $(i + 1)}' "$said")" ;;
    engine) gap="$(sed -n 's/.*max_gap_ms=\([0-9.]*\).*/\1/p' "$said")" ;;
  esac
  echo "$(echo "$t1 - $t0" | bc -l) $(tail -1 "$log") ${gap:-0}"
  rm -f "$log" "$said"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for s in $sets; do cat "$(archive_of "$s")" >/dev/null; done # warm the page cache
printf '%-8s %-9s %-6s %-10s %9s %9s %8s %10s %11s\n' "fs" "data" "mode" "tool" "median_s" "min_s" "x_unzip" "peak_MiB" \
  "max_gap_ms"
for target in "${targets[@]}"; do
  mkdir -p "$target"
  fs="$(findmnt -n -o FSTYPE -T "$target" 2>/dev/null | head -1)"; [ -n "$fs" ] || fs="$(stat -f -c %T "$target")"
  for s in $sets; do
    a="$(archive_of "$s")"
    for mode in $modes; do
      declare -A med=() mn=() rss=() gaps=()
      for tool in $tools; do
        out="$target/$s-$tool"
        times=() peak=0 worst_gap=0
        rm -rf "$out"; mkdir -p "$out"
        [ "$mode" = over ] && run_tool "$tool" "$a" "$out" >/dev/null
        for ((i = 0; i < reps; i++)); do
          if [ "$mode" = fresh ]; then rm -rf "$out"; mkdir -p "$out"; fi
          sync
          r="$(run_tool "$tool" "$a" "$out")"
          read -r seconds kib gap <<<"$r"
          times+=("$seconds")
          ((kib > peak)) && peak=$kib
          worst_gap="$(echo "if ($gap > $worst_gap) $gap else $worst_gap" | bc -l)"
        done
        rm -rf "$out"
        med[$tool]="$(printf '%s\n' "${times[@]}" | median)"
        mn[$tool]="$(printf '%s\n' "${times[@]}" | sort -g | head -1)"
        rss[$tool]="$peak"
        gaps[$tool]="$worst_gap"
      done
      for tool in $tools; do
        ratio="-"
        [ -n "${med[unzip]:-}" ] && ratio="$(echo "${med[$tool]} / ${med[unzip]}" | bc -l)" && ratio="$(printf '%.2f' "$ratio")"
        gap="-"
        case "$tool" in component | engine) gap="$(printf '%.1f' "${gaps[$tool]}")" ;; esac
        printf '%-8s %-9s %-6s %-10s %9.3f %9.3f %8s %10.1f %11s\n' "$fs" "$s" "$mode" "$tool" "${med[$tool]}" \
          "${mn[$tool]}" "$ratio" "$(echo "${rss[$tool]} / 1024" | bc -l)" "$gap"
      done
      unset med mn rss gaps
    done
  done
  case "$target" in /dev/shm/vorn-peers-*) rm -rf "$target" ;; esac
done
