#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize] [--release] [--clang] [--target NAME]
# --clang builds with clang instead of GCC, in a folder of its own (build-clang, build-asan-clang ...).
# Prints the build folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
build_type=RelWithDebInfo
extra=()
targets=()
clang=
while [ $# -gt 0 ]; do
  arg=$1; shift
  case "$arg" in
    --target) targets+=(--target "$1"); shift ;;
    --sanitize) build_dir=build-asan; extra+=(-DTESSERA_SANITIZE=ON) ;;
    --release) build_dir=build-release; build_type=Release ;;
    --clang) clang=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

if [ -n "$clang" ]; then
  build_dir=$build_dir-clang
  export CC=clang CXX=clang++
fi

scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${extra[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}" >&2
echo "$build_dir"
