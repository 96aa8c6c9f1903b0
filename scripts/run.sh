#!/usr/bin/env bash
# Builds the library and runs the sample host over the sample titles: one JSON reply per
# title on standard output. Extra arguments go to the host (e.g. --batch, --mode 1, --lists).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KESTRIN_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kestrin_host >&2
"$build/native/kestrin_host" "$@" < native/host/sample-titles.txt
