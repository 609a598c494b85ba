#!/usr/bin/env bash
# Plays the game through its window as a player does, with synthetic X input, and tells the
# screens apart by the colours of their pixels:
#   menu -> race 1 lost -> race 1 again, won -> races 2, 3 and 4 won -> "YOU WON THIS GAME."
#   -> menu -> Escape, ending with status 0.
# The races are the sprint in sprint/ (every race the same short map) in a resource folder of
# their own; the game finds it as the folder it is started in, like its game.config.
# Winning takes exactly four won races after the loss: a lost race that moved on would end the
# game one race early. The waits poll screenshots, so a slow build (the sanitizers) only takes
# longer. Pictures of every step are left in the folder given as the third argument.
# Usage: skidder_flow.sh <skidder binary> <repository root> [<picture folder>]
set -u
game=$1
root=$2
mkdir -p "${3:-.}"
pictures=$(cd "${3:-.}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT

if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: no DISPLAY: the end-to-end test needs the suite's X server" >&2
  exit 1
fi

# The resource folder: the game's own models, shaders, materials, font and songs; the sprint as
# every race, with deep finish gates; a small window, quick to draw.
mkdir -p "$work/res"
for name in models shaders Font.qmf Materials.material StaticObjects.scene MenuSong.ogg LevelSong.ogg; do
  ln -s "$root/res/$name" "$work/res/$name"
done
ln -s "$root/tests/e2e/sprint/Collisions.physics" "$work/res/Collisions.physics"
for n in 1 2 3 4; do
  mkdir "$work/res/L$n"
  ln -s "$root/tests/e2e/sprint/Sprint.scene" "$work/res/L$n/L$n.scene"
  ln -s "$root/tests/e2e/sprint/SprintMap.tmx" "$work/res/L$n/L${n}Map.tmx"
done
printf 'window\n{\n    title = skidder end to end\n    width = 640\n    height = 480\n}\n' >"$work/game.config"
cd "$work" || exit 1

started=$(date +%s)
fail() {
  echo "FAIL: $* (after $(($(date +%s) - started)) s; the last picture is $pictures/last.png)" >&2
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$pictures/last.png"
  if [ -s "$work/stderr.txt" ]; then
    echo "The game's last words:" >&2
    tail -n 20 "$work/stderr.txt" >&2
  fi
  exit 1
}

"$game" 2>"$work/stderr.txt" & pid=$!

# The first windows of class "tessera" are never shown (they only find the GL pixel format).
window=""
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --class tessera 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before opening its window"
  sleep 0.1
done
[ -n "$window" ] || fail "no game window appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"

# Sends a key event (key, keydown or keyup) to the window, again if xdotool reports a failure.
send() {
  for _ in 1 2 3 4 5; do
    xdotool "$1" --window "$window" "$2" 2>/dev/null && return 0
    sleep 0.2
  done
  fail "xdotool could not send $1 $2"
}

# Each wait below gives up after this many seconds.
patience=180

# The window's picture, in shot.png.
shoot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/shot.png" 2>/dev/null
}

# The filter that turns the band of rows [top, bottom) (in hundredths of the height, columns
# [left, right) in hundredths of the width) of the picture white where it is within a few percent
# of the colour (the largest channel difference), black elsewhere.
band() {
  local colour=$1 top=$2 bottom=$3 left=${4:-0} right=${5:-100}
  local x=$((WIDTH * left / 100)) y=$((HEIGHT * top / 100))
  local w=$((WIDTH * (right - left) / 100)) h=$((HEIGHT * (bottom - top) / 100))
  echo "( -clone 0 -crop ${w}x${h}+$x+$y +repage ( +clone -fill $colour -colorize 100 ) -compose difference" \
    "-composite -separate -evaluate-sequence max -threshold 8% -negate )"
}
# One run of ImageMagick counts the pixels of every band.
bands="$(band '#000000' 0 10 50 100) $(band '#800080' 60 72) $(band '#FF00FF' 53 62) $(band '#FF00FF' 36 50)"
bands="$bands $(band '#00FFFF' 36 50) $(band '#FF0000' 36 50)"

# What the window shows: race (the sky at the top right, not black), menu (the purple "USE ARROW
# KEYS"), game-won (magenta "YOU WON THIS GAME." and "PRESS ANY KEY"), race-won (cyan "YOU WON
# THIS RACE."), lost (red "FAIL: YOU LOSE."), else unknown.
screen() {
  shoot || { echo unknown; return; }
  local black purple pressAnyKey magenta cyan red
  # shellcheck disable=SC2086
  read -r black purple pressAnyKey magenta cyan red < <(convert "$work/shot.png" -alpha off $bands -delete 0 \
    -format '%[fx:round(mean*w*h)] ' info: 2>/dev/null; echo)
  if [ "${black:-99999}" -lt 100 ]; then
    echo race
  elif [ "${purple:-0}" -gt 200 ]; then
    echo menu
  elif [ "${pressAnyKey:-0}" -gt 100 ] && [ "${magenta:-0}" -gt 500 ]; then
    echo game-won
  elif [ "${cyan:-0}" -gt 500 ]; then
    echo race-won
  elif [ "${red:-0}" -gt 300 ]; then
    echo lost
  else
    echo unknown
  fi
}

# Waits until the window shows the screen; keeps its picture under the name.
seen=""
wait_for() {
  local want=$1 name=$2 until=$((SECONDS + patience))
  while [ $SECONDS -lt $until ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended while $want was awaited"
    seen=$(screen)
    if [ "$seen" = "$want" ]; then
      cp "$work/shot.png" "$pictures/$name.png"
      echo "$(($(date +%s) - started)) s: $want ($name.png)"
      return 0
    fi
    sleep 0.1
  done
  fail "the window shows $seen, not $want"
}

# Screens forget keys pressed in their first half second. The screen has shown for at least as
# long in game time as since it was seen, so a key pressed more than half a second after that
# counts, however slowly the game runs.
settle() {
  sleep 0.6
}

# Taps Space on the screen just seen and waits until it gives way to the one named.
tap_until_left() {
  local from=$1 want=$2
  settle
  send key space
  local until=$((SECONDS + patience))
  while [ $SECONDS -lt $until ]; do
    seen=$(screen)
    [ "$seen" != "$from" ] && [ "$seen" != unknown ] && break
    sleep 0.1
  done
  [ "$seen" = "$want" ] || fail "after $from the window shows $seen, not $want"
}

# Leaves the screen just seen by pressing the key that drives the next race. The key stays held
# into the race, from before its countdown ends however slowly the screens are polled (the game
# keeps keys held across a change of screen).
leave_with() {
  local key=$1 from=$2
  settle
  send keyup "$key"
  send keydown "$key"
  local until=$((SECONDS + patience))
  while [ $SECONDS -lt $until ]; do
    seen=$(screen)
    [ "$seen" != "$from" ] && return 0
    sleep 0.1
  done
  fail "the window still shows $from"
}

# A race, driven by the held key (the third argument), until its outcome shows; the first
# picture of the race itself is kept too.
play() {
  local outcome=$1 name=$2 key=$3 racing="" until=$((SECONDS + patience)) again=""
  # The screen the last wait saw, in shot.png, comes first.
  while [ $SECONDS -lt $until ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended during $name"
    case $seen in
    race)
      if [ -z "$racing" ]; then
        racing=$SECONDS
        cp "$work/shot.png" "$pictures/$name.png"
        echo "$(($(date +%s) - started)) s: $name ($name.png)"
      elif [ -z "$again" ] && [ $((SECONDS - racing)) -gt 40 ]; then
        # A race takes seconds: a key press lost on the way (the X server under load) is sent
        # again, once.
        again=yes
        echo "$(($(date +%s) - started)) s: $name still running: $key again"
        send keydown "$key"
      fi
      ;;
    "$outcome")
      cp "$work/shot.png" "$pictures/$name-$outcome.png"
      echo "$(($(date +%s) - started)) s: $name ended: $outcome ($name-$outcome.png)"
      return 0
      ;;
    unknown) ;;
    *) fail "$name ended: $seen, not $outcome" ;;
    esac
    sleep 0.1
    seen=$(screen)
  done
  fail "$name did not end"
}

wait_for menu menu
# Driving ahead to the far gate, the computer-driven cars are through theirs first.
leave_with Up menu
play lost race1 Up
# Reversing into the gate behind the grid wins before the computer-driven cars get to theirs.
send keyup Up
leave_with Down lost
play race-won race1-again Down
for n in 2 3 4; do
  leave_with Down race-won
  play race-won "race$n" Down
done
# Letting go of the key leaves the fourth race's won screen.
settle
send keyup Down
wait_for game-won game-won
tap_until_left game-won menu
wait_for menu menu-again

# Escape ends the game as it goes down, so the window may be gone before the key comes up, and
# xdotool then reports a failure though the key was delivered: only a game still running with
# its window needs the key again.
for _ in 1 2 3 4 5; do
  xdotool key --window "$window" Escape 2>/dev/null && break
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || break
  xdotool getwindowname "$window" >/dev/null 2>&1 || break
done
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end on Escape"
wait "$pid"
status=$?
pid=""
if [ "$status" -ne 0 ]; then
  cat "$work/stderr.txt" >&2
  fail "the game ended with status $status, not 0"
fi
grep -q "device not closed" "$work/stderr.txt" && fail "the game left its sound device open"
echo "skidder went from the menu through a lost race and four won ones to the game's end and back," \
  "and ended with status 0 on Escape, in $(($(date +%s) - started)) s"
