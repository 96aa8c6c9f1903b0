#!/usr/bin/env bash
# Builds the tests with sanitizers and runs them, warnings being errors.
#
#   scripts/sanitize.sh [--keep] [SANITIZERS [CTEST-ARGUMENTS...]]
#
# SANITIZERS is `address,undefined` (the default) or `thread`. The build starts from scratch in
# build/sanitize-<sanitizers> unless --keep is given, which reuses it. CTEST-ARGUMENTS select
# the tests (e.g. -R BatchReader); by default the ThreadSanitizer runs the tests labelled
# `threads`, the others run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-dir.sh
keep=0
if [ "${1:-}" = --keep ]; then
  keep=1
  shift
fi
sanitizers=${1:-address,undefined}
[ $# -eq 0 ] || shift
if [[ ! $sanitizers =~ ^[a-z]+(,[a-z]+)*$ ]]; then
  echo "usage: $0 [--keep] [SANITIZERS [CTEST-ARGUMENTS...]], e.g. address,undefined or thread" >&2
  exit 2
fi
selection=("$@")
if [ ${#selection[@]} -eq 0 ] && [ "$sanitizers" = thread ]; then
  selection=(-L threads)
fi
bash scripts/install-deps.sh
build=build/sanitize-${sanitizers//,/-}
[ "$keep" = 1 ] || remove_build_dir "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_WERROR=ON \
  -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_BENCH=OFF -DKESTRIN_SANITIZE="$sanitizers"
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${selection[@]}"
