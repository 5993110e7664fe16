#!/usr/bin/env bash
# The real program under Xvfb with real key events (XTEST): both players press their keys
# in one go (S with keypad 4) and both paddles move; releasing both stops both. Then the
# Right arrow, held, moves the white paddle as keypad 6 does.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
start_game "$work/out" "$bin"
win=$(game_window) || fail "no window"
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))

shot() { import -window "$win" "$work/$1.png"; }

focus "$win"
xdotool key alt+m                                            # two players
sleep 0.4
xdotool mousemove --window "$win" 304 $((menu + 156)) click 1 # slow speed: more time to look
xdotool mousemove --window "$win" 350 $((menu + 400))        # off the court
focus "$win"
xdotool key F1
sleep 0.1
shot start
xdotool keydown s KP_Left
sleep 0.3
shot held
xdotool keyup s KP_Left
sleep 0.1
shot released
sleep 0.4
shot later

for side in red white; do
  y=25
  [ "$side" = white ] && y=395
  a=$(paddle_x "$work/start.png" $y $side)
  b=$(paddle_x "$work/held.png" $y $side)
  c=$(paddle_x "$work/released.png" $y $side)
  d=$(paddle_x "$work/later.png" $y $side)
  [ -n "$a" ] && [ -n "$b" ] && [ -n "$c" ] && [ -n "$d" ] || fail "$side paddle not found"
  [ "$b" -lt "$a" ] || fail "$side paddle did not move left while held ($a -> $b)"
  [ "$d" -eq "$c" ] || fail "$side paddle kept moving after the release ($c -> $d)"
done
# A keyboard without a keypad: in a new rally, holding the Right arrow moves white right.
xdotool key F1
sleep 0.1
shot fresh
xdotool keydown Right
sleep 0.3
shot right
xdotool keyup Right
a=$(paddle_x "$work/fresh.png" 395 white)
b=$(paddle_x "$work/right.png" 395 white)
[ -n "$b" ] && [ "$b" -gt "$a" ] || fail "the Right arrow did not move white right ($a -> $b)"
end_game "$win" || fail "exit code $?"
echo "keys_together: both paddles moved together and stopped together; the Right arrow plays"
