#!/usr/bin/env bash
# The window on screens of three sizes opens at the largest whole scale that fits (1024x768:
# 1, 1920x1080: 2, 3840x2160: 4) and fits; --scale still chooses. Full screen (F11) fills the
# screen at that scale, the window's contents centred on black with every game pixel a whole
# block of screen pixels; the pointer moves the paddle to the court point it is over; Escape
# gives the window back at its size.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"

opens_at() { # screen scale [args...]
  local screen=$1 scale=$2
  shift 2
  start_xvfb "$screen"
  start_game "$work/out" "$bin" --lang en "$@"
  win=$(game_window) || fail "$screen: no window"
  local w h sh=${screen#*x}
  w=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
  h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
  [ "$w" -eq $((419 * scale)) ] || fail "$screen $*: window $w wide, expected scale $scale"
  [ "$h" -le "$sh" ] || fail "$screen $*: window $h high on a screen $sh high"
  echo "  $screen $*: ${w}x$h (scale $scale)"
}

opens_at 1024x768 1
end_game "$win"
opens_at 1920x1080 2
end_game "$win"
opens_at 1920x1080 1 --scale 1
end_game "$win"
opens_at 3840x2160 4
# The window's client area, below its menu bar, at scale 4.
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 4 * 425))
focus "$win"
import -window "$win" "$work/window.png"
xdotool key F11
for _ in $(seq 50); do
  [ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')" = 3840 ] && break
  sleep 0.1
done
[ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')x$(xwininfo -id "$win" | awk '/Height:/ {print $2}')" = 3840x2160 ] ||
  fail "F11 did not fill the screen: $(xwininfo -id "$win" | grep -E 'Width|Height')"
sleep 0.5
import -window root "$work/full.png"
# The client (419x425 game pixels) centred between the menu bar and the screen's bottom, on
# whole game pixels.
left=$((4 * ((3840 / 4 - 419) / 2)))
top=$((menu + 4 * (((2160 - menu) / 4 - 425) / 2)))
# Black on both sides of it, from below the menu bar to the bottom.
for x in 0 $((left - 8)) $((left + 4 * 419 + 4)) 3839; do
  colours=$(convert "$work/full.png" -crop "4x$((2160 - menu))+$x+$menu" +repage -unique-colors txt:- | tail -n +2 | wc -l)
  black=$(convert "$work/full.png" -crop "4x$((2160 - menu))+$x+$menu" +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
  [ "$colours" = 1 ] && [ "$black" = 0 ] || fail "full screen: column $x is not black"
done
# The title's logo (game pixels 40..400 x 20..130): the same pixels as in the window, each
# game pixel a 4x4 block.
logo="1440x440"
convert "$work/window.png" -crop "$logo+160+$((menu + 80))" +repage "$work/logo-window.png"
convert "$work/full.png" -crop "$logo+$((left + 160))+$((top + 80))" +repage "$work/logo-full.png"
diff=$(compare -metric AE "$work/logo-window.png" "$work/logo-full.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "full screen: the logo differs from the window's in $diff pixels"
convert "$work/logo-full.png" -sample 25% -sample 400% "$work/logo-blocks.png"
diff=$(compare -metric AE "$work/logo-full.png" "$work/logo-blocks.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "full screen: $diff screen pixels are not whole 4x4 game pixels"
# Two players (the court follows the pointer for white), slow; the pointer over court x 100.
xdotool key alt+m
sleep 0.4
xdotool mousemove $((left + 4 * 304)) $((top + 4 * 156)) click 1
sleep 0.3
xdotool mousemove $((left + 4 * 100)) $((top + 4 * 300))
sleep 0.5
import -window root "$work/court.png"
# The white paddle's first lit pixel in court row 395, in game pixels (its edge is one pixel
# in from its left: at x 101, as in a window at scale 1).
px=$(convert "$work/court.png" -crop "$((4 * 280))x1+$left+$((top + 4 * 395))" +repage -sample "280x1!" txt:- |
  tr '(),:' '    ' | awk 'NR > 1 && $3 > 170 && $4 > 170 && $5 > 170 && x == "" { x = $1 } END { print x }')
[ "$px" = 101 ] || fail "full screen: the pointer over court x 100 put the paddle at ${px:-nowhere}"
xdotool key Escape
for _ in $(seq 50); do
  [ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')" = 1676 ] && break
  sleep 0.1
done
[ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')" = 1676 ] || fail "Escape did not leave full screen"
end_game "$win"
[ ! -s "$work/out" ] || fail "the program said: $(cat "$work/out")"
echo "screens: the largest whole scale that fits; full screen centred on black, pixels whole, the pointer in court coordinates; Escape leaves it"
