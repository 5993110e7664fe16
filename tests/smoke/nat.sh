#!/usr/bin/env bash
# A match by room code between two homes that forward nothing, in network namespaces of the
# test's own (documentation and private addresses only; all removed when the test ends, pass
# or fail): an "internet" with the rendezvous (mosquitto) and a STUN server (coturn), and two
# homes, each behind a router of its own that masquerades and lets no new packet in. With the
# usual home NAT each side finds its path through its router and the match plays over it;
# behind routers that map every destination to another port (symmetric NATs) no direct path
# works, and the player is told so.
set -euo pipefail
bin="$1"
for tool in mosquitto turnserver nft; do
  command -v "$tool" >/dev/null || { echo "nat.sh: $tool is missing; skipped"; exit 77; }
done
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/netns.sh"
namespaces_or_skip
inet="q2inet$$"
make_namespaces "$inet"
ip -n "$inet" link add "qbr$$" type bridge
ip -n "$inet" addr add 203.0.113.1/24 dev "qbr$$"
ip -n "$inet" link set "qbr$$" up

home() { # n: home n (10.n.0.2) behind router n (203.0.113.1n)
  local n=$1
  local r="q2r$n$$" h="q2h$n$$"
  make_namespaces "$r" "$h"
  ip link add "qw$n$$" type veth peer name "qi$n$$" # router's WAN side - the internet
  ip link set "qw$n$$" netns "$r"
  ip link set "qi$n$$" netns "$inet"
  ip -n "$inet" link set "qi$n$$" master "qbr$$"
  ip -n "$inet" link set "qi$n$$" up
  ip link add "ql$n$$" type veth peer name "qh$n$$" # router's LAN side - home
  ip link set "ql$n$$" netns "$r"
  ip link set "qh$n$$" netns "$h"
  ip -n "$r" addr add "203.0.113.1$n/24" dev "qw$n$$"
  ip -n "$r" addr add "10.$n.0.1/24" dev "ql$n$$"
  ip -n "$h" addr add "10.$n.0.2/24" dev "qh$n$$"
  for l in "qw$n$$" "ql$n$$"; do ip -n "$r" link set "$l" up; done
  ip -n "$h" link set "qh$n$$" up
  ip -n "$h" route add default via "10.$n.0.1"
  ip netns exec "$r" sysctl -qw net.ipv4.ip_forward=1
}
# The router's NAT: "cone" (the usual: one outside port for an inside one, whoever it talks
# to) or "symmetric" (another outside port for every destination).
router_nat() { # n cone|symmetric
  local n=$1
  local how="masquerade"
  [ "$2" = symmetric ] && how="masquerade random,fully-random"
  ip netns exec "q2r$n$$" nft -f - <<NFT
flush ruleset
table ip nat {
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    oifname "qw$n$$" $how
  }
}
table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "ql$n$$" oifname "qw$n$$" accept
  }
  # Nothing new comes in, to the router itself either (a packet let in there would hold the
  # outside port its NAT gives the home).
  chain input {
    type filter hook input priority 0; policy accept;
    iifname "qw$n$$" ct state new drop
  }
}
NFT
  ip netns exec "q2r$n$$" conntrack -F 2>/dev/null || true
}
home 1
home 2

cat >"$work/mosquitto.conf" <<CONF
listener 1883 203.0.113.1
allow_anonymous true
persistence false
CONF
ip netns exec "$inet" mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
pids+=($!)
# STUN only: it relays nothing.
ip netns exec "$inet" turnserver -n --listening-ip=203.0.113.1 --listening-port=3478 --stun-only \
  --no-tls --no-dtls --no-cli --log-file=stdout --simple-log --pidfile="$work/turn.pid" \
  >"$work/turn.log" 2>&1 &
pids+=($!)
# Both listening before anyone asks them.
for _ in $(seq 100); do
  ip netns exec "$inet" ss -lun | grep -q '203.0.113.1:3478' &&
    ip netns exec "$inet" ss -ltn | grep -q '203.0.113.1:1883' && break
  sleep 0.1
done
ip netns exec "$inet" ss -lun | grep -q '203.0.113.1:3478' || fail "no STUN server: $(cat "$work/turn.log")"
ip netns exec "$inet" ss -ltn | grep -q '203.0.113.1:1883' || fail "no broker: $(cat "$work/broker.log")"
start_xvfb
lobby=(--lobby mqtt://203.0.113.1 --stun 203.0.113.1)

wait_for() { # text file [tenths]
  for _ in $(seq "${3:-100}"); do grep -qF -- "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
# A host in home 1, a joiner in home 2 by its code; prints the joiner's output file.
match_by_code() { # name [options of both...]
  local name=$1
  shift
  start_game "$work/$name.host.out" ip netns exec "q2h1$$" "$bin" --lang en --host --unlisted \
    --router off "${lobby[@]}" "$@"
  wait_for "room code: " "$work/$name.host.out" ||
    fail "$name: no room code: $(cat "$work/$name.host.out")"
  local code t0
  code=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/$name.host.out")
  t0=$(date +%s%3N)
  start_game "$work/$name.join.out" ip netns exec "q2h2$$" "$bin" --lang en --join "$code" \
    "${lobby[@]}" "$@"
  wait_for "playing red" "$work/$name.join.out" 150 && joined_ms=$(($(date +%s%3N) - t0))
}
end_match() {
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  groups=()
  sleep 0.5
}

router_nat 1 cone
router_nat 2 cone
match_by_code cone || fail "cone: no match: $(cat "$work/cone.join.out") / $(cat "$work/cone.host.out")"
wait_for "playing white" "$work/cone.host.out" || fail "cone: the host never played: $(cat "$work/cone.host.out")"
grep -q "the path to the other player: through NAT" "$work/cone.join.out" ||
  fail "cone: not through NAT: $(cat "$work/cone.join.out")"
cone_ms=$joined_ms
end_match

router_nat 1 symmetric
router_nat 2 symmetric
match_by_code symmetric && fail "symmetric: a direct path played: $(cat "$work/symmetric.join.out")"
grep -q "no path to the other player: no direct path between the two routers; a relay would be needed" \
  "$work/symmetric.join.out" || fail "symmetric: not told: $(cat "$work/symmetric.join.out")"
end_match
echo "nat: by code through two home NATs in $cone_ms ms; symmetric NATs told no direct path works"
