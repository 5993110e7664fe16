#!/usr/bin/env bash
# The real program under a window manager (openbox, on an X server of the test's own at
# 1920 × 1080): the help (F6) is a dialog of the game window (transient for it, so the desktop
# places it over it), and the about window, which has no owner, stands over it too; full
# screen left with F11, or with Escape, puts the window back where it stood, its title bar on
# the screen. A game against the computer pauses while the player looks away (the help,
# another window) until F3. The zoom menu offers only the scales that fit the screen.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps.sh --tests)"
start_xvfb 1920x1080
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start: $(cat "$work/openbox.log")"

start_game "$work/out" "$bin" --lang en
win=$(game_window) || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5

# What the window manager was asked: the dialog's WM_TRANSIENT_FOR.
transient_for() { # window
  xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}
hex() { printf '0x%x' "$1"; }
# Gives a window the keyboard, as a click on it would; `dismiss` closes one with Escape.
activate() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.3
}
dismiss() {
  activate "$1"
  xdotool key Escape
  sleep 0.3
}
xdotool key F6
help=$(window_titled "Quendle 2 Help") || fail "no help window"
[ "$(transient_for "$help")" = "$(hex "$win")" ] || fail "the help is not the game window's: $(xprop -id "$help" WM_TRANSIENT_FOR)"
dismiss "$help"
activate "$win"
xdotool key alt+h
sleep 0.3
xdotool key a
about=$(window_titled "About Quendle 2") || fail "no about window"
# The about window has no owner (the game window stays usable beside it) and stands over the
# game window, not in a corner of the screen.
[ -z "$(transient_for "$about")" ] || fail "the about window has an owner"
centre() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x + w / 2, y + h / 2, x, y, w, h}'; }
read -r ax ay _ < <(centre "$about")
read -r _ _ gx gy gw gh < <(centre "$win")
[ "$ax" -gt "$gx" ] && [ "$ax" -lt $((gx + gw)) ] && [ "$ay" -gt "$gy" ] && [ "$ay" -lt $((gy + gh)) ] ||
  fail "the about window stands at $ax,$ay, outside the game window ($gx,$gy ${gw}x$gh)"
dismiss "$about"

# Where the client area stands (x y) and how high the frame's top is.
place() { xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
top_extent() { xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= [0-9]*, [0-9]*, \([0-9]*\), [0-9]*/\1/p'; }
read -r x0 y0 < <(place)
for leave in F11 Escape; do
  activate "$win"
  xdotool key F11
  for _ in $(seq 30); do [ "$(place)" = "0 0" ] && break; sleep 0.1; done
  [ "$(place)" = "0 0" ] || fail "F11 did not fill the screen: $(place)"
  xdotool key "$leave"
  sleep 1
  read -r x y < <(place)
  dx=$((x - x0)) dy=$((y - y0))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "after F11 and $leave the window stands at $x,$y, not $x0,$y0"
  top=$(top_extent)
  [ -n "$top" ] && [ "$top" -gt 0 ] || fail "no frame after F11 and $leave"
  [ "$y" -ge "$top" ] || fail "after F11 and $leave the title bar is off the screen (client at y $y, frame $top high)"
done
# A game against the computer pauses while the player looks away (the help, another window)
# and stays paused until F3; courts 0.6 s apart show whether the ball moves.
court_shot() { # name
  import -window "$win" -crop 500x600+20+150 +repage "$work/$1.png"
}
moving() { # what
  court_shot a
  sleep 0.6
  court_shot b
  [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" != 0 ]
}
activate "$win"
xdotool key alt+c
sleep 0.5
# The slow ball (the panel's speed switch): a rally lasts over a second even where nobody moves,
# however long a loaded machine takes to open the help.
wh=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
xdotool mousemove --window "$win" $((304 * 2)) $((wh - 850 + 156 * 2)) click 1
xdotool mousemove --window "$win" 10 10
sleep 0.3
xdotool key F1 F6
help=$(window_titled "Quendle 2 Help") || fail "no help window in the game"
sleep 0.3
moving && fail "the game went on while the help was open"
dismiss "$help"
activate "$win"
moving && fail "the game went on by itself when the help closed"
xdotool key F3
moving || fail "F3 did not resume the game"
xdotool key F1 alt+h
sleep 0.2
xdotool key a
about=$(window_titled "About Quendle 2") || fail "no about window in the game"
sleep 0.3
moving && fail "the game went on while another window had the keyboard"
dismiss "$about"
# Settings > Zoom offers only the scales whose window fits this screen (1920 × 1080: up to
# 2×); the last one the keyboard reaches is 2×, and it is kept for the next start.
activate "$win"
xdotool key alt+t
sleep 0.3
xdotool key z
sleep 0.3
xdotool key Up Return
sleep 0.5
grep -qx "scale=2" "$XDG_CONFIG_HOME/quendle2/quendle2.conf" ||
  fail "the zoom chosen is not the largest that fits: $(grep scale "$XDG_CONFIG_HOME/quendle2/quendle2.conf")"
end_game "$win"
echo "window manager: the help is the game window's dialog and the about window stands over it; full screen left with F11 or Escape puts the window back at $x0,$y0 (now $x,$y), frame and all; a game against the computer paused for the help and another window"
