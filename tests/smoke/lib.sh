# Shared by the tests that run the real program under Xvfb. Source it after setting `work`
# to a scratch folder; it starts its own X server on a free display (-displayfd) and ends
# it, with any program started through `start_game`, when the test ends, pass or fail.
fail() { echo "${0##*/}: $*" >&2; exit 1; }

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The X tools print window titles in UTF-8 only under a UTF-8 locale, whatever the caller's
# (C.UTF-8 is always there on Debian); a program that should see another locale is given it.
export LC_ALL=C.UTF-8
# Qt complains on stderr without a runtime folder; the tests read that stream.
mkdir -p "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  [ -s "$work/displayfd" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/displayfd")"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# start_game OUT_FILE [ENV=VALUE ...] PROGRAM [ARGS...]: starts the program in the
# background with SDL's dummy audio; sets `game` to its pid.
start_game() {
  local out="$1"
  shift
  env SDL_AUDIODRIVER=dummy "$@" >"$out" 2>&1 &
  game=$!
  pids+=("$game")
}

# The game's window id, once it is shown.
game_window() {
  timeout 20 xdotool search --sync --onlyvisible --name '^Quendle2$' | head -n 1
}

# A window's title as the desktop shows it (_NET_WM_NAME, UTF-8 whatever the locale).
window_title() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# The visible window whose title is exactly $1, waited for up to 10 s.
window_titled() {
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      if [ "$(window_title "$w")" = "$1" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Gives the keyboard focus to a window, as a window manager would on a click (Xvfb has none).
focus() {
  xdotool windowfocus "$1" 2>/dev/null || true # a window that has just gone takes no focus
  sleep 0.2
}

# Ends the program with its quit key (F5), as a player would, and waits for it.
end_game() {
  local win="$1"
  focus "$win"
  xdotool key F5
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game" 2>/dev/null; then kill -9 "$game"; fail "the program did not end"; fi
  wait "$game"
}
