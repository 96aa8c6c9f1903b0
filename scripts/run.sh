#!/usr/bin/env bash
# Builds the library and runs the sample host over the sample titles: one JSON reply per
# title on standard output, everything else on standard error. Extra arguments go to the host
# (e.g. --batch, --mode 1, --lists). Builds in build/host (or $KESTRIN_BUILD_DIR), without the
# tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KESTRIN_BUILD_DIR:-build/host}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_BUILD_TESTS=OFF \
  -DKESTRIN_BUILD_BENCH=OFF >&2
cmake --build "$build" --target kestrin_host >&2
"$build/native/kestrin_host" "$@" < native/host/sample-titles.txt
