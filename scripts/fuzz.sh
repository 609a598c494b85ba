#!/usr/bin/env bash
# Runs every fuzz target under libFuzzer (clang, with AddressSanitizer and UndefinedBehaviorSanitizer
# and the engine itself instrumented for coverage) for a while each. For people hunting bugs;
# the test suite runs the same targets over their seed corpora with a fixed number of inputs.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [NAME...]
#   SECONDS_PER_TARGET  default 60
#   NAME                fuzz targets by name (Image, Properties, Tmx ...); default every target
#   FUZZ_TIMEOUT        seconds one input may take before it counts as a hang (default 10)
#
# New inputs go to build-fuzz/corpus/<Name>/ (the seed corpus under tests/fuzz/corpus/ is read,
# never written); crashes, leaks, hangs and their inputs to build-fuzz/artifacts/<Name>/.
# The Form target draws: without a DISPLAY the targets run under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if [ $# -gt 0 ]; then shift; fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in tests/fuzz/*Fuzz.cpp; do
    stem=$(basename "$source" .cpp)
    names+=("${stem%Fuzz}")
  done
fi

scripts/install-deps.sh
build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSERA_LIBFUZZER=ON -DTESSERA_SANITIZE=ON >/dev/null
targets=()
for name in "${names[@]}"; do
  targets+=(--target "fuzz_$name")
done
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"

# As in scripts/test.sh: the leak checker leaves __tls_get_addr alone, and what Mesa, Xlib and
# the other system libraries keep for the life of the process is no finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export LIBGL_ALWAYS_SOFTWARE=1
display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
# Absolute paths, so that a target that changes its working folder still finds them.
root=$PWD
status=0
for name in "${names[@]}"; do
  corpus="$root/$build_dir/corpus/$name"
  artifacts="$root/$build_dir/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$name for ${seconds}s"
  if ! "${display[@]}" "$root/$build_dir/tests/fuzz_$name" -max_total_time="$seconds" \
    -timeout="${FUZZ_TIMEOUT:-10}" -artifact_prefix="$artifacts" -print_final_stats=1 \
    "$corpus" "$root/tests/fuzz/corpus/$name"; then
    echo "fuzz_$name found a failure; its input is in $artifacts" >&2
    status=1
  fi
done
exit $status
