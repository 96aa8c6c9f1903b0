#!/usr/bin/env bash
# Builds and runs the tests under sanitizers: `address,undefined` (default) or `thread`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
sanitizers=${1:-address,undefined}
build=build/sanitize-${sanitizers//,/-}
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_WERROR=ON \
  -DKESTRIN_BUILD_BENCH=OFF -DKESTRIN_SANITIZE="$sanitizers"
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${KESTRIN_SANITIZE_TESTS:+-R "$KESTRIN_SANITIZE_TESTS"}
