#!/usr/bin/env bash
# Builds everything with clang, under AddressSanitizer and UndefinedBehaviorSanitizer and with
# the libFuzzer targets of fuzz/, runs all tests, then runs each fuzz target for a while.
#
#   scripts/fuzz.sh [--keep] [SECONDS]
#
# SECONDS (30 by default) is how long each target runs. The build starts from scratch in
# build/fuzz unless --keep is given, which reuses it and the corpora it has grown. The targets
# start from the titles of bench/data (PatternFuzz from the patterns and titles of
# fuzz/patterns); what they find new goes to build/fuzz/corpus/<target>, and an input that fails
# to build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-dir.sh
keep=0
if [ "${1:-}" = --keep ]; then
  keep=1
  shift
fi
seconds=${1:-30}
if [[ ! $seconds =~ ^[0-9]+$ ]] || [ $# -gt 1 ]; then
  echo "usage: $0 [--keep] [SECONDS]" >&2
  exit 2
fi
bash scripts/install-deps.sh
build=build/fuzz
[ "$keep" = 1 ] || remove_build_dir "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR=ON \
  -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_BENCH=ON -DKESTRIN_BUILD_FUZZ=ON -DKESTRIN_SANITIZE=address,undefined
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The seeds: each title of bench/data on its own, and each group's titles as one JSON array
# (with a null) for the batch target; a pattern and a title for the pattern target.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/titles" "$seeds/batches" "$build/crashes"
cp -r fuzz/patterns "$seeds/patterns"
n=0
for file in bench/data/*.txt; do
  while IFS= read -r title || [ -n "$title" ]; do
    printf '%s' "$title" > "$seeds/titles/$n"
    n=$((n + 1))
  done < "$file"
  { printf '['; sed 's/\\/\\\\/g; s/"/\\"/g' "$file" | awk '{ printf "\"%s\",", $0 }'; printf 'null]'; } \
    > "$seeds/batches/$(basename "$file" .txt)"
done

# Each target: [seed folder] [longest input in bytes].
declare -A seed=([ParseFuzz]=titles [ParseBatchFuzz]=batches [ExhaustiveFuzz]=titles [TextKernelsFuzz]=titles
  [PatternFuzz]=patterns)
# Long enough for titles past the length from which patterns run metered, and past the cap; for
# patterns past the deepest nesting and the longest text that a custom pattern may have (250
# groups, 40,960 units), with a title after them.
declare -A longest=([ParseFuzz]=6000 [ParseBatchFuzz]=6000 [ExhaustiveFuzz]=6000 [TextKernelsFuzz]=4096
  [PatternFuzz]=42000)
summary=()
for target in ParseFuzz ParseBatchFuzz ExhaustiveFuzz TextKernelsFuzz PatternFuzz; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for $seconds s"
  log=$build/$target.log
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len="${longest[$target]}" -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" "$corpus" "$seeds/${seed[$target]}" \
      > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target failed; the input is in $build/crashes/" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{ print $2 }')
  summary+=("$target: $runs executions in $seconds s")
done
printf '%s\n' "${summary[@]}"
