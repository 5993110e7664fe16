#!/usr/bin/env bash
# How a network match's waits and ends are told. A host whose port is taken, under a Japanese
# locale, says why in English on its output (the window shows the translated reason). A
# joiner that goes quiet before the start leaves the host waiting again, and the last thing
# said is that (with the addresses to give out), not the first wait's line. A player whose
# X server goes away says goodbye on the way out: the other hears it at once, not after the
# 5 s of silence. A joiner that cannot use the network is told so, with the reason, and not
# of any port. A host waits again after each match; a player whose machine stood still longer
# than the other side waits is told so on waking, without blaming the other side. F4 in a
# match asks before it ends the match for both; against the computer it asks nothing.
set -euo pipefail
bin="$1"
proxy="$2"
probe="$3"
no_udp="$4"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"

start_two_displays
join_xvfb=$xvfb_pid

# A port someone else holds: the reason in English, whatever the locale.
"$probe" sink 0 20 >"$work/sink.out" &
pids+=($!)
taken=$(printed_port "$work/sink.out")
[ -n "$taken" ] || fail "the probe did not start: $(cat "$work/sink.out")"
if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  DISPLAY=$host_display start_game "$work/taken.out" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 "$bin" --lang ja --host "$taken" --unlisted --router off
  for _ in $(seq 100); do grep -q "cannot wait" "$work/taken.out" && break; sleep 0.1; done
  grep -q "cannot wait on port $taken: the address is already in use" "$work/taken.out" ||
    fail "the taken port's line: $(cat "$work/taken.out")"
  kill -- "-$game"
  echo "a taken port: $(grep "cannot wait" "$work/taken.out")"
else
  echo "a taken port: skipped (no ja_JP.UTF-8 locale)"
fi

# No UDP at all (a sandbox): the joiner is told why, and nothing of a port.
DISPLAY=$join_display start_game "$work/nonet.out" LD_PRELOAD="$no_udp" "$bin" --lang en --join 127.0.0.1:9
for _ in $(seq 100); do grep -q "cannot" "$work/nonet.out" && break; sleep 0.1; done
grep -q "cannot use the network: permission denied" "$work/nonet.out" ||
  fail "a joiner with no network was told: $(cat "$work/nonet.out")"
grep -q "port" "$work/nonet.out" && fail "a joiner with no network was told of a port: $(cat "$work/nonet.out")"
kill -- "-$game"
echo "no network: $(grep "cannot" "$work/nonet.out")"

# A joiner that goes quiet once greeted: the relay stops everything 0.1 s after its first
# datagram.
DISPLAY=$host_display start_game "$work/host.out" "$bin" --lang en --host 0 --unlisted --router off
host=$game
port=$(host_port "$work/host.out")
[ -n "$port" ] || fail "the host did not say its port: $(cat "$work/host.out")"
"$proxy" "$port" 10 0 20 3 "+0.1:10:100" >"$work/proxy.out" &
pids+=($!)
relay=$(printed_port "$work/proxy.out")
[ -n "$relay" ] || fail "the relay did not start"
DISPLAY=$join_display start_game "$work/quiet.out" "$bin" --lang en --join "127.0.0.1:$relay"
quiet=$game
for _ in $(seq 100); do grep -q "waiting again" "$work/host.out" && break; sleep 0.1; done
sleep 0.3
last=$(grep "quendle2:" "$work/host.out" | tail -n 1)
case "$last" in
  *"the joiner went quiet before the start; waiting again on port $port (UDP); addresses:"*) ;;
  *) fail "the host's last word is not that it waits again: $(cat "$work/host.out")" ;;
esac
kill -- "-$quiet"
echo "a quiet joiner: $last"

# A match; then the joiner's X server ends.
DISPLAY=$join_display start_game "$work/join.out" "$bin" --lang en --join "127.0.0.1:$port"
for out in host join; do
  for _ in $(seq 100); do grep -q "playing" "$work/$out.out" 2>/dev/null && break; sleep 0.1; done
  grep -q "playing" "$work/$out.out" || fail "$out never began: $(cat "$work/$out.out")"
done
sleep 0.5
kill "$join_xvfb"
gone=$(date +%s%N)
for _ in $(seq 60); do grep -q "the other player left\|lost the other player" "$work/host.out" && break; sleep 0.05; done
took=$((($(date +%s%N) - gone) / 1000000))
grep -q "the other player left" "$work/host.out" || fail "the host heard no goodbye ($took ms): $(cat "$work/host.out")"
[ "$took" -le 1500 ] || fail "the goodbye took $took ms"
echo "a joiner whose X server ended: the host heard its goodbye in $took ms"

# The host (from the command line) waits again on its port after the match; a second player
# joins and plays. Then that player's machine stands still for 8 s (SIGSTOP, as a laptop
# asleep): the host gives up after its 5 s and waits again, and the player's game, on waking,
# says that its own machine stood still, not that the host went away.
for _ in $(seq 50); do [ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" -ge 2 ] && break; sleep 0.1; done
# (Said once each time: the first wait, after the first match, and no more.)
[ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" = 2 ] ||
  fail "the host did not wait again after the match, once: $(cat "$work/host.out")"
DISPLAY=$host_display start_game "$work/sleeper.out" "$bin" --lang en --join "127.0.0.1:$port"
sleeper=$game
for _ in $(seq 100); do grep -q "playing" "$work/sleeper.out" 2>/dev/null && break; sleep 0.1; done
grep -q "playing red" "$work/sleeper.out" || fail "the second player never began: $(cat "$work/sleeper.out")"
[ "$(grep -c "playing white" "$work/host.out")" = 2 ] || fail "the host did not play its second match: $(cat "$work/host.out")"
sleep 0.5
kill -STOP "$sleeper"
sleep 8
kill -CONT "$sleeper"
for _ in $(seq 50); do grep -q "stood still" "$work/sleeper.out" && break; sleep 0.1; done
grep -q "this machine stood still for [89] s" "$work/sleeper.out" ||
  fail "the player who stood still was told: $(cat "$work/sleeper.out")"
grep -q "lost the other player" "$work/sleeper.out" &&
  fail "the player who stood still blamed the host: $(cat "$work/sleeper.out")"
grep -q "lost the other player: no answer for 5 s" "$work/host.out" ||
  fail "the host did not give up on the sleeper: $(cat "$work/host.out")"
for _ in $(seq 50); do [ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" -ge 3 ] && break; sleep 0.1; done
[ "$(grep -c "waiting for the other player on port $port" "$work/host.out")" = 3 ] ||
  fail "the host did not wait again after the lost match, once: $(cat "$work/host.out")"
kill -- "-$sleeper"
echo "a host waits again after each match; a player whose machine stood still: $(grep "stood still" "$work/sleeper.out")"

# A player who presses F4 in a match is asked first: "Play on" (Escape) keeps the match,
# "End it" ends it for both; a game against the computer asks nothing.
start_xvfb
DISPLAY=$DISPLAY start_game "$work/asker.out" "$bin" --lang en --join "127.0.0.1:$port"
asker=$game
for _ in $(seq 100); do grep -q "playing" "$work/asker.out" 2>/dev/null && break; sleep 0.1; done
grep -q "playing red" "$work/asker.out" || fail "the fourth player never began: $(cat "$work/asker.out")"
awin=$(game_window) || fail "no window for the fourth player"
focus "$awin"
xdotool key F4
box=$(window_titled "End the match") || fail "F4 in a match did not ask"
focus "$box"
# (The question has the keyboard: a match does not pause for it, and says so.)
for _ in $(seq 20); do grep -q "the match goes on and white is waiting" "$work/asker.out" && break; sleep 0.1; done
grep -q "the window is in the background; the match goes on and white is waiting" "$work/asker.out" ||
  fail "looking away from a match was not said: $(cat "$work/asker.out")"
xdotool key Escape
sleep 0.5
[ "$(grep -c "the other player left" "$work/host.out")" = 1 ] || fail "playing on ended the match: $(cat "$work/host.out")"
focus "$awin"
xdotool key F4
box=$(window_titled "End the match") || fail "F4 in a match did not ask again"
focus "$box"
xdotool key alt+e
for _ in $(seq 30); do [ "$(grep -c "the other player left" "$work/host.out")" = 2 ] && break; sleep 0.1; done
[ "$(grep -c "the other player left" "$work/host.out")" = 2 ] || fail "ending the match did not reach the host: $(cat "$work/host.out")"
# Back at its title, the same player plays against the computer: F4 asks nothing there.
sleep 0.5
focus "$awin"
xdotool key alt+c
sleep 0.5
xdotool key F1
sleep 0.5
xdotool key F4
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^End the match$' 2>/dev/null)" ] || fail "a game against the computer asked"
kill -- "-$asker"
echo "F4 in a match asks first: playing on kept it, ending it ended it for both; against the computer, no question"
game=$host
DISPLAY=$host_display end_game "$(DISPLAY=$host_display window_named '^Quendle2$')" || fail "the host's exit code $?"
