#!/usr/bin/env bash
# Installs the dependencies, builds everything (benchmarks included, so they cannot rot),
# fuzzes the project file reader for a minute and the import readers for 20 s each, and runs
# every test; CTest's summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KAVLA_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

# The project file reader on arbitrary bytes for a minute, seeded with the golden files:
# libFuzzer from clang with the address and undefined-behaviour sanitizers. A crash, hang,
# leak or runaway memory fails the run; its input is left in the fuzz build folder.
fuzzbuild=${KAVLA_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$fuzzbuild" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKAVLA_BUILD_FUZZ=ON \
  -DKAVLA_BUILD_UI=OFF -DKAVLA_BUILD_TESTS=OFF -DKAVLA_BUILD_BENCH=OFF
cmake --build "$fuzzbuild" -j "$(nproc)" --target projectreader_fuzz
corpus=$(mktemp -d)
if ! "$fuzzbuild/fuzz/projectreader_fuzz" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzzbuild/" "$corpus" tests/data/project > "$corpus.log" 2>&1; then
  tail -n 60 "$corpus.log"
  exit 1
fi
tail -n 2 "$corpus.log"
rm -rf "$corpus" "$corpus.log"

# The import readers (tab-delimited sheet, ZEF-IA text, EcoSpold, ILCD, ETH-3) on arbitrary bytes,
# 20 s each, seeded with the sample files (libFuzzer reads a seed folder with its subfolders).
# zefiaworkbook_fuzz is built beside them; it joins this loop once the workbook parser runs apart
# from the program (a crafted .ods still asks it for gigabytes).
cmake --build "$fuzzbuild" -j "$(nproc)" --target tabsheet_fuzz zefiatext_fuzz zefiaworkbook_fuzz ecospold_fuzz \
  ilcd_fuzz eth3_fuzz
importseeds=$(mktemp -d)
find tests/data/exchange -maxdepth 1 -type f -exec cp {} "$importseeds" \;
for run in tabsheet_fuzz:"$importseeds" zefiatext_fuzz:"$importseeds" ecospold_fuzz:tests/data/exchange/ecospold \
    ilcd_fuzz:tests/data/exchange eth3_fuzz:tests/data/exchange/eth3; do
  target=${run%%:*}
  seeds=${run#*:}
  corpus=$(mktemp -d)
  if ! "$fuzzbuild/fuzz/$target" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$fuzzbuild/" "$corpus" "$seeds" > "$corpus.log" 2>&1; then
    tail -n 60 "$corpus.log"
    exit 1
  fi
  tail -n 2 "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
done
rm -rf "$importseeds"

ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
