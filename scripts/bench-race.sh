#!/usr/bin/env bash
# Builds and runs the race benchmark: race 1 at 1024 x 768 on a virtual X server with Mesa's
# software renderer, the Up arrow held. It reports frames per second, draw calls per frame and
# resident memory, then the memory the race holds above the floor: the same window and GL context
# only clearing frames, and above a second floor that also draws one triangle through one trivial
# shader (what starting the software renderer's shader compiler costs any program).
# Usage: scripts/bench-race.sh [seconds] (default 20).
# BENCH_CPUS (e.g. 2,3) pins both runs to those cores.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ]; then
  scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target bench_race_framerate >&2

export TESSERA_SOURCE_DIR="$PWD"
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
pin=()
if [ -n "${BENCH_CPUS:-}" ]; then
  pin=(taskset -c "$BENCH_CPUS")
fi
run() {
  xvfb-run -a -s "-screen 0 1280x1024x24" "${pin[@]}" build/bench/bench_race_framerate "$@"
}
# The figure a line "<name>: <n> MiB" gives.
figure() {
  sed -n "s/^$1: \\([0-9.]*\\) MiB\$/\\1/p"
}
resident() {
  figure "resident memory"
}

echo "floor (window and GL context, clearing frames):"
floor_out=$(run --floor 3)
echo "$floor_out" | sed 's/^/  /'
echo "floor with one shader (the same, drawing one triangle through one trivial program):"
shader_out=$(run --shader-floor 3)
echo "$shader_out" | sed 's/^/  /'
echo "race 1:"
race_out=$(run "$@")
echo "$race_out" | sed 's/^/  /'
floor=$(echo "$floor_out" | resident)
race=$(echo "$race_out" | resident)
shader=$(echo "$shader_out" | resident)
awk -v r="$race" -v f="$floor" -v s="$shader" \
  'BEGIN { printf "race above the floor: %.1f MiB\nrace above the floor with one shader: %.1f MiB\n", r - f, r - s }'
# The allocations alive in the heap: a steadier figure than resident pages, which move with where
# a frame's short-lived blocks land.
awk -v r="$(echo "$race_out" | figure "heap in use")" -v f="$(echo "$floor_out" | figure "heap in use")" \
  -v s="$(echo "$shader_out" | figure "heap in use")" \
  'BEGIN { if (r != "") printf "heap in use: %.2f MiB above the floor, %.2f above the floor with one shader\n", r - f, r - s }'
# Where the race's share lies: its own pages (heap, the libraries' buffers) or pages of mapped code.
for kind in anonymous file-backed; do
  awk -v k="$kind" -v r="$(echo "$race_out" | figure "$kind resident")" \
    -v f="$(echo "$floor_out" | figure "$kind resident")" -v s="$(echo "$shader_out" | figure "$kind resident")" \
    'BEGIN { if (r != "") printf "  of which %s: %.1f MiB above the floor, %.1f above the floor with one shader\n", k, r - f, r - s }'
done
