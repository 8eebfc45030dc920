#!/usr/bin/env bash
# Installs the Debian packages that are missing, in two sets:
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that and what the tests, fuzzers and benchmarks add (the default)
set -euo pipefail
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libzip-dev zlib1g-dev libssl-dev libisal-dev
  fonts-urw-base35 python3
)
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev googletest
  xvfb xauth xdotool x11-utils openbox wmctrl
  fonts-dejavu-core fonts-liberation2
  zip unzip p7zip-full python3-xlib
  libarchive-tools  # bsdtar, a peer of the extraction benchmark
  locales  # what localedef makes the Turkish locale of one test from
)
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
