#!/usr/bin/env bash
# The real program under Xvfb, recorded with --record while XTEST plays it: the password box
# and its message box, a two-player match with both players' keys, the pointer over the
# court, a button, a menu, F1/F2/F3. --check-replay says the run is exact; with one byte
# changed it says diverged or unreadable (never a crash); --replay shows it to its end.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
start_game "$work/out" "$bin" --lang en --record "$work/run.q2r"
win=$(game_window) || fail "no window"
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
focus "$win"
xdotool mousemove --window "$win" 368 $((menu + 340)) click 1 # the password box
xdotool type 61
xdotool key Return
box=$(window_titled "Password") || fail "no message box"
focus "$box"
xdotool key Escape # Cancel: the title stays
sleep 0.3
focus "$win"
xdotool key alt+m # two players
sleep 0.3
xdotool mousemove --window "$win" 304 $((menu + 156)) click 1 # Slow
xdotool mousemove --window "$win" 95 $((menu - 10)) click 1    # the Settings menu
sleep 0.3
xdotool key Down Return # its second item: sound effects off
sleep 0.2
focus "$win"
xdotool key F1
sleep 0.3
xdotool keydown KP_6 s
sleep 0.3
xdotool keyup KP_6 s
for x in $(seq 20 15 250); do
  xdotool mousemove --window "$win" "$x" $((menu + 300))
  sleep 0.02
done
xdotool mousemove --window "$win" 350 $((menu + 400))
xdotool key F3
sleep 0.3
xdotool key F3
sleep 0.3
xdotool key F2 F1
sleep 0.5
end_game "$win" || fail "exit code $?"
[ -s "$work/run.q2r" ] || fail "nothing recorded"

rc=0
"$bin" --check-replay "$work/run.q2r" >"$work/check" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the recorded run does not check exact (exit $rc): $(cat "$work/check")"
grep -q '^exact: ' "$work/check" || fail "check said: $(cat "$work/check")"

# One byte changed, at places through the whole file: never exact, never a crash.
size=$(stat -c %s "$work/run.q2r")
for at in 24 $((size / 4)) $((size / 2)) $((size * 3 / 4)) $((size - 3)); do
  cp "$work/run.q2r" "$work/bad.q2r"
  printf '\x5a' | dd of="$work/bad.q2r" bs=1 seek="$at" conv=notrunc status=none
  cmp -s "$work/run.q2r" "$work/bad.q2r" &&
    printf '\xa5' | dd of="$work/bad.q2r" bs=1 seek="$at" conv=notrunc status=none
  rc=0
  timeout 60 "$bin" --check-replay "$work/bad.q2r" >"$work/bad" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || [ "$rc" -eq 2 ] ||
    fail "byte $at changed: exit $rc, said $(cat "$work/bad")"
done

# The run shown in the window at its own speed ends by itself, as the run ended.
start_game "$work/replay.out" "$bin" --lang en --replay "$work/run.q2r"
rwin=$(game_window) || fail "no replay window"
for _ in $(seq 300); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "the replay did not end"
wait "$game" || fail "the replay ended with exit code $? ($(cat "$work/replay.out"))"
echo "replay: $(cat "$work/check"), $size bytes; changed bytes caught; --replay ran to its end"
