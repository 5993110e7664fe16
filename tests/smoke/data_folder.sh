#!/usr/bin/env bash
# The real program without a usable data folder: one stderr line at start-up naming the
# folder and the reason, then a silent game that plays on and says nothing more.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
chmod 755 "$work"
start_xvfb

# Plays a little (two-player match, a rally, the help key) and closes the window.
play_and_close() {
  local win
  win=$(game_window) || fail "no window"
  focus "$win"
  xdotool key alt+m
  sleep 0.3
  xdotool key F1
  sleep 1.5
  xdotool key F6
  sleep 0.5
  end_game "$win" || fail "exit code $?"
}

expect_one_line() {
  local out="$1" folder="$2" reason="$3"
  [ "$(wc -l <"$out")" -eq 1 ] || fail "expected one line, got: $(cat "$out")"
  grep -qF "cannot use the data folder $folder ($reason)" "$out" || fail "said: $(cat "$out")"
}

# Missing.
start_game "$work/out" QUENDLE2_DATA_DIR="$work/nowhere" "$bin"
play_and_close
expect_one_line "$work/out" "$work/nowhere" missing

# Permission denied: the folder exists but may not be read (checked as an ordinary user,
# since root reads it anyway).
mkdir -p "$work/prog" "$work/home/run" "$work/data"
cp "$bin" "$work/prog/"
cp "$(dirname "$bin")"/data/* "$work/data/"
chmod 700 "$work/home/run"
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 000 "$work/data"
start_game "$work/out2" HOME="$work/home" XDG_RUNTIME_DIR="$work/home/run" \
  XDG_CACHE_HOME="$work/home/.cache" QUENDLE2_DATA_DIR="$work/data" "${run[@]}" "$work/prog/quendle2"
play_and_close
expect_one_line "$work/out2" "$work/data" "permission denied"
echo "data_folder: missing and unreadable folders named once, the game played on"
