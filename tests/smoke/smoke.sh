#!/usr/bin/env bash
# Starts the real program under Xvfb, finds its window by title, checks its size and that
# the title screen is on screen, then ends it with the title screen's END button.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"

# Command-line conventions first: they need no display.
"$bin" --version | grep -q '^quendle2 ' || fail "--version"
help=$("$bin" --help) || fail "--help: exit code $?"
grep -q -- '--scale' <<<"$help" || fail "--help"
grep -q -- 'arrow keys' <<<"$help" || fail "--help names the arrow keys"
grep -q -- 'Game pad' <<<"$help" || fail "--help names the game pad"
grep -q -- '--find' <<<"$help" || fail "--help says how to find a match"
grep -q -- 'router' <<<"$help" || fail "--help says what the router needs"
[ -z "$(awk 'length > 80' <<<"$help")" ] || fail "--help is wider than 80 columns: $(awk 'length > 80' <<<"$help")"
grep -q 'Ctrl+B music' <<<"$help" && grep -q 'Ctrl+K sound effects' <<<"$help" || fail "--help names Ctrl+B and Ctrl+K"
if env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$bin" 2>"$work/err"; then fail "ran without a display"; fi
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line on stderr without a display"
# Usage errors: exit code 2 and one line that says what is wrong, pointing to --help.
usage() {
  local rc=0
  "$bin" "${@:2}" >/dev/null 2>"$work/err" || rc=$?
  [ "$rc" -eq 2 ] || fail "quendle2 ${*:2}: exit code $rc, expected 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "quendle2 ${*:2}: said more than one line: $(cat "$work/err")"
  grep -q -- "$1.* (see --help)$" "$work/err" || fail "quendle2 ${*:2}: said '$(cat "$work/err")'"
}
usage "--scale needs auto or a whole number" --scale
usage "--scale takes auto or a whole number from 1 to 4" --scale 9
usage "^quendle2: unknown option --bogus" --bogus
usage "unexpected argument 'stage5'" stage5
usage "unknown language 'fr'" --lang fr
usage "--lang needs a language" --lang
usage "--record needs a file" --record
usage "--check-replay needs a file" --check-replay
usage "go one at a time" --record a.q2r --replay b.q2r
usage "--input-delay takes frames from 0 to 12" --input-delay 13
usage "--input-delay needs frames" --input-delay
usage "--rollback takes on or off" --rollback maybe
usage "--router takes on or off" --router 1
usage "--find goes alone" --find --host
usage "--listen takes seconds from 1 to 60" --find --listen 0
usage "--listen goes with --find" --listen 5
usage "--lobby takes mqtt://HOST\[:PORT\]" --lobby http://192.0.2.1
usage "--stun takes HOST\[:PORT\]" --stun "stun.example.org:99999"
usage "--turn takes turn://USER:PASSWORD@HOST\[:PORT\]" --turn turn://192.0.2.1
usage "--turn takes turn://USER:PASSWORD@HOST\[:PORT\]" --turn turn://q2@192.0.2.1
rc=0
"$bin" --check-replay "$work/no-such.q2r" >"$work/check" 2>&1 || rc=$?
[ "$rc" -eq 2 ] && grep -q "cannot open" "$work/check" || fail "--check-replay of a missing file: exit $rc"
"$bin" --scale 2 --version | grep -q '^quendle2 ' || fail "--scale 2 --version"

start_xvfb

# The program runs from a read-only copy of its folder, with an empty home: it must write
# nothing in either.
mkdir -p "$work/prog/data" "$work/home"
cp "$bin" "$work/prog/"
cp "$(dirname "$bin")"/data/* "$work/prog/data/"
chmod -R a-w "$work/prog"
touch "$work/marker"
sleep 1
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/home/run" \
  SDL_AUDIODRIVER=dummy "$work/prog/quendle2" >"$work/out" 2>&1 &
game=$!
pids+=("$game")
win=$(window_named '^Quendle2$') || fail "no window titled Quendle2"
sleep 1
geom=$(xwininfo -id "$win")
width=$(awk '/Width:/ {print $2}' <<<"$geom")
height=$(awk '/Height:/ {print $2}' <<<"$geom")
[ "$width" -eq 419 ] || fail "window width $width, expected 419"
[ "$height" -ge 425 ] && [ "$height" -le 480 ] || fail "window height $height, expected the 425 court plus a menu bar"
# Its size is fixed: the desktop is told there is nothing to maximize (functions and
# decorations of the Motif hints without their maximize bits, 0x10 and 0x40).
read -r _ _ flags functions decorations _ < <(xprop -id "$win" _MOTIF_WM_HINTS | tr -d ',')
[ "$flags" = 0x3 ] && [ $((functions & 0x10)) = 0 ] && [ $((decorations & 0x40)) = 0 ] ||
  fail "the window offers to maximize: $(xprop -id "$win" _MOTIF_WM_HINTS)"

import -window "$win" "$work/shot.png"
menu=$((height - 425))
# The logo's letters are warm orange on a dark sky (the court would be blue-green).
rgb=$(convert "$work/shot.png" -crop "300x40+60+$((menu + 56))" +repage \
  -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:) ||
  fail "could not read the screenshot"
read -r r g b <<<"$rgb"
[ "$r" -gt 60 ] && [ "$r" -gt $((b + 15)) ] || fail "title logo not visible: mean colour $r $g $b"
bright=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v m="$bright" 'BEGIN { exit !(m > 0.02 && m < 0.6) }' || fail "screenshot looks blank ($bright)"

# END(F5) on the title screen: 80 + 124, 384 + 12 inside the client area.
xdotool mousemove --window "$win" 204 $((menu + 396)) click 1
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then kill "$game"; fail "END did not end the program"; fi
wait "$game" || fail "exit code $?"
written=$(find "$work/prog" "$work/home" -newer "$work/marker" -type f)
[ -z "$written" ] || fail "the program wrote files: $written"
[ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"
chmod -R u+w "$work/prog"
# A signal ends it too.
SDL_AUDIODRIVER=dummy "$bin" >/dev/null 2>&1 &
game=$!
pids+=("$game")
for _ in $(seq 200); do
  [ -n "$(xdotool search --onlyvisible --pid "$game" 2>/dev/null || true)" ] && break
  sleep 0.1
done
[ -n "$(xdotool search --onlyvisible --pid "$game" 2>/dev/null || true)" ] || fail "second start"
kill -TERM "$game"
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then kill -9 "$game"; fail "SIGTERM did not end the program"; fi

echo "smoke: window 419x$height, title screen shown, ended cleanly"
