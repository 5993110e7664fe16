#!/usr/bin/env bash
# The real program under Xvfb: a key held when something else takes the keyboard is let go.
# Two players, paused: hold Right, open a menu with the mouse (or the help window with F6),
# release Right there, close it, give the focus back, resume: the white paddle stays put.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
start_game "$work/out" "$bin" --lang en
win=$(game_window) || fail "no window"
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
shot() { import -window "$win" "$work/$1.png"; }

focus "$win"
xdotool key alt+m                                             # two players
sleep 0.4
xdotool mousemove --window "$win" 304 $((menu + 156)) click 1 # slow: the rally lasts
xdotool mousemove --window "$win" 350 $((menu + 400))         # off the court

open_menu() { xdotool mousemove --window "$win" 30 $((menu - 10)) click 1; sleep 0.3; }
close_menu() { xdotool key Escape; sleep 0.2; }
open_help() {
  xdotool key F6
  help=$(window_titled "Quendle 2 Help") || fail "no help window"
  focus "$help" # as a desktop gives a new window the keyboard
}
close_help() { xdotool key Escape; sleep 0.2; }

for what in menu help; do
  focus "$win"
  xdotool key F1 # a fresh rally
  sleep 0.2
  xdotool key F3 # paused
  sleep 0.1
  xdotool keydown Right
  sleep 0.1
  "open_$what"
  xdotool keyup Right
  "close_$what"
  focus "$win"
  shot "$what-paused"
  xdotool key F3 # go on
  sleep 0.4
  shot "$what-after"
  a=$(paddle_x "$work/$what-paused.png" 395 white)
  b=$(paddle_x "$work/$what-after.png" 395 white)
  [ -n "$a" ] && [ -n "$b" ] || fail "$what: white paddle not found"
  cmp -s "$work/$what-paused.png" "$work/$what-after.png" && fail "$what: the rally did not go on"
  [ "$a" -eq "$b" ] || fail "$what: Right stayed held after its release in the $what ($a -> $b)"
done
end_game "$win" || fail "exit code $?"
echo "held_keys: a key released in a menu or the help window is let go"
