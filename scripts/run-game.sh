#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(scripts/build.sh --release --target skidder | tail -n 1)
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY set: running the game on a virtual X server." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/game/skidder" "$@"
fi
exec "$build_dir/game/skidder" "$@"
