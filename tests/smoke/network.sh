#!/usr/bin/env bash
# Two real programs play one match over UDP on 127.0.0.1, each on an X server of its own (two
# machines), through a relay that delays every datagram and loses some. The host holds Right
# and the joiner holds Left: on both screens white moves right and red moves left. After F3
# both courts are the same to the pixel. Killing the joiner makes the host say the other
# player left, within 6 s, go back to its title and wait again on its port; the host's
# recording of the match replays exact. Escape gives up that wait; then both start a match
# from the dialog, with its access keys (the joiner asks for lockstep), and SIGTERM on the
# joiner ends it for both (a goodbye, its recording closed exact), after which the dialog's
# host waits again too. The first match rolls back (the default), the second is played in
# lockstep. Before all that, a stranger who sends a copy of a real greeting from another
# address gets back no more bytes than it sent and takes nothing; during the match, a third
# player is told at once that the host is in a match.
set -euo pipefail
bin="$1"
proxy="$2"
probe="$3"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"

start_two_displays

# The host on any free port, recording; the relay in front of it; the joiner through it.
DISPLAY=$host_display start_game "$work/host.out" "$bin" --lang en --host 0 --unlisted --router off --record "$work/host.q2r"
host=$game
port=$(host_port "$work/host.out")
[ -n "$port" ] || fail "the host did not say its port: $(cat "$work/host.out")"
# A real greeting, caught on its way to a port of the probe's, sent again from elsewhere.
"$probe" replay "$port" 20 >"$work/probe.out" &
probe_pid=$!
pids+=($probe_pid)
fake=$(printed_port "$work/probe.out")
[ -n "$fake" ] || fail "the probe did not start"
DISPLAY=$join_display start_game "$work/fake.out" "$bin" --lang en --join "127.0.0.1:$fake"
wait "$probe_pid" || fail "the probe caught no greeting: $(cat "$work/fake.out")"
kill -- "-$game" 2>/dev/null || true
read -r sent got < <(sed -n 's/^sent \([0-9]*\) bytes, got \([0-9]*\) bytes.*/\1 \2/p' "$work/probe.out")
[ -n "$sent" ] && [ "$got" -le "$sent" ] || fail "a stranger's greeting was amplified: $(cat "$work/probe.out")"
grep -q "playing" "$work/host.out" && fail "a stranger took the host: $(cat "$work/host.out")"
"$proxy" "$port" 15 5 90 7 >"$work/proxy.out" &
pids+=($!)
relay=$(printed_port "$work/proxy.out")
[ -n "$relay" ] || fail "the relay did not start"
DISPLAY=$join_display start_game "$work/join.out" "$bin" --lang en --join "127.0.0.1:$relay"
joiner=$game

for out in host join; do
  for _ in $(seq 100); do grep -q "playing" "$work/$out.out" 2>/dev/null && break; sleep 0.1; done
  grep -q "playing" "$work/$out.out" || fail "$out never began: $(cat "$work/$out.out")"
done
grep -q "playing white" "$work/host.out" || fail "the host does not play white"
grep -q "playing red" "$work/join.out" || fail "the joiner does not play red"
grep -q "playing white.*rolling back" "$work/host.out" || fail "the match does not roll back: $(cat "$work/host.out")"

# The game's window on each display (a match takes the player's window over in place).
match_window() {
  DISPLAY=$1 window_named '^Quendle2$'
}
hwin=$(match_window "$host_display") || fail "no host window"
jwin=$(match_window "$join_display") || fail "no joiner window"
height=$(DISPLAY=$host_display xwininfo -id "$hwin" | awk '/Height:/ {print $2}')
# Window: the menu bar, the 425-pixel client area, the status line.
menu=$((height - 425 - 22))

shot() { # display window name
  DISPLAY=$1 import -window "$2" "$work/$3.png"
}
court() { # name
  convert "$work/$1.png" -crop "280x420+0+$menu" +repage "$work/$1-court.png"
}

DISPLAY=$host_display focus "$hwin"
DISPLAY=$join_display focus "$jwin"
# The slow ball (the panel's speed switch, a shared control), then F1 on the host.
DISPLAY=$host_display xdotool mousemove --window "$hwin" 304 $((menu + 156)) click 1
DISPLAY=$host_display xdotool mousemove --window "$hwin" 350 $((menu + 400))
DISPLAY=$host_display xdotool key F1
sleep 0.3
shot "$host_display" "$hwin" h0
shot "$join_display" "$jwin" j0
DISPLAY=$host_display xdotool keydown Right
DISPLAY=$join_display xdotool keydown Left
sleep 0.4
shot "$host_display" "$hwin" h1
shot "$join_display" "$jwin" j1
for s in h j; do
  w0=$(paddle_x "$work/${s}0.png" 395 white)
  w1=$(paddle_x "$work/${s}1.png" 395 white)
  r0=$(paddle_x "$work/${s}0.png" 25 red)
  r1=$(paddle_x "$work/${s}1.png" 25 red)
  [ -n "$w0" ] && [ -n "$w1" ] && [ -n "$r0" ] && [ -n "$r1" ] || fail "$s: paddles not found"
  [ "$w1" -gt "$w0" ] || fail "$s: white did not move right ($w0 -> $w1)"
  [ "$r1" -lt "$r0" ] || fail "$s: red did not move left ($r0 -> $r1)"
done

# F3 on the host pauses both at one frame: the two courts are the same.
DISPLAY=$host_display xdotool key F3
sleep 0.5
DISPLAY=$host_display xdotool keyup Right
DISPLAY=$join_display xdotool keyup Left
# (A loaded machine may show the pause on the other screen a moment later: looked at again
# for up to 3 s.)
for _ in $(seq 10); do
  shot "$host_display" "$hwin" hp
  shot "$join_display" "$jwin" jp
  court hp
  court jp
  differ=$(compare -metric AE "$work/hp-court.png" "$work/jp-court.png" null: 2>&1 || true)
  [ "$differ" = 0 ] && break
  sleep 0.3
done
[ "$differ" = 0 ] || fail "the paused courts differ in $differ pixels"

# A third player is told at once that the host is taken; the match goes on.
DISPLAY=$join_display start_game "$work/third.out" "$bin" --lang en --join "127.0.0.1:$port"
third=$game
for _ in $(seq 100); do grep -q "connecting to" "$work/third.out" && break; sleep 0.05; done
asked=$(date +%s%N)
for _ in $(seq 60); do grep -q "already in a match" "$work/third.out" && break; sleep 0.05; done
grep -q "that player is already in a match" "$work/third.out" || fail "the third player was not told: $(cat "$work/third.out")"
busy_ms=$((($(date +%s%N) - asked) / 1000000))
[ "$busy_ms" -le 1000 ] || fail "the third player waited $busy_ms ms"
kill -- "-$third"
grep -q "left\|lost" "$work/host.out" && fail "the third player disturbed the match"

# The joiner's machine goes away: the host says so within 6 s and shows its title.
kill -9 -- "-$joiner"
gone=$(date +%s%N)
for _ in $(seq 70); do grep -q "lost the other player: no answer for 5 s" "$work/host.out" && break; sleep 0.1; done
grep -q "lost the other player" "$work/host.out" || fail "the host did not notice: $(cat "$work/host.out")"
took=$((($(date +%s%N) - gone) / 1000000))
[ "$took" -le 6000 ] || fail "the host took $took ms to notice"
sleep 0.3
shot "$host_display" "$hwin" title
court title
covered=$(compare -metric AE "$work/title-court.png" "$work/hp-court.png" null: 2>&1 || true)
[ "$covered" -gt 50000 ] || fail "the host is not back at its title ($covered pixels changed)"
# Settings > Network match... on both: the host takes its offered port (the last one), the
# joiner types the address. Xvfb has no window manager: each dialog gets the focus by hand.
dialog() { # display
  local w
  w=$(DISPLAY=$1 window_titled "Network match") || fail "no dialog on $1"
  DISPLAY=$1 focus "$w"
}
host_again() {
  DISPLAY=$host_display focus "$hwin"
  DISPLAY=$host_display xdotool key alt+t n
  dialog "$host_display"
  DISPLAY=$host_display xdotool key alt+h
  sleep 0.2
  DISPLAY=$host_display xdotool key Return
  sleep 0.3
  DISPLAY=$host_display focus "$hwin"
}
# A host waits again after a match, on the same port, and says what ended the last one; Escape
# gives up that wait; then the host waits again from the dialog.
for _ in $(seq 50); do [ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" -ge 2 ] ||
  fail "the host did not wait again after the match: $(cat "$work/host.out")"
DISPLAY=$host_display focus "$hwin"
DISPLAY=$host_display xdotool key Escape
for _ in $(seq 30); do grep -q "gave up" "$work/host.out" && break; sleep 0.1; done
grep -q "gave up" "$work/host.out" || fail "Escape did not give up the wait"
host_again
for _ in $(seq 50); do [ "$(grep -c "on port $port" "$work/host.out")" -ge 3 ] && break; sleep 0.1; done
[ "$(grep -c "on port $port" "$work/host.out")" -ge 3 ] || fail "the host did not wait again on $port"
# Over IPv6 where this machine has its loopback (the host's one socket takes both).
loopback=127.0.0.1
grep -qi '^0\{31\}1 ' /proc/net/if_inet6 2>/dev/null && loopback='[::1]'
# Its recording named relative to the folder it starts in, where the match's file must land.
mkdir "$work/jdir"
cd "$work/jdir"
DISPLAY=$join_display start_game "$work/join2.out" "$bin" --lang en --record join2.q2r
joiner=$game
cd "$work"
jwin=$(match_window "$join_display") || fail "no second joiner window"
DISPLAY=$join_display focus "$jwin"
sleep 0.5
DISPLAY=$join_display xdotool key alt+t n
dialog "$join_display"
DISPLAY=$join_display xdotool key alt+j
sleep 0.2
DISPLAY=$join_display xdotool key alt+a
sleep 0.2
DISPLAY=$join_display xdotool type "$loopback:$port"
sleep 0.2
# This player prefers waiting to corrections: lockstep for this match.
DISPLAY=$join_display xdotool key alt+r
sleep 0.2
DISPLAY=$join_display xdotool key Return
for _ in $(seq 100); do grep -q "playing" "$work/join2.out" && break; sleep 0.1; done
grep -q "playing red" "$work/join2.out" || fail "the dialog's join did not play: $(cat "$work/join2.out")"
grep -q "playing red.*lockstep" "$work/join2.out" || fail "the dialog's lockstep was not played: $(cat "$work/join2.out")"
for _ in $(seq 50); do [ "$(grep -c "playing white" "$work/host.out")" = 2 ] && break; sleep 0.1; done
[ "$(grep -c "playing white" "$work/host.out")" = 2 ] || fail "the host did not play a second match"
# The match took over the window the player used, where it stood: no second window.
jbefore=$jwin
jwin=$(match_window "$join_display") || fail "no joiner match window"
[ "$jwin" = "$jbefore" ] || fail "the match opened another window ($jbefore, then $jwin)"
[ "$(DISPLAY=$join_display xdotool search --onlyvisible --name '^Quendle2$' | wc -l)" = 1 ] ||
  fail "more than one game window on the joiner's screen"
hwin=$(match_window "$host_display") || fail "no host match window"
# SIGTERM ends the joiner as F5 would: the host hears the goodbye at once.
kill -TERM "$joiner"
termed=$(date +%s%N)
for _ in $(seq 30); do grep -q "the other player left" "$work/host.out" && break; sleep 0.05; done
grep -q "the other player left" "$work/host.out" || fail "the host missed the goodbye: $(cat "$work/host.out")"
bye_ms=$((($(date +%s%N) - termed) / 1000000))
[ "$bye_ms" -le 1500 ] || fail "the goodbye took $bye_ms ms"
# A host from the dialog waits again too when the other player ended the match.
for _ in $(seq 50); do [ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" -ge 4 ] && break; sleep 0.1; done
[ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" -ge 4 ] ||
  fail "the dialog's host did not wait again after the match: $(cat "$work/host.out")"
wait "$joiner" || fail "the joiner's exit code on SIGTERM: $?"
[ -f "$work/jdir/join2.q2r.net1" ] || fail "the joiner's match was not recorded where it started"
jout=$("$bin" --check-replay "$work/jdir/join2.q2r.net1") || fail "the joiner's match after SIGTERM: $jout"
game=$host
DISPLAY=$host_display end_game "$hwin" || fail "the host's exit code $?"
out=$("$bin" --check-replay "$work/host.q2r.net1") || fail "the host's first match does not replay: $out"
out2=$("$bin" --check-replay "$work/host.q2r.net2") || fail "the host's second match does not replay: $out2"
echo "network: both screens agreed (white right, red left, paused courts equal); the host noticed the loss in $took ms; $out; a stranger's copied greeting got $got of $sent bytes back; a third player was refused in $busy_ms ms; a second match from the menus (joined at $loopback) ended for both on SIGTERM ($bye_ms ms), the joiner's recording $jout"
