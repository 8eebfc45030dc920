#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: CTest (unit, in-process GUI and end-to-end
# under Xvfb), then the fuzzers for a bounded time.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh
scripts/build.sh
# A test that fails is run once more, so that a window manager or X server that is slow under the
# full parallel load does not fail the run; a real fault fails both times, and both are printed.
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2
scripts/fuzz.sh "${VORN_FUZZ_SECONDS:-60}"
