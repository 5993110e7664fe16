#!/usr/bin/env bash
# The player's settings, kept in $XDG_CONFIG_HOME/quendle2/quendle2.conf: a switch turned in
# one run is written at once and is there in the next (as an input of that run's recording,
# which checks exact); an option given on the command line is its run's only; a settings file
# of random bytes costs one line on standard error, and is kept beside the new one; one the
# player may not read costs one line and is never written over.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
conf="$XDG_CONFIG_HOME/quendle2/quendle2.conf"
start_xvfb

inputs() { # recording: how many inputs it holds, when it checks exact
  "$bin" --check-replay "$1" | sed -n 's/^exact: [0-9]* ms, \([0-9]*\) inputs$/\1/p'
}
# The side panel during a game (points to win, the speed switch), as the player sees it.
panel() { # name
  import -window "$win" "$work/$1.png"
  convert "$work/$1.png" -crop "130x95+288+$((menu + 80))" +repage "$work/$1-panel.png"
}
run() { # name [actions...]: opens a two-player match, does the actions, ends it with F5
  local name=$1
  shift
  start_game "$work/$name.out" "$bin" --lang en --record "$work/$name.q2r"
  win=$(game_window) || fail "$name: no window"
  menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
  focus "$win"
  xdotool key alt+m
  sleep 0.5
  local a
  for a in "$@"; do
    case $a in
    five) xdotool mousemove --window "$win" $((288 + 8 + 24 * 4 + 8)) $((menu + 80 + 32 + 8)) click 1 ;;
    fast) xdotool mousemove --window "$win" $((288 + 16)) $((menu + 144 + 12)) click 1 ;;
    *) xdotool key "$a" ;;
    esac
    sleep 0.3
  done
  xdotool mousemove --window "$win" 200 $((menu + 200))
  sleep 0.3
  panel "$name"
  end_game "$win"
  [ ! -s "$work/$name.out" ] || fail "$name: the program said: $(cat "$work/$name.out")"
  [ -n "$(inputs "$work/$name.q2r")" ] || fail "$name: its recording does not check exact"
}
same() { [ "$(compare -metric AE "$work/$1-panel.png" "$work/$2-panel.png" null: 2>&1 || true)" = 0 ]; }

run fresh
[ ! -e "$conf" ] || fail "a run that changed nothing wrote settings: $(cat "$conf")"
run switched ctrl+b ctrl+k five fast
for kept in music=false effects=false winPoints=5 fast=true; do
  grep -qx "$kept" "$conf" || fail "$kept was not kept: $(cat "$conf")"
done
same fresh switched && fail "five points and the fast switch did not show"
# The next run starts as the last one was left, as inputs of its own recording.
run next
same switched next || fail "the next run did not start with five points and the fast switch"
grep -qx "music=false" "$conf" || fail "the next run lost the setting"
# A recording made with other settings checks exact whatever the settings are now.
rm "$conf"
[ -n "$(inputs "$work/next.q2r")" ] || fail "the recording made with other settings does not check exact"

# An option is its run's only: --fullscreen starts in full screen, and is not kept.
start_game "$work/full.out" "$bin" --lang en --fullscreen
win=$(game_window) || fail "no window in full screen"
for _ in $(seq 30); do [ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')" = 800 ] && break; sleep 0.1; done
[ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')" = 800 ] || fail "--fullscreen did not fill the screen"
focus "$win"
xdotool key ctrl+b
sleep 0.3
end_game "$win"
grep -qx "fullScreen=false" "$conf" || fail "--fullscreen was kept: $(cat "$conf")"
grep -qx "music=false" "$conf" || fail "a switch turned in full screen was not kept"

# Random bytes: one line, then the game as it comes; the first setting saved keeps what the
# file held beside it (FILE.bad), whole.
head -c 4096 /dev/urandom >"$conf"
cp "$conf" "$work/noise.conf"
start_game "$work/noise.out" "$bin" --lang en
win=$(game_window) || fail "no window with a damaged settings file"
focus "$win"
xdotool key ctrl+b
sleep 0.3
end_game "$win"
[ "$(wc -l <"$work/noise.out")" = 1 ] && grep -q "^quendle2: the settings file .* ignored\|^quendle2: the settings file .* damaged" "$work/noise.out" ||
  fail "a damaged settings file was not said in one line: $(cat "$work/noise.out")"
cmp -s "$conf.bad" "$work/noise.conf" || fail "the damaged file was not kept beside the new one"
grep -qx "music=false" "$conf" || fail "the setting changed after a damaged file was not saved: $(cat "$conf")"

# A file this player may not read (another user's, or mode 000): one line that says this
# run's changes will not be saved, and the file stays as it was, whatever the run changes.
# (Run as an ordinary user: root reads it anyway.)
chmod 755 "$work"
mkdir -p "$work/prog" "$work/home/run" "$work/home/config/quendle2" "$work/data"
cp "$bin" "$work/prog/"
cp "$(dirname "$bin")"/data/* "$work/data/"
chmod 700 "$work/home/run"
locked="$work/home/config/quendle2/quendle2.conf"
printf '[game]\nmusic=false\n' >"$locked"
cp "$locked" "$work/locked.conf"
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home"
  chown root "$locked"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 000 "$locked"
start_game "$work/locked.out" HOME="$work/home" XDG_RUNTIME_DIR="$work/home/run" \
  XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/.cache" \
  QUENDLE2_DATA_DIR="$work/data" "${run[@]}" "$work/prog/quendle2" --lang en
win=$(game_window) || fail "no window with an unreadable settings file"
focus "$win"
xdotool key ctrl+k
sleep 0.3
xdotool key ctrl+b
sleep 0.3
end_game "$win"
[ "$(wc -l <"$work/locked.out")" = 1 ] && grep -q "^quendle2: cannot read the settings file $locked; .*will not be saved" "$work/locked.out" ||
  fail "an unreadable settings file was not said in one line: $(cat "$work/locked.out")"
[ "$(stat -c %a "$locked")" = 0 ] || fail "the unreadable file's mode changed to $(stat -c %a "$locked")"
chmod 600 "$locked"
cmp -s "$locked" "$work/locked.conf" || fail "the unreadable file was written over: $(cat "$locked")"
[ ! -e "$locked.bad" ] && [ ! -e "$locked.new" ] || fail "files were left beside the unreadable one"
echo "settings: kept at once and applied at the next start as inputs; options not kept; a damaged file is one line and kept as .bad; an unreadable one is one line and never written"
