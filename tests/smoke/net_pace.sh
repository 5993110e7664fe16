#!/usr/bin/env bash
# Two real programs play one match through a relay whose round trip rises from 20 to 120 ms,
# then stops everything for 3 s (an outage), then carries on at 120 ms. While both wait
# through the outage each uses at most a tenth of a core (a wait sleeps until something is
# due); afterwards the match goes on at its pace from where it stopped: the outage's time is
# lost on both sides, not raced through, and apart from the waits game time keeps up with
# real time. The joiner's SIGTERM ends the match; both say its pace.
set -euo pipefail
bin="$1"
proxy="$2"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"

start_two_displays

DISPLAY=$host_display start_game "$work/host.out" "$bin" --lang en --host 0 --unlisted --router off
host=$game
port=$(host_port "$work/host.out")
[ -n "$port" ] || fail "the host did not say its port: $(cat "$work/host.out")"
# 10 ms each way, from 6 s 60 ms, from 20 s nothing for 3 s, then 60 ms again.
"$proxy" "$port" 10 0 60 3 "6:60:0,20:60:100,23:60:0" >"$work/proxy.out" &
pids+=($!)
began=$(date +%s%N)
relay=$(printed_port "$work/proxy.out")
[ -n "$relay" ] || fail "the relay did not start"
DISPLAY=$join_display start_game "$work/join.out" "$bin" --lang en --join "127.0.0.1:$relay"
joiner=$game
for out in host join; do
  for _ in $(seq 100); do grep -q "playing" "$work/$out.out" 2>/dev/null && break; sleep 0.1; done
  grep -q "playing" "$work/$out.out" || fail "$out never began: $(cat "$work/$out.out")"
done

at() { # seconds since the relay began
  local left
  left=$(awk -v b="$began" -v n="$(date +%s%N)" -v s="$1" 'BEGIN { printf "%.3f", s - (n - b) / 1e9 }')
  awk -v l="$left" 'BEGIN { exit !(l > 0) }' && sleep "$left"
  return 0
}
cpu() { # process group: its program's user and system time, in clock ticks
  awk '{print $14 + $15}' "/proc/$(pgrep -g "$1" -x "$(basename "$bin")" | head -n 1)/stat"
}
tck=$(getconf CLK_TCK)
at 20.5
h0=$(cpu "$host") j0=$(cpu "$joiner") t0=$(date +%s%N)
at 22.5
h1=$(cpu "$host") j1=$(cpu "$joiner") t1=$(date +%s%N)
for who in "host $h0 $h1" "joiner $j0 $j1"; do
  set -- $who
  use=$(awk -v a="$2" -v b="$3" -v t="$tck" -v s="$(((t1 - t0) / 1000000))" 'BEGIN { printf "%.1f", (b - a) / t / (s / 1000) * 100 }')
  awk -v u="$use" 'BEGIN { exit !(u <= 10) }' || fail "the $1 used $use % of a core while waiting"
  echo "$1: $use % of a core while waiting"
done
grep -q "waiting for" "$work/host.out" || fail "the host never said it waited: $(cat "$work/host.out")"
at 30
kill -TERM "$joiner"
wait "$joiner" || fail "the joiner's exit code on SIGTERM: $?"
for _ in $(seq 30); do grep -q "the match ran" "$work/host.out" && break; sleep 0.1; done
# "the match ran N frames (G s of game) in W s, waiting X s"
for out in host join; do
  line=$(grep "the match ran" "$work/$out.out") || fail "$out did not say the match's pace: $(cat "$work/$out.out")"
  read -r game wall waited < <(echo "$line" | sed -n 's/.*(\([0-9.]*\) s of game) in \([0-9.]*\) s, waiting \([0-9.]*\) s.*/\1 \2 \3/p')
  [ -n "$waited" ] || fail "$out: $line"
  # The outage's time is lost, not raced through afterwards.
  awk -v g="$game" -v w="$wall" 'BEGIN { exit !(w - g >= 2.5) }' ||
    fail "$out: $game s of game in $wall s: the time of the outage was made up by racing"
  # Apart from the waits, game time keeps up with real time.
  awk -v g="$game" -v w="$wall" -v x="$waited" 'BEGIN { exit !(g >= 0.98 * (w - x)) }' ||
    fail "$out: $game s of game in $wall s, waiting $waited s: the pace fell"
  echo "$out: $line"
done
game=$host
DISPLAY=$host_display end_game "$(DISPLAY=$host_display window_named '^Quendle2$')" || fail "the host's exit code $?"
