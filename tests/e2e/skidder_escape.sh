#!/usr/bin/env bash
# Starts the game from a folder that holds res/, checks that its window shows the main menu
# (black, with the magenta title), presses Escape and expects the game to end with status 0,
# having closed its sound device (OpenAL reports a device left open on its way out).
# The first windows of class "tessera" are never shown (they only find the GL pixel format),
# so the search takes visible windows only.
# Usage: skidder_escape.sh <skidder binary> <repository root>
set -u
game=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT
ln -s "$root/res" "$work/res"
cd "$work"

if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: no DISPLAY: the end-to-end test needs the suite's X server" >&2
  exit 1
fi

"$game" 2>"$work/stderr.txt" & pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --class tessera 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended before opening its window" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no game window appeared" >&2; exit 1; }

# A point left of and above every text of the menu, in screen coordinates.
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 20))
cy=$((Y + HEIGHT / 20))
colour=""
for _ in $(seq 1 50); do
  colour=$(import -window root -crop "1x1+$cx+$cy" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1)
  [ "$colour" = "#000000" ] && break
  sleep 0.1
done
if [ "$colour" != "#000000" ]; then
  echo "FAIL: the window shows $colour, not the menu's black" >&2
  exit 1
fi

# The title "SKIDDER" in magenta: a row through the middle of its line (top at a quarter of the
# height, a sixth of the width high).
ty=$((Y + HEIGHT / 4 + WIDTH / 12))
title=""
for _ in $(seq 1 50); do
  if import -window root -crop "${WIDTH}x1+$X+$ty" -depth 8 txt:- 2>/dev/null | grep -qi '#FF00FF'; then
    title=yes
    break
  fi
  sleep 0.1
done
if [ -z "$title" ]; then
  echo "FAIL: the menu shows no magenta title" >&2
  exit 1
fi

xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the game did not end on Escape" >&2
  exit 1
fi
wait "$pid"
status=$?
pid=""
if [ "$status" -ne 0 ]; then
  echo "FAIL: the game ended with status $status, not 0" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
if grep -q "device not closed" "$work/stderr.txt"; then
  echo "FAIL: the game left its sound device open:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
echo "skidder showed its menu and ended with status 0 on Escape, its sound device closed"
