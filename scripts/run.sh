#!/usr/bin/env bash
# Installs what KAVLA needs, builds the program and starts it on the bundled example (or on the
# project file given as the first argument). Without a display it says so and starts the
# program under a virtual X server, where it runs unseen until it is ended.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAVLA_BUILD_DIR:-build}
if [ ! -x "$build/app/KAVLA" ]; then
  echo "The first start builds KAVLA: about 12 minutes on a common four-core machine, longer on a busy one."
fi
bash scripts/install-deps.sh
# Only the program and what it needs (its libraries, its manual and icons): no tests,
# benchmarks or fuzz targets.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target KAVLA
project=${1:-examples/demo.lca}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting KAVLA under a virtual X server (xvfb-run); end it with Ctrl+C."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/app/KAVLA" "$project"
fi
exec "$build/app/KAVLA" "$project"
