#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests, warnings being errors.
#
#   scripts/test.sh [--keep]
#
# The build starts from scratch in build/release, or in $KESTRIN_BUILD_DIR, which must then lie
# inside build/. With --keep the build directory is kept and reused, so only what changed is
# rebuilt (and it may lie anywhere). KESTRIN_BUILD_TYPE sets the configuration (RelWithDebInfo
# by default); KESTRIN_SIMD_KERNELS=OFF builds without the wide-vector text kernels and
# KESTRIN_BUILD_BENCH=OFF without the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-dir.sh
keep=0
case "${1:-}" in
  --keep) keep=1 ;;
  "") ;;
  *) echo "usage: $0 [--keep]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
build=${KESTRIN_BUILD_DIR:-build/release}
[ "$keep" = 1 ] || remove_build_dir "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KESTRIN_BUILD_TYPE:-RelWithDebInfo}" -DKESTRIN_WERROR=ON \
  -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_BENCH="${KESTRIN_BUILD_BENCH:-ON}" \
  -DKESTRIN_SIMD_KERNELS="${KESTRIN_SIMD_KERNELS:-ON}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
