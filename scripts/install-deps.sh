#!/usr/bin/env bash
# Installs every Debian package the engine, the game, the tests and the tools need.
# Idempotent: packages already present are left alone and apt is not touched at all.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config lld
  # engine dependencies
  libbullet-dev liblua5.2-dev libglew-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev
  libtinyxml-dev libopenal-dev libx11-dev libgl-dev libxrandr-dev
  # asset generators
  libfreetype-dev fonts-dejavu-core
  # tests and benchmarks
  xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick libgtest-dev libgmock-dev libbenchmark-dev
  # DOM JSON parsers, the peers of the Properties parse benchmark (header-only)
  rapidjson-dev nlohmann-json3-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
