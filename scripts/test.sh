#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: CTest (unit, in-process GUI and end-to-end
# under Xvfb), then the fuzzers for a bounded time.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh test
# Tests and benchmarks on, also in a build folder that scripts/run.sh made for the program alone.
scripts/build.sh -DVORN_TESTS=ON -DVORN_BENCH=ON
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
scripts/fuzz.sh "${VORN_FUZZ_SECONDS:-60}"
