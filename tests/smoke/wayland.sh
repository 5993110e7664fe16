#!/usr/bin/env bash
# The real program natively on Wayland, under weston (its own compositor in the test's own
# runtime folder): which window system it opens, and the main paths driven by real keys.
#  * Headless weston: the default Wayland socket alone starts the game natively, without a
#    word from Qt; a window system asked for but absent, or none at all, is one line and exit
#    2; a dead compositor beside an X display falls back to X11.
#  * weston on its X11 back end inside Xvfb: keys sent there with XTEST reach the Wayland
#    client, so F1, F2, F4, F6, the menus, the about window, the password box, full screen and
#    a network match on 127.0.0.1 are played under Wayland and seen in the compositor's
#    screenshots.
set -euo pipefail
bin="$1"
command -v weston >/dev/null || { echo "${0##*/}: weston is not installed" >&2; exit 77; }
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
cd "$work"

# weston BACKEND SOCKET [OPTIONS...]: a compositor on $XDG_RUNTIME_DIR/SOCKET.
start_weston() {
  local backend="$1" socket="$2"
  shift 2
  weston --backend="$backend" --use-pixman --socket="$socket" --width=800 --height=480 \
    --idle-time=0 --debug "$@" >"$work/weston-$socket.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(cat "$work/weston-$socket.log")"
  sleep 0.5 # its shell and panel
}

# screenshot SOCKET NAME: the whole output, as the compositor shows it.
screenshot() {
  rm -f "$work"/wayland-screenshot-*.png
  WAYLAND_DISPLAY=$1 timeout 10 weston-screenshooter >/dev/null 2>&1 || fail "no screenshot"
  mv "$work"/wayland-screenshot-*.png "$work/$2.png"
}
differ() { # A B: how many pixels differ
  compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true
}

# --- Which window system, on a headless compositor ---------------------------------------
start_weston headless-backend.so wayland-0
screenshot wayland-0 empty
# No WAYLAND_DISPLAY and no DISPLAY: the default socket, natively.
start_game "$work/native.out" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  QUENDLE2_REPORT_FIRST_PAINT=1 "$bin" --lang en
native=$game
for _ in $(seq 100); do grep -q first-paint "$work/native.out" && break; sleep 0.1; done
grep -q first-paint "$work/native.out" || fail "nothing painted on Wayland: $(cat "$work/native.out")"
sleep 0.5
screenshot wayland-0 native
[ "$(differ empty native)" -gt 50000 ] || fail "the game's window is not on the compositor's screen"
grep -q "qt.qpa" "$work/native.out" && fail "Qt complained: $(cat "$work/native.out")"
kill "$native"
wait "$native" || fail "the game did not end on SIGTERM"

start_xvfb
# expect_refusal WHAT SAID ENV...: the program stops at once with one line and exit 2.
expect_refusal() {
  local what="$1" said="$2" rc=0
  shift 2
  # Bounded: a program that came up instead would otherwise outlive the test.
  timeout -s KILL 20 env SDL_AUDIODRIVER=dummy "$@" "$bin" >"$work/refused.out" 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "$what: exit $rc, said: $(cat "$work/refused.out")"
  [ "$(wc -l <"$work/refused.out")" = 1 ] || fail "$what: said more than one line: $(cat "$work/refused.out")"
  grep -q "^quendle2: .*$said" "$work/refused.out" || fail "$what: said: $(cat "$work/refused.out")"
}
expect_refusal "Wayland asked, only X11 there" "QT_QPA_PLATFORM=wayland" \
  env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/nowhere" QT_QPA_PLATFORM=wayland
expect_refusal "X11 asked, only Wayland there" "QT_QPA_PLATFORM=xcb" \
  env -u DISPLAY WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=xcb
expect_refusal "no display at all" "no display found" \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/nowhere"
# A compositor that has gone, beside a working X display: X11, without a word.
start_game "$work/fallback.out" env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-gone "$bin" --lang en
win=$(game_window) || fail "no fallback to X11: $(cat "$work/fallback.out")"
end_game "$win" || fail "the fallback game's exit code"
grep -q "qt.qpa\|Could not" "$work/fallback.out" && fail "the fallback complained: $(cat "$work/fallback.out")"

# --- Played under Wayland: weston inside Xvfb, keys through XTEST ------------------------
start_weston x11-backend.so wl-x11
play() { # out [args...]: the game on the nested compositor, natively
  local out="$1"
  shift
  start_game "$work/$out" env -u DISPLAY WAYLAND_DISPLAY=wl-x11 "$bin" --lang en "$@"
}
settle() { sleep "${1:-0.8}"; }
shot() { screenshot wl-x11 "$1"; }
# comes_and_goes BEFORE NAME MIN WHAT: a window just asked for shows (the screen differs from
# BEFORE in more than MIN pixels; a loaded machine may take a few seconds), and Escape takes
# it away again.
comes_and_goes() {
  local before="$1" name="$2" min="$3" what="$4"
  settle 1
  for _ in $(seq 10); do
    shot "$name"
    [ "$(differ "$before" "$name")" -gt "$min" ] && break
    settle 0.5
  done
  [ "$(differ "$before" "$name")" -gt "$min" ] || fail "$what did not come up"
  xdotool key Escape
  settle 0.6
  shot "after-$name"
  [ "$(differ "$before" "after-$name")" -lt "$(differ "$before" "$name")" ] ||
    fail "Escape left $what open"
}

play game.out
game1=$game
settle 2
# The keyboard goes where the pointer is (Xvfb has no window manager): into weston's window,
# where the game's window has the keyboard since it came.
xdotool mousemove 790 590 mousemove 700 400
settle 0.3
shot title
# The two-player match by its access key, then F1: after the countdown a rally moves the court.
xdotool key alt+m
settle 0.5
xdotool key F1
settle 4
shot rally1
settle 0.3
shot rally2
[ "$(differ title rally1)" -gt 1000 ] || fail "F1 started nothing"
[ "$(differ rally1 rally2)" -gt 0 ] || fail "the rally does not move"
# F2 starts the match again: its countdown shows.
xdotool key F2
settle 0.3
shot retried
[ "$(differ rally2 retried)" -gt 1000 ] || fail "F2 did nothing"
# F6: the help comes up over the game; Escape closes it.
shot before-help
xdotool key F6
comes_and_goes before-help help 50000 "the help"
# F4 to the title; the menus and the about window by their access keys.
xdotool key F4
settle 1
shot title2
xdotool key alt+h
settle 0.5
shot menu
[ "$(differ title2 menu)" -gt 500 ] || fail "Alt+H opened no menu"
xdotool key a
comes_and_goes title2 about 5000 "the about window"
# The password box: Tab gives it the keyboard, the digits show in it.
xdotool key Tab
settle 0.2
xdotool type 4649
settle 0.4
shot typed
[ "$(differ after-about typed)" -gt 30 ] || fail "the password box showed nothing typed"
# F11: full screen natively: the output around the centred contents turns black; Escape gives
# the window back.
xdotool key F11
settle 1
shot full
for at in 2+470 797+470 797+60 2+60; do
  [ "$(convert "$work/full.png" -crop "1x1+$at" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ] ||
    fail "full screen on Wayland: not black at $at"
done
xdotool key Escape
settle 1
shot after-full
[ "$(differ typed after-full)" -lt "$(differ typed full)" ] || fail "Escape did not leave full screen on Wayland"
kill "$game1"
wait "$game1" || fail "the game did not end on SIGTERM"

# A network match between two native programs on the compositor.
play host.out --host 0 --unlisted --router off
host=$game
port=$(host_port "$work/host.out")
[ -n "$port" ] || fail "the host did not say its port: $(cat "$work/host.out")"
play join.out --join "127.0.0.1:$port"
joiner=$game
for out in host join; do
  for _ in $(seq 100); do grep -q "playing" "$work/$out.out" && break; sleep 0.1; done
  grep -q "playing" "$work/$out.out" || fail "$out never began on Wayland: $(cat "$work/$out.out")"
done
kill "$joiner"
for _ in $(seq 30); do grep -q "the other player left" "$work/host.out" && break; sleep 0.1; done
grep -q "the other player left" "$work/host.out" || fail "the host missed the goodbye: $(cat "$work/host.out")"
kill "$host"
wait "$host" || fail "the host did not end on SIGTERM"
grep -q "qt.qpa" "$work/host.out" "$work/join.out" && fail "Qt complained: $(cat "$work/host.out" "$work/join.out")"
echo "wayland: native on the default socket, one line and exit 2 when nothing can be opened, X11 when the compositor is gone; F1, F2, F4, F6, the menus, the about window, the password box, full screen and a network match played under weston"
