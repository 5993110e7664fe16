#!/usr/bin/env bash
# The real program under an English locale (LANG=en_US.UTF-8): its help window and its
# message boxes speak English; --lang ja brings the Japanese back, and so does a LANGUAGE
# that puts Japanese first; a German locale gets English; no locale, or one that is no UTF-8
# one, starts quietly.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb

run() { # expected help title, then env and arguments for the program
  local help_title="$1" warning="$2"
  shift 2
  start_game "$work/out" env -u LC_ALL -u LC_MESSAGES "$@"
  local win menu
  win=$(game_window) || fail "no window"
  menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
  focus "$win"
  xdotool key F6
  help=$(window_titled "$help_title") ||
    fail "no help window titled '$help_title'"
  focus "$help"
  xdotool key Escape # the help window closes with Escape
  sleep 0.3
  xwininfo -id "$help" 2>/dev/null | grep -q IsViewable && fail "Escape left the help open"
  # The password box (336 + 32, 328 + 12): a password the game warns about.
  focus "$win"
  xdotool mousemove --window "$win" 368 $((menu + 340)) click 1
  xdotool type 3
  xdotool key Return
  box=$(window_titled "$warning") ||
    fail "no message box titled '$warning'"
  focus "$box"
  xdotool key Return
  sleep 0.3
  # END(F5) on the title screen ends the program.
  xdotool mousemove --window "$win" 204 $((menu + 396)) click 1
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  wait "$game" || fail "exit code $?"
  [ ! -s "$work/out" ] || fail "the program said: $(cat "$work/out")"
}

run "Quendle 2 Help" "Warning" LANG=en_US.UTF-8 "$bin"
run "Quendle 2 ヘルプ" "警告" LANG=en_US.UTF-8 "$bin" --lang ja
# The desktop's preferred languages decide: LANGUAGE before the locale, and a language that
# is neither gets English.
run "Quendle 2 ヘルプ" "警告" LANGUAGE=ja:en LANG=en_US.UTF-8 "$bin"
run "Quendle 2 Help" "Warning" LANG=de_DE.UTF-8 "$bin"
# No locale, C, or one not generated on this machine: the game starts without a word (Qt is
# given a UTF-8 locale) and keeps the language the environment asks for.
run "Quendle 2 Help" "Warning" -u LANG "$bin"
run "Quendle 2 Help" "Warning" LANG=C "$bin"
run "Quendle 2 ヘルプ" "警告" LANG=ja_JP.eucJP "$bin"
echo "english: English for English and other locales, Japanese first in LANGUAGE gets Japanese, --lang ja the Japanese"
