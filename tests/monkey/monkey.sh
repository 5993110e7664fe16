#!/usr/bin/env bash
# A restless player: for SECONDS, with a seeded choice of actions, clicks the window's
# controls and menus, presses and holds keys (keypad, letters, F-keys, access keys, Ctrl+B,
# Ctrl+K, Enter, Escape), types passwords (valid ones too), moves the pointer over the court,
# opens and closes the help and about windows, answers message boxes, and now and then closes
# the window and starts the program again. After each step the program must be alive (or
# have ended with code 0 when it was asked to end); now and then its window must answer a
# screenshot, and a rally must change what it shows. At the end the sanitizers must have
# reported nothing.
# Usage: monkey.sh PROGRAM WM_CLOSE SECONDS SEED
set -euo pipefail
bin=$(realpath "$1")
wm_close=$(realpath "$2")
seconds="$3"
seed="$4"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../smoke/lib.sh"
keep_work_on_failure=1 # game logs, screen trace and sanitizer reports, for the failure
start_xvfb

export ASAN_OPTIONS="log_path=$work/asan:detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$work/ubsan:print_stacktrace=1:halt_on_error=1"
export QUENDLE2_MONKEY_TRACE="$work/screens"
export QUENDLE2_PUBLIC_SERVERS=off # the monkey may host: it reaches nothing outside the machine
RANDOM=$seed

# A fault: the sanitizers' reports (they go to files) come out before the test fails.
fault() {
  cat "$work"/asan.* "$work"/ubsan.* 2>/dev/null | head -80 >&2 || true
  fail "$@"
}

declare -A did=()
count() { did[$1]=$((${did[$1]:-0} + 1)); }
starts=0
endings_by_password=0
last_password=""

launch() {
  start_game "$work/game.$starts.log" "$bin" --lang ja --unlisted --router off # the windows' titles below are Japanese
  starts=$((starts + 1))
  win=$(game_window) || fail "the program showed no window (start $starts)"
  menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
  focus "$win"
}

# The program was asked to end: it must end by itself, with code 0.
expect_end() {
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$game" 2>/dev/null; then
    return 1 # it did not end (a dialog may hold it): the caller goes on
  fi
  local rc=0
  wait "$game" || rc=$?
  [ "$rc" -eq 0 ] || fault "the program ended with code $rc after $1 (log: $(tail -5 "$work/game.$((starts - 1)).log"))"
  count "program ended by $1"
  launch
}

# Input through XTEST. A window may go between two steps (a dialog closed, the program
# ended): what then fails to reach it is no fault of the program's.
x() { xdotool "$@" 2>/dev/null || true; }
screen() { tail -n 1 "$work/screens" 2>/dev/null || echo unknown; }
pick() { # one of the arguments
  local a=("$@")
  echo "${a[$((RANDOM % ${#a[@]}))]}"
}
click_at() { x mousemove --window "$win" "$1" $((menu + $2)) click "${3:-1}"; }

# Windows other than the game's own: message boxes are answered, the help and about windows
# are closed now and then, stray pop-up menus are closed; the focus then goes back to the
# game, as a desktop would give it.
tend_dialogs() {
  local w name
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    name=$(window_title "$w" || true)
    case "$name" in
      "Quendle 2 ヘルプ")
        if [ $((RANDOM % 3)) -eq 0 ]; then
          focus "$w"
          x key "$(pick Escape ctrl+w)"
          count "close help"
        fi ;;
      "Quendle 2 のﾊﾞｰｼﾞｮﾝ情報")
        if [ $((RANDOM % 2)) -eq 0 ]; then
          if [ $((RANDOM % 2)) -eq 0 ]; then
            x mousemove --window "$w" 148 130 click 1 # OK
            count "about OK"
          else
            "$wm_close" "$w"
            count "about closed by its window"
          fi
        fi ;;
      Quendle2) ;;
      "ネットワーク対戦" | "Network match")
        # Never host or join: a test talks to no network but this machine's own.
        focus "$w"
        x key Escape
        count "network dialog dismissed" ;;
      *)
        focus "$w"
        if [ -z "$name" ]; then
          x key Escape # a menu left open
        else
          x key "$(pick Return Return Return Escape)"
          count "answer message box"
          if [ "$last_password" = QRV ]; then
            sleep 0.6
            [ "$(screen)" = ending ] && endings_by_password=$((endings_by_password + 1))
            last_password=""
          fi
        fi ;;
    esac
  done
  focus "$win"
}

act() {
  local r=$((RANDOM % 100)) k
  if [ $r -lt 14 ]; then # a control of the title screen or the side panel
    case $((RANDOM % 12)) in
      0) click_at 204 300; count "click vs MODE" ;;
      1) click_at 204 332; count "click vs CPU MODE" ;;
      2) click_at 204 364; count "click STORY" ;;
      3) click_at 204 396; count "click END"; expect_end "END" || true ;;
      4) click_at 352 236; count "click start" ;;
      5) click_at 352 268; count "click retry" ;;
      6) click_at 352 300; count "click pause" ;;
      7) click_at "$(pick 304 352 400)" 156; count "click speed/title/strength" ;;
      8) click_at $((304 + 24 * (RANDOM % 5))) 120; count "click points to win" ;;
      9) click_at 144 200; count "click stage button" ;;
      10) click_at 136 "$(pick 228 250)"; count "click try again/next stage" ;;
      11) click_at 352 332; count "click quit"; expect_end "quit button" || true ;;
    esac
  elif [ $r -lt 22 ]; then # anywhere in the window, either button
    click_at $((RANDOM % 419)) $((RANDOM % 425)) "$(pick 1 1 3)"
    count "click anywhere"
  elif [ $r -lt 30 ]; then # the pointer over the court
    for _ in 1 2 3; do x mousemove --window "$win" $((RANDOM % 280)) $((menu + RANDOM % 420)); done
    count "move over the court"
  elif [ $r -lt 50 ]; then # the players' keys, held for a while
    k=$(pick KP_4 KP_6 KP_8 KP_2 Left Right Up Down s f c e)
    x keydown "$k"
    sleep "0.0$((RANDOM % 9 + 1))"
    x keyup "$k"
    count "hold a player's key"
  elif [ $r -lt 56 ]; then # both players at once
    x keydown "$(pick KP_4 KP_6 Left Right)" "$(pick s f c e)"
    sleep 0.05
    x keyup KP_4 KP_6 Left Right s f c e
    count "keys together"
  elif [ $r -lt 66 ]; then # function keys
    k=$(pick F1 F1 F2 F3 F4 F6)
    x key "$k"
    count "key $k"
    if [ "$k" = F1 ]; then # a rally starts: the window must show it moving
      sleep 0.1
      if [[ "$(screen)" == *rally* ]]; then check_window; fi
    fi
  elif [ $r -lt 70 ]; then
    x key "$(pick ctrl+b ctrl+k)"
    count "ctrl+B / ctrl+K"
  elif [ $r -lt 76 ]; then # access keys, menus by keyboard
    k=$(pick alt+m alt+c alt+s alt+g alt+h alt+p)
    x key "$k"
    sleep 0.1
    if [ $((RANDOM % 2)) -eq 0 ]; then
      for _ in $(seq $((RANDOM % 4))); do x key Down; done
      x key "$(pick Return Escape)"
    fi
    count "access key $k"
  elif [ $r -lt 80 ]; then # a menu by the mouse
    click_at "$(pick 30 95 160)" -10
    sleep 0.1
    for _ in $(seq $((RANDOM % 5))); do x key Down; done
    x key "$(pick Return Return Escape)"
    count "menu by mouse"
  elif [ $r -lt 88 ]; then # a password, on the title screen
    click_at 368 340
    last_password=$(pick 7 61 385 5281 QRV QRV 3 4 5 x1 "" 12345678901234567890)
    x key ctrl+a BackSpace
    [ -n "$last_password" ] && x type "$last_password"
    x key Return
    sleep 0.3 # the message box comes up
    count "type a password"
  elif [ $r -lt 92 ]; then
    x key "$(pick Return Escape space Tab a z 0 9)"
    count "another key"
  elif [ $r -lt 94 ]; then # the about window
    click_at 160 -10
    sleep 0.1
    x key Down Down Return
    count "open about"
  elif [ $r -lt 97 ]; then
    click_at "$(pick 40 200 300)" "$(pick 100 250 380)" # story lines, when the story shows
    count "click the story"
  elif [ $r -lt 98 ]; then # F5 ends the game from a match
    x key F5
    count "key F5"
    expect_end "F5" || true
  else # the window's close button, as a desktop has it
    "$wm_close" "$win"
    count "close the window"
    expect_end "closing the window" || true
  fi
}

# Whether another window of the program is up (it may cover the court).
others_shown() {
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$w" != "$win" ] && return 0
  done
  return 1
}

# The window answers: a screenshot can be taken, and a rally changes what it shows (when no
# other window covers it).
check_window() {
  timeout 10 import -window "$win" "$work/a.png" 2>/dev/null || fail "no screenshot of the window"
  count "screenshot"
  if [[ "$(screen)" == *rally* ]] && ! others_shown; then
    sleep 0.2
    timeout 10 import -window "$win" "$work/b.png" 2>/dev/null || fail "no screenshot of the window"
    if [[ "$(screen)" == *rally* ]] && cmp -s "$work/a.png" "$work/b.png"; then
      # A modal dialog freezes nothing but the picture may still be the same: look again.
      sleep 0.3
      timeout 10 import -window "$win" "$work/c.png" 2>/dev/null || fail "no screenshot"
      [[ "$(screen)" != *rally* ]] || ! cmp -s "$work/a.png" "$work/c.png" ||
        fail "a rally runs but the window does not change"
    fi
    count "rally seen moving"
  fi
}

launch
end=$((SECONDS + seconds))
steps=0
last_rally_look=0
while [ $SECONDS -lt "$end" ]; do
  act
  steps=$((steps + 1))
  tend_dialogs
  if ! kill -0 "$game" 2>/dev/null; then
    # Many of a player's moves end the program (a menu's quit, a stray click on END): an
    # orderly end has code 0; anything else is a fault.
    rc=0
    wait "$game" || rc=$?
    [ "$rc" -eq 0 ] ||
      fault "the program ended with code $rc after step $steps: $(tail -5 "$work/game.$((starts - 1)).log")"
    count "program ended by another of the player's moves"
    launch
  fi
  # A screenshot now and then, and a rally looked at every few steps while one runs.
  if [ $((steps % 15)) -eq 0 ] ||
    { [[ "$(screen)" == *rally* ]] && [ $((steps - last_rally_look)) -ge 4 ]; }; then
    check_window
    last_rally_look=$steps
  fi
done

# The end: close the window, code 0, and no sanitizer report.
for _ in 1 2 3; do tend_dialogs; done
"$wm_close" "$win"
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$game" 2>/dev/null; then
  xdotool key Escape Escape
  "$wm_close" "$win"
  sleep 2
fi
rc=0
wait "$game" || rc=$?
[ "$rc" -eq 0 ] || fault "the program ended with code $rc at the close"
if ls "$work"/asan.* "$work"/ubsan.* >/dev/null 2>&1; then
  cat "$work"/asan.* "$work"/ubsan.* 2>/dev/null | head -60
  fail "the sanitizers reported a fault"
fi
grep -l "runtime error\|AddressSanitizer\|LeakSanitizer" "$work"/game.*.log >/dev/null 2>&1 &&
  fail "a sanitizer report in the program's output"

echo "monkey: seed $seed, $seconds s, $steps steps, $starts starts, clean"
echo "  screens reached: $(sort -u "$work/screens" | tr '\n' ',' | sed 's/,$//')"
echo "  endings reached by password: $endings_by_password"
for a in "${!did[@]}"; do printf '  %5d  %s\n' "${did[$a]}" "$a"; done | sort -k2
