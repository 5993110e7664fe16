# Shared by the tests that run the real program under Xvfb. Source it after setting `work`
# to a scratch folder; it starts its own X server on a free display (-displayfd) and its
# own session bus, and ends them, with every program started through `start_game` and all
# that program started (its process group), when the test ends, pass or fail. Set
# keep_work_on_failure=1 to keep the scratch folder of a failed run (its path is printed).
fail() { echo "${0##*/}: $*" >&2; exit 1; }
# No public rendezvous or STUN server: a test reaches nothing outside the machine.
export QUENDLE2_PUBLIC_SERVERS=off

pids=()   # processes to end
groups=() # process groups to end
keep_work_on_failure=${KEEP:-0}
cleanup() {
  local rc=$?
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # What ignored the polite signal goes now: nothing of the test outlives it.
  sleep 0.2
  for g in "${groups[@]}"; do kill -9 -- "-$g" 2>/dev/null || true; done
  if [ "$rc" -ne 0 ] && [ "$keep_work_on_failure" = 1 ]; then
    echo "${0##*/}: the run's files are kept in $work" >&2
    return
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The X tools print window titles in UTF-8 only under a UTF-8 locale, whatever the caller's
# (C.UTF-8 is always there on Debian); a program that should see another locale is given it.
export LC_ALL=C.UTF-8
# The program keeps the player's settings: each test keeps its own, starting from none.
export XDG_CONFIG_HOME="$work/config"
# Qt complains on stderr without a runtime folder; the tests read that stream.
mkdir -p "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

# A server that takes the display number of one just ending (another test's, side by side) can
# lose its sockets to that one's clean-up and be unreachable: then another server is started.
start_xvfb() { # [WIDTHxHEIGHT] (800x600: the game opens at scale 1); sets xvfb_pid
  local attempt xvfb size=${1:-800x600}
  for attempt in 1 2 3; do
    rm -f "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
    xvfb=$!
    pids+=($xvfb)
    for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
    [ -s "$work/displayfd" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$work/displayfd")"
    for _ in $(seq 50); do
      if xdpyinfo >/dev/null 2>&1; then
        # xdpyinfo may reach it by its abstract name alone; a program in a network namespace
        # of a test's needs its socket file, which a server of the same number ending just
        # now may have taken with it.
        sleep 0.2
        [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ] || break
        start_bus
        xvfb_pid=$xvfb # the server's own (a test may end it)
        return
      fi
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
  done
  fail "no X server could be reached"
}

# Two X servers, as two machines' screens: sets host_display and join_display (and xvfb_pid,
# the second's).
start_two_displays() {
  start_xvfb
  host_display=$DISPLAY
  rm -f "$work/displayfd" "$work/bus"
  start_xvfb
  join_display=$DISPLAY
}

# The port a host says it waits on, read from its output file once it says it (empty if it
# never does).
host_port() { # out-file
  for _ in $(seq 100); do grep -q "on port [0-9]" "$1" 2>/dev/null && break; sleep 0.1; done
  sed -n 's/.*on port \([0-9]*\).*/\1/p' "$1" | head -n 1
}

# The port a helper of the tests (the relay, the probe) prints as "port N", once printed.
printed_port() { # out-file
  for _ in $(seq 50); do [ -s "$1" ] && break; sleep 0.1; done
  sed -n 's/^port //p' "$1"
}

# A session bus of the test's own, as a desktop has one: without it the program's D-Bus
# library would launch one by forking, which can hang under the sanitizers.
start_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
  [ -s "$work/bus" ] || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")"
}

# start_game OUT_FILE [ENV=VALUE ...] PROGRAM [ARGS...]: starts the program in the
# background with SDL's dummy audio, in a process group of its own; sets `game` to its pid.
start_game() {
  local out="$1"
  shift
  setsid env SDL_AUDIODRIVER=dummy "$@" >"$out" 2>&1 &
  game=$!
  groups+=("$game")
}

# The left edge of a paddle in court row y, found by its colour in a screenshot (needs
# `menu`, the height of the window's menu bar).
paddle_x() { # shot y red|white
  convert "$1" -crop "280x1+0+$((menu + $2))" txt:- | tr '(),:' '    ' | awk -v side="$3" '
    NR > 1 { r = $3; g = $4; b = $5
      hit = side == "red" ? (r > 150 && g < 110) : (r > 170 && g > 170 && b > 170)
      if (hit && x == "") x = $1 }
    END { print x }'
}

# The first visible window whose name matches $1 (xdotool's regular expression), waited for
# up to 20 s. A search that meets a window going away as it looks (the program's short-lived
# windows at its start) fails: it is tried again.
window_named() {
  local w
  for _ in $(seq 200); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The game's window id, once it is shown.
game_window() {
  window_named '^Quendle2$'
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

# Ends the program with its quit key (F5), as a player would (answering the question a network
# match asks first), and waits for it.
end_game() {
  local win="$1" box
  focus "$win"
  xdotool key F5
  # In a network match F5 asks first ("End the match for both players?"): the player ends it.
  for _ in $(seq 10); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game" 2>/dev/null; then
    box=$(xdotool search --onlyvisible --name '^(End the match|対戦の終了)$' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
      focus "$box"
      xdotool key alt+e
    fi
  fi
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game" 2>/dev/null; then kill -9 "$game"; fail "the program did not end"; fi
  wait "$game"
}
