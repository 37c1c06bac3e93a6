#!/usr/bin/env bash
# Installs the dependencies, builds everything (benchmarks included, so they cannot rot),
# fuzzes every reader of outside data for half a minute or a minute and runs every test;
# CTest's summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KAVLA_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

# Every reader of outside data on arbitrary bytes (fuzz/*_fuzz.cpp): libFuzzer from clang with
# the address and undefined-behaviour sanitizers, half a minute to a minute each (scripts/fuzz.sh;
# KAVLA_FUZZ_SECONDS sets one time for all), as many at once as there are processors. A crash,
# hang, leak, runaway memory or a broken property fails the run; its input is left in the fuzz
# build folder.
fuzzbuild=${KAVLA_FUZZ_BUILD_DIR:-build-fuzz}
export KAVLA_FUZZ_BUILD_DIR=$fuzzbuild
fuzztargets=()
for source in fuzz/*_fuzz.cpp; do
  source=${source#fuzz/}
  fuzztargets+=("${source%_fuzz.cpp}")
done
cmake -S . -B "$fuzzbuild" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKAVLA_BUILD_FUZZ=ON \
  -DKAVLA_BUILD_UI=OFF -DKAVLA_BUILD_TESTS=OFF -DKAVLA_BUILD_BENCH=OFF
cmake --build "$fuzzbuild" -j "$(nproc)" --target "${fuzztargets[@]/%/_fuzz}"
printf '%s\n' "${fuzztargets[@]}" | xargs -P "$(nproc)" -I{} bash scripts/fuzz.sh {}

ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
