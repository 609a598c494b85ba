#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under a virtual X server.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UndefinedBehaviorSanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(scripts/build.sh "$@" | tail -n 1)

# Headless everything: Mesa's software renderer, OpenAL Soft without a sound card.
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
# The leak checker does not track the blocks __tls_get_addr hands out: for a block the C library
# allocated it takes a start and size from the bytes before the block, now and then scans the
# garbage range they make and crashes ("Tracer caught signal 11"). Such blocks stay reachable
# through the thread's vector of them, which the checker finds with the thread's static TLS.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Mesa and Xlib keep a few allocations for the life of the process.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300
