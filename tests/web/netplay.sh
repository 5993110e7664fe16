#!/usr/bin/env bash
# Two pages play a match by a room code, then a page and the desktop program (the desktop
# hosting, then the page), in a network namespace of the test's own: its loopback and one
# interface on a reserved range (198.51.100.1/24), a mosquitto there as the rendezvous (MQTT
# for the desktop, WebSockets for the pages), the site served there, chromium and the desktop
# program (under an Xvfb of its own) in it. Every recording checks exact. The namespace, its
# processes and the scratch folder go with the test, pass or fail.
#   netplay.sh SITE_DIR [DESKTOP_PROGRAM] [--bench]
# (--bench: instead, the same world measures the page's own key to canvas against the desktop
# at a 100 ms round trip, bench/page_net_bench.mjs.)
set -euo pipefail
site=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
desktop=${2:-$root/build/quendle2}
[ -x "$desktop" ] || { echo "netplay.sh: no desktop program at $desktop (build it first)" >&2; exit 1; }
command -v mosquitto >/dev/null || { echo "netplay.sh: no mosquitto" >&2; exit 1; }
ns="q2web$$"
if ! ip netns add "$ns" 2>/dev/null; then
  echo "netplay.sh: cannot make network namespaces here (root is needed); skipped"
  exit 77
fi
work=$(mktemp -d)
cleanup() {
  ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
  sleep 0.2
  ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
  ip netns del "$ns" 2>/dev/null || true
  rm -rf "$work" "/etc/netns/$ns"
}
trap cleanup EXIT
# Its names are asked of its own loopback, where nothing answers: no lookup goes anywhere.
mkdir -p "/etc/netns/$ns"
echo "nameserver 127.0.0.1" >"/etc/netns/$ns/resolv.conf"
in_ns() { ip netns exec "$ns" "$@"; }
in_ns ip link set lo up
in_ns ip link add web0 type veth peer name web1
in_ns ip addr add 198.51.100.1/24 dev web0
in_ns ip link set web0 up
in_ns ip link set web1 up
# The browser gathers its addresses on the interface of the default route: one into the test's
# own network, which leads nowhere (the namespace has no link out of it).
in_ns ip route add default dev web0
# (Debian's mosquitto opens a WebSockets listener only beside a plain one; the desktop's.)
cat >"$work/mosquitto.conf" <<CONF
listener 1883 198.51.100.1
listener 9001
socket_domain ipv4
protocol websockets
allow_anonymous true
persistence false
CONF
in_ns mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
(cd "$(dirname "$site")" && exec ip netns exec "$ns" python3 -u -m http.server 8080 --bind 198.51.100.1) >"$work/server.log" 2>&1 &
for _ in $(seq 50); do
  in_ns bash -c 'exec 3<>/dev/tcp/198.51.100.1/8080 && exec 4<>/dev/tcp/198.51.100.1/9001' 2>/dev/null && break
  sleep 0.1
done
cd "$root"
pages() {
  timeout 240 ip netns exec "$ns" node tests/web/netplay_test.mjs "http://198.51.100.1:8080/$(basename "$site")/" \
    ws://198.51.100.1:9001 ws://198.51.100.1:9009 "$desktop" "$work" "$@"
}
# The desktop program, in the namespace, on an X server of its own.
rm -f "$work/displayfd"
in_ns Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
[ -s "$work/displayfd" ] || { echo "netplay.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/displayfd")" QUENDLE2_PUBLIC_SERVERS=off XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8
mkdir -p "$work/run" && chmod 700 "$work/run"
desk() { # out-file args...
  local out="$1"
  shift
  setsid ip netns exec "$ns" "$desktop" --lang en --router off --unlisted --lobby mqtt://198.51.100.1 \
    "$@" >"$out" 2>&1 &
  game=$!
}
wait_for() { # text file [tenths]
  for _ in $(seq "${3:-200}"); do grep -qF -- "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
fail() { echo "netplay.sh: $*" >&2; exit 1; }

if [ "${3:-}" = --bench ]; then
  rm -f "$work/code"
  timeout 300 ip netns exec "$ns" node bench/page_net_bench.mjs \
    "http://198.51.100.1:8080/$(basename "$site")/" ws://198.51.100.1:9001 "$work" &
  bench=$!
  for _ in $(seq 300); do [ -s "$work/code" ] && break; sleep 0.1; done
  [ -s "$work/code" ] || fail "the page opened no room"
  desk "$work/bench.out" --join "$(cat "$work/code")" --input-delay 0
  wait "$bench"
  exit
fi

pages || { echo "--- mosquitto"; tail -20 "$work/mosquitto.log"; exit 1; }

# A room whose host runs another version of the game: the desktop is told so in one line.
in_ns node tests/web/old_room.mjs mqtt://198.51.100.1 VVVV-VVVV put
desk "$work/old.out" --join vvvv-vvvv
wait_for "the other player's game is another version" "$work/old.out" ||
  fail "a room of another version was not told: $(cat "$work/old.out")"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
in_ns node tests/web/old_room.mjs mqtt://198.51.100.1 VVVV-VVVV clear

# The desktop hosts; the page joins by the code.
desk "$work/host.out" --host --record "$work/host.q2r"
wait_for "room code: " "$work/host.out" || fail "the desktop showed no room code: $(cat "$work/host.out")"
code=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/host.out" | head -n 1)
pages join "$code" || fail "the page did not play the desktop's room: $(cat "$work/host.out")"
grep -q "playing white against WebRTC over a page's data channel" "$work/host.out" ||
  fail "the desktop did not say it played over the page's data channel: $(cat "$work/host.out")"
wait_for "the other player left" "$work/host.out" || fail "the desktop was not told: $(cat "$work/host.out")"
# Ended as a player ends it: the recording gets its end mark.
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
out=$("$desktop" --check-replay "$work/host.q2r.net1") || fail "the desktop's match does not replay: $out"

# The page hosts; the desktop joins by the code.
rm -f "$work/code"
pages host &
page=$!
for _ in $(seq 300); do [ -s "$work/code" ] && break; sleep 0.1; done
[ -s "$work/code" ] || fail "the page opened no room"
desk "$work/join.out" --join "$(cat "$work/code")" --record "$work/join.q2r"
wait "$page" || fail "the page did not play the desktop that joined: $(cat "$work/join.out")"
grep -q "playing red against WebRTC over a page's data channel" "$work/join.out" ||
  fail "the desktop did not say it played over the page's data channel: $(cat "$work/join.out")"
wait_for "the other player left" "$work/join.out" || fail "the desktop was not told: $(cat "$work/join.out")"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
out=$("$desktop" --check-replay "$work/join.q2r.net1") || fail "the desktop's match does not replay: $out"
echo "netplay: two pages, a page joining the desktop and the desktop joining a page each played a match by room code; every recording replays exactly; a room of another version was told"
