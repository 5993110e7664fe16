#!/usr/bin/env bash
# The real program and its recording files: a FIFO, a directory or a device is refused in
# one line with exit 2 (never a hang); an empty file name is a usage error; a recording whose
# disk fills is stopped with one line on standard error while the game plays on, and its file
# then checks as truncated, not as a game that went apart.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb

mkfifo "$work/fifo"
mkdir "$work/dir"
for target in "$work/fifo" "$work/dir" /dev/null; do
  for mode in --check-replay --replay --record; do
    rc=0
    timeout 20 env SDL_AUDIODRIVER=dummy "$bin" --lang en "$mode" "$target" >"$work/said" 2>&1 </dev/null || rc=$?
    [ "$rc" -ne 124 ] || fail "$mode $target hung"
    [ "$rc" -eq 2 ] || fail "$mode $target: exit $rc, said $(cat "$work/said")"
    [ "$(wc -l <"$work/said")" -eq 1 ] || fail "$mode $target said more than one line: $(cat "$work/said")"
    grep -q -- "$target" "$work/said" || fail "$mode $target did not name the file: $(cat "$work/said")"
  done
done
[ -p "$work/fifo" ] && [ -d "$work/dir" ] || fail "a refused target was changed"

# An empty file name is no file, with or without a display.
for mode in --check-replay --record --replay; do
  rc=0
  env -u DISPLAY "$bin" "$mode" "" >"$work/said" 2>&1 || rc=$?
  [ "$rc" -eq 2 ] || fail "$mode \"\": exit $rc"
  grep -q -- "$mode needs a file" "$work/said" || fail "$mode \"\" said: $(cat "$work/said")"
done

# A disk that fills: a size limit on the program's files (SIGXFSZ ignored, so a write past it
# fails as on a full disk). The pointer's moves fill the recording quickly.
start_game "$work/full.out" bash -c 'trap "" XFSZ; ulimit -f 1; exec "$@"' - \
  "$bin" --lang en --record "$work/full.q2r"
win=$(game_window) || fail "no window: $(cat "$work/full.out")"
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
focus "$win"
xdotool key alt+m F1
for round in $(seq 60); do
  for x in $(seq 20 10 260); do xdotool mousemove --window "$win" "$x" $((menu + 300)); done
  grep -q "cannot write" "$work/full.out" && break
done
grep -q "cannot write $work/full.q2r" "$work/full.out" || fail "a full disk went unsaid: $(cat "$work/full.out")"
for x in $(seq 20 10 260); do xdotool mousemove --window "$win" "$x" $((menu + 300)); done
kill -0 "$game" || fail "the game did not play on"
end_game "$win" || fail "exit code $? after the disk filled: $(cat "$work/full.out")"
[ "$(grep -c "cannot write" "$work/full.out")" -eq 1 ] || fail "said more than once: $(cat "$work/full.out")"
rc=0
"$bin" --check-replay "$work/full.q2r" >"$work/check" 2>&1 || rc=$?
[ "$rc" -eq 2 ] && grep -q '^truncated' "$work/check" ||
  fail "the cut recording checks as: exit $rc, $(cat "$work/check")"
echo "recording files: FIFO, directory and device refused in one line; empty names refused; a full disk said once ($(stat -c %s "$work/full.q2r") bytes kept), the game played on, the file checks $(cut -d: -f1 "$work/check")"
