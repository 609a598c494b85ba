#!/usr/bin/env bash
# Builds and runs the race frame-rate benchmark: race 1 at 1024 x 768 on a virtual X server with
# Mesa's software renderer, the Up arrow held. Usage: scripts/bench-race.sh [seconds] (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ]; then
  scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target bench_race_framerate >&2

export TESSERA_SOURCE_DIR="$PWD"
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_race_framerate "$@"
