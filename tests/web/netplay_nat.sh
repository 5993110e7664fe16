#!/usr/bin/env bash
# Pages and the desktop program play by room code from two homes, in the NAT test's internet
# (network namespaces of the test's own): behind the usual home NATs the page joins the
# desktop's room, and a page in each home plays the other, through NAT; behind symmetric NATs
# the page opens a room and the desktop joins it, and then another page does, through the TURN
# relay (coturn), and the page says "relayed". The rendezvous is one mosquitto (MQTT for the desktop, WebSockets for the
# pages), the site is served on the internet, chromium runs in home 1 (and 2) and the desktop
# in home 2. Every recording checks exact.
#   netplay_nat.sh SITE_DIR DESKTOP_PROGRAM
set -euo pipefail
site=$(cd "$1" && pwd)
bin="$2"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
for tool in mosquitto turnserver nft; do
  command -v "$tool" >/dev/null || { echo "netplay_nat.sh: $tool is missing; skipped"; exit 77; }
done
work=$(mktemp -d)
. "$root/tests/smoke/lib.sh"
. "$root/tests/smoke/netns.sh"
namespaces_or_skip
. "$root/tests/smoke/natworld.sh"
home 1
home 2
for n in 1 2; do
  # Any name is asked of a resolver on the home's own loopback, which refuses at once.
  mkdir -p "/etc/netns/q2h$n$$"
  echo "nameserver 127.0.0.1" >"/etc/netns/q2h$n$$/resolv.conf"
done
# (Debian's mosquitto opens a WebSockets listener only beside a plain one.)
cat >"$work/mosquitto.conf" <<CONF
listener 1883 203.0.113.1
listener 9001
socket_domain ipv4
protocol websockets
allow_anonymous true
persistence false
CONF
ip netns exec "$inet" mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
pids+=($!)
password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
ip netns exec "$inet" turnserver -n --listening-ip=203.0.113.1 --relay-ip=203.0.113.1 \
  --listening-port=3478 --lt-cred-mech --user="q2:$password" --realm=quendle2.test \
  --denied-peer-ip=10.0.0.0-10.255.255.255 --no-tls --no-dtls --no-cli --log-file=stdout \
  --simple-log --pidfile="$work/turn.pid" >"$work/turn.log" 2>&1 &
pids+=($!)
ip netns exec "$inet" python3 -u "$here/serve.py" "$(dirname "$site")" 203.0.113.1 8080 >"$work/site.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  ip netns exec "$inet" ss -lun | grep -q '203.0.113.1:3478' &&
    ip netns exec "$inet" ss -ltn | grep -q ':9001' &&
    ip netns exec "$inet" ss -ltn | grep -q '203.0.113.1:8080' && break
  sleep 0.1
done
ip netns exec "$inet" ss -ltn | grep -q '203.0.113.1:8080' || fail "no site: $(cat "$work/site.log")"
start_xvfb
wait_for() { # text file [tenths]
  for _ in $(seq "${3:-200}"); do grep -qF -- "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
page() { # mode [code]: the page in home 1 (or $page_home)
  timeout 200 ip netns exec "q2h${page_home:-1}$$" node "$root/tests/web/netplay_test.mjs" \
    "http://203.0.113.1:8080/$(basename "$site")/" ws://203.0.113.1:9001 ws://203.0.113.1:9009 \
    "$bin" "$work" "$@"
}
desk() { # name args...: the desktop in home 2, recording
  local name=$1
  shift
  start_game "$work/$name.out" ip netns exec "q2h2$$" "$bin" --lang en --unlisted --router off \
    --lobby mqtt://203.0.113.1 --stun 203.0.113.1 --record "$work/$name.q2r" "$@"
}
ended() { # name: the desktop told the page left; ended as a player ends it; its match exact
  wait_for "the other player left" "$work/$1.out" || fail "$1: not told: $(cat "$work/$1.out")"
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  for g in "${groups[@]}"; do
    for _ in $(seq 100); do kill -0 -- "-$g" 2>/dev/null || break; sleep 0.1; done
  done
  groups=()
  out=$("$bin" --check-replay "$work/$1.q2r.net1") || fail "$1: the desktop's match does not replay: $out"
}
cd "$root"

# The usual home NATs: the page joins the desktop's room, through NAT.
router_nat 1 cone
router_nat 2 cone
desk cone --host
wait_for "room code: " "$work/cone.out" || fail "cone: no room code: $(cat "$work/cone.out")"
code=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/cone.out" | head -n 1)
NETPLAY_ICE='{"stun":"203.0.113.1:3478"}' NETPLAY_PATH=srflx page join "$code" ||
  fail "cone: the page did not play: $(cat "$work/cone.out")"
grep -q "playing white against WebRTC over a page's data channel" "$work/cone.out" ||
  fail "cone: the desktop's match line: $(cat "$work/cone.out")"
ended cone

# Two pages, one in each home, through NAT.
rm -f "$work/code"
NETPLAY_ICE='{"stun":"203.0.113.1:3478"}' NETPLAY_PATH=srflx NETPLAY_NAME=-home1 page host &
hosting=$!
pids+=($hosting)
for _ in $(seq 300); do [ -s "$work/code" ] && break; sleep 0.1; done
[ -s "$work/code" ] || fail "pages: the first page opened no room"
NETPLAY_ICE='{"stun":"203.0.113.1:3478"}' NETPLAY_PATH=srflx NETPLAY_NAME=-home2 page_home=2 \
  page join "$(cat "$work/code")" || fail "pages: the second page did not play"
wait "$hosting" || fail "pages: the first page did not play"

# Symmetric NATs: only the relay joins them. The page opens the room; the desktop joins.
router_nat 1 symmetric
router_nat 2 symmetric
rm -f "$work/code"
NETPLAY_ICE="{\"stun\":\"203.0.113.1:3478\",\"turn\":\"turn:203.0.113.1:3478\",\"turnUser\":\"q2\",\"turnPassword\":\"$password\"}" \
  NETPLAY_PATH=relay page host &
hosting=$!
pids+=($hosting)
for _ in $(seq 300); do [ -s "$work/code" ] && break; sleep 0.1; done
[ -s "$work/code" ] || fail "relayed: the page opened no room"
desk relayed --join "$(cat "$work/code")" --turn "turn://q2:$password@203.0.113.1"
wait "$hosting" || fail "relayed: the page did not play: $(cat "$work/relayed.out")"
grep -q "playing red against WebRTC over a page's data channel" "$work/relayed.out" ||
  fail "relayed: the desktop's match line: $(cat "$work/relayed.out")"
ended relayed

# Two pages behind symmetric NATs, through the relay.
turned="{\"stun\":\"203.0.113.1:3478\",\"turn\":\"turn:203.0.113.1:3478\",\"turnUser\":\"q2\",\"turnPassword\":\"$password\"}"
rm -f "$work/code"
NETPLAY_ICE="$turned" NETPLAY_PATH=relay NETPLAY_NAME=-relay1 page host &
hosting=$!
pids+=($hosting)
for _ in $(seq 300); do [ -s "$work/code" ] && break; sleep 0.1; done
[ -s "$work/code" ] || fail "relayed pages: the first page opened no room"
NETPLAY_ICE="$turned" NETPLAY_PATH=relay NETPLAY_NAME=-relay2 page_home=2 page join "$(cat "$work/code")" ||
  fail "relayed pages: the second page did not play"
wait "$hosting" || fail "relayed pages: the first page did not play"
echo "netplay_nat: a page joined a desktop and a page joined a page through two home NATs; behind symmetric NATs a desktop joined a page and a page joined a page through the relay; every recording replays exactly"
