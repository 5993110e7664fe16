#!/usr/bin/env bash
# The real program under Xvfb with a soundfont that blocks on open (a FIFO nobody writes):
# the window comes up, and F5 ends the program at once, the loader still waiting.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
mkfifo "$work/font.sf2"
start_game "$work/out" SDL_SOUNDFONTS="$work/font.sf2" "$bin"
win=$(game_window) || fail "no window while the soundfont blocks"
focus "$win"
start=$(date +%s%3N)
xdotool key F5 # on the title: ends the program
for _ in $(seq 30); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game" 2>/dev/null && fail "still running 1.5 s after F5"
wait "$game" || fail "exit code $?"
echo "fifo_soundfont: ended $(($(date +%s%3N) - start)) ms after F5 with the soundfont blocked"
