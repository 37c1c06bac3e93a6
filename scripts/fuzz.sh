#!/usr/bin/env bash
# Runs one fuzz target of the fuzz build for a while: fuzz.sh <name> [seconds]. The target is
# fuzz/<name>_fuzz.cpp, seeded with the test files of its kind where there are any. A crash,
# hang, leak, runaway memory or a broken property fails it; the input that did it is left in
# the fuzz build folder as <name>-crash-... (or -timeout-, -leak-, -oom-).
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
# A minute for the project file, half a minute for every other reader: all of them together
# stay within the CI's time on two processors.
default=30
[ "$name" = projectreader ] && default=60
seconds=${2:-${KAVLA_FUZZ_SECONDS:-$default}}
fuzzbuild=${KAVLA_FUZZ_BUILD_DIR:-build-fuzz}
seeds=()   # folders of test files; libFuzzer reads them, and writes new inputs to the first folder only
options=()   # a reader whose cost shows only in large inputs gets room to grow them
case "$name" in
  projectreader | textfile) seeds=(tests/data/project) ;;
  tabsheet | zefiatext) seeds=(tests/data/exchange) ;;
  # the team's own files in each shape that published data sets come in: single EcoSpold data
  # sets and a file of several; ILCD process, flow, flow property and unit group data sets
  ecospold) seeds=(tests/data/exchange/ecospold) ;;
  ecospoldlist) seeds=(fuzz/seeds/ecospoldlist) ;;
  # a meta-information file with every kind of field, list and entry, of the items the target has,
  # and one of nested lists; inputs up to 256 KB, where lists bounded one by one cost 3 GB
  metainfofile) seeds=(fuzz/seeds/metainfofile); options=(-max_len=262144) ;;
  # a settings file with a key standing twice, in two sections of one name
  settingsstore) seeds=(fuzz/seeds/settingsstore) ;;
  ilcddataset) seeds=(tests/data/editors) ;;
  ilcd) seeds=(tests/data/exchange/ilcdshapes tests/data/exchange/elcd) ;;
  ilcdlists) seeds=(tests/data/exchange/elcd) ;;
  eth3) seeds=(tests/data/exchange/eth3) ;;
  workbook | zefiaworkbook) seeds=(tests/data) ;;
esac
corpus=$(mktemp -d)
log="$corpus.log"
if ! "$fuzzbuild/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 "${options[@]}" \
    -artifact_prefix="$fuzzbuild/$name-" "$corpus" "${seeds[@]}" > "$log" 2>&1; then
  echo "fuzz target $name failed:"
  tail -n 60 "$log"
  rm -rf "$corpus" "$log"
  exit 1
fi
echo "$name: $(tail -n 1 "$log")"
rm -rf "$corpus" "$log"
