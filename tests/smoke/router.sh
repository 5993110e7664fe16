#!/usr/bin/env bash
# Hosting behind a home router, in network namespaces of the test's own (private and
# documentation addresses only; all removed when the test ends, pass or fail): "home" holds
# the host, "router" masquerades home's traffic with nftables and runs the real miniupnpd,
# "outside" holds the joiner. The host asks the router to forward its port and says the
# address to give out; the joiner joins the router's outside address and the match plays;
# once the host ends, the forwarding is gone from the router. The same with NAT-PMP only; and
# with neither answering in the router, the host says so in one line and keeps waiting.
#
# The daemon refuses to forward while its outside address is a reserved one, and every
# address a test may use is reserved: a preloaded shim makes it read another value for its
# outside address (the value it reports to the host); the joiner joins the real one, and no
# packet ever goes to the value read.
set -euo pipefail
bin="$1"
shim="$2"
if ! command -v miniupnpd >/dev/null || ! command -v nft >/dev/null; then
  echo "router.sh: miniupnpd or nft is missing; skipped"
  exit 77
fi
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/netns.sh"
namespaces_or_skip
home="q2home$$"
rtr="q2rtr$$"
outside="q2out$$"
# Never sent to (counted below, and checked to stay 0): only read by the daemon through the
# shim. Not a documentation address: the daemon refuses those and the shared range
# 100.64.0.0/10 as an outside address, so it is the one just past the shared range.
shown_address=100.128.47.52
home2="q2hom2$$" # a second machine of the same home
make_namespaces "$home" "$home2" "$rtr" "$outside"
# The router's LAN side is a bridge with a port for each machine of the home.
ip -n "$rtr" link add "qbr$$" type bridge
ip link add "qh$$" type veth peer name "ql$$" # home - router's LAN side
ip link add "qi$$" type veth peer name "qm$$" # home2 - router's LAN side
ip link add "qw$$" type veth peer name "qo$$" # router's WAN side - outside
ip link set "qh$$" netns "$home"
ip link set "qi$$" netns "$home2"
ip link set "ql$$" netns "$rtr"
ip link set "qm$$" netns "$rtr"
ip link set "qw$$" netns "$rtr"
ip link set "qo$$" netns "$outside"
ip -n "$rtr" link set "ql$$" master "qbr$$"
ip -n "$rtr" link set "qm$$" master "qbr$$"
ip -n "$home" addr add 10.77.0.2/24 dev "qh$$"
ip -n "$home2" addr add 10.77.0.3/24 dev "qi$$"
ip -n "$rtr" addr add 10.77.0.1/24 dev "qbr$$"
ip -n "$rtr" addr add 198.51.100.1/24 dev "qw$$"
ip -n "$outside" addr add 198.51.100.2/24 dev "qo$$"
ip -n "$home" link set "qh$$" up
ip -n "$home2" link set "qi$$" up
for l in "ql$$" "qm$$" "qbr$$" "qw$$"; do ip -n "$rtr" link set "$l" up; done
ip -n "$outside" link set "qo$$" up
ip -n "$home" route add default via 10.77.0.1
ip -n "$home2" route add default via 10.77.0.1
ip netns exec "$rtr" sysctl -qw net.ipv4.ip_forward=1
# The chains the daemon fills (its own set-up script lacks a helper file), and the NAT.
cat >"$work/router.nft" <<NFT
table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "qbr$$" oifname "qw$$" accept
    jump miniupnpd
  }
  chain miniupnpd {
  }
  chain prerouting {
    type nat hook prerouting priority -100; policy accept;
    jump prerouting_miniupnpd
  }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    oifname "qw$$" masquerade
    jump postrouting_miniupnpd
  }
  chain prerouting_miniupnpd {
  }
  chain postrouting_miniupnpd {
  }
}
NFT
ip netns exec "$rtr" nft -f "$work/router.nft"
# The address the daemon reports is only shown: it is on no interface, and no namespace of the
# test has a way out of the test's namespaces. Still, every datagram or packet that any machine
# of the test sends or forwards towards it is counted and dropped there, and the count must
# stay 0.
for ns in "$home" "$home2" "$rtr" "$outside"; do
  ip netns exec "$ns" nft -f - <<NFT
table inet q2watch {
  chain sent { type filter hook output priority -300; ip daddr 100.128.47.0/24 counter drop; }
  chain passed { type filter hook forward priority -300; ip daddr 100.128.47.0/24 counter drop; }
}
NFT
done
sent_to_shown() {
  local ns n=0 c
  for ns in "$home" "$home2" "$rtr" "$outside"; do
    for c in $(ip netns exec "$ns" nft list table inet q2watch | grep -oP 'packets \K\d+'); do
      n=$((n + c))
    done
  done
  echo "$n"
}
sleep 1
start_xvfb

start_router() { # upnp natpmp [system_uptime] (yes|no each)
  cat >"$work/miniupnpd.conf" <<CONF
ext_ifname=qw$$
listening_ip=qbr$$
port=0
enable_upnp=$1
enable_natpmp=$2
secure_mode=yes
system_uptime=${3:-yes}
upnp_table_name=filter
upnp_nat_table_name=filter
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
uuid=3b9b1c4e-5e1a-4d1e-9c3e-0d2a7f6e1a2b
lease_file=$work/leases
allow 1024-65535 10.77.0.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
  ip netns exec "$rtr" env LD_PRELOAD="$shim" QUENDLE2_SHIM_IFNAME="qw$$" \
    QUENDLE2_SHIM_ADDRESS="$shown_address" \
    miniupnpd -d -f "$work/miniupnpd.conf" -P "$work/miniupnpd.pid" >"$work/router.$1$2.log" 2>&1 &
  router_pid=$!
  pids+=($router_pid)
  sleep 1
  kill -0 "$router_pid" 2>/dev/null || fail "miniupnpd did not start: $(cat "$work/router.$1$2.log")"
}
stop_router() {
  kill "$router_pid" 2>/dev/null || true
  wait "$router_pid" 2>/dev/null || true
}
# A router that restarts forgets its forwardings (and the daemon listens on another port).
restart_router() { # upnp natpmp [system_uptime]
  stop_router
  for c in prerouting_miniupnpd postrouting_miniupnpd miniupnpd; do
    ip netns exec "$rtr" nft flush chain inet filter "$c"
  done
  rm -f "$work/leases"
  start_router "$@"
}
forwarded() { # port: whether the router forwards it now
  # Read whole first: grep -q ending the pipe early would fail it under pipefail.
  ip netns exec "$rtr" nft list chain inet filter prerouting_miniupnpd >"$work/chain"
  grep -q "dport $1 " "$work/chain"
}

# One match through the router: the host says the address to hand out, the joiner joins the
# router's outside address, both play; after the host ends, the forwarding is gone.
play_through() { # name port how
  local name=$1 port=$2 how=$3
  local t0
  t0=$(date +%s%3N)
  start_game "$work/$name.host.out" ip netns exec "$home" "$bin" --lang en --host "$port" --unlisted
  local host=$game
  for _ in $(seq 120); do grep -q "give the other player" "$work/$name.host.out" && break; sleep 0.05; done
  local shown_ms=$(($(date +%s%3N) - t0))
  grep -q "give the other player: $shown_address:$port (the router forwards UDP port $port)" \
    "$work/$name.host.out" || fail "$name: no address to give out: $(cat "$work/$name.host.out")"
  forwarded "$port" || fail "$name: the router forwards nothing: $(cat "$work/chain")"
  start_game "$work/$name.join.out" ip netns exec "$outside" "$bin" --lang en --join "198.51.100.1:$port"
  local joiner=$game
  for out in host join; do
    for _ in $(seq 100); do grep -q "playing" "$work/$name.$out.out" && break; sleep 0.1; done
    grep -q "playing" "$work/$name.$out.out" || fail "$name: the $out never played: $(cat "$work/$name.$out.out")"
  done
  kill -TERM "$host" # as F5 does
  wait "$host" 2>/dev/null || true
  forwarded "$port" && fail "$name: the forwarding stayed after the host ended"
  kill -- "-$joiner" 2>/dev/null || true
  echo "  $name: $how; from --host to the address shown: $shown_ms ms"
}

start_router yes yes
play_through upnp 47531 "UPnP: forwarded, played through the router, removed at the end"
stop_router
start_router no yes
play_through natpmp 47532 "NAT-PMP only: forwarded, played, removed"
stop_router

wait_for() { # text file [tenths]
  for _ in $(seq "${3:-100}"); do grep -qF -- "$1" "$2" && return 0; sleep 0.1; done
  return 1
}

# A second machine of the home hosts on the same port through a router with UPnP only: the
# router's next port forwards to it, each host says which, and a player outside plays it there.
start_router yes no
start_game "$work/first.out" ip netns exec "$home" "$bin" --lang en --host 47541 --unlisted
first=$game
wait_for "give the other player" "$work/first.out" 60 || fail "the first host: $(cat "$work/first.out")"
grep -qF "give the other player: $shown_address:47541 (the router forwards UDP port 47541); on this network: 10.77.0.2:47541" \
  "$work/first.out" || fail "the first host's address: $(cat "$work/first.out")"
start_game "$work/second.out" ip netns exec "$home2" "$bin" --lang en --host 47541 --unlisted
second=$game
wait_for "give the other player" "$work/second.out" 60 || fail "the second host: $(cat "$work/second.out")"
grep -qF "give the other player: $shown_address:47542 (the router forwards its UDP port 47542 to this machine's port 47541); on this network: 10.77.0.3:47541" \
  "$work/second.out" || fail "the second host's address: $(cat "$work/second.out")"
start_game "$work/second.join.out" ip netns exec "$outside" "$bin" --lang en --join 198.51.100.1:47542
joiner=$game
for out in second second.join; do
  wait_for "playing" "$work/$out.out" || fail "$out never played: $(cat "$work/$out.out")"
done
kill -TERM "$first" "$second"
wait "$first" "$second" 2>/dev/null || true
kill -- "-$joiner" 2>/dev/null || true
forwarded 47541 && fail "the first host's forwarding stayed"
forwarded 47542 && fail "the second host's forwarding stayed"
echo "  two machines of one home host on one port through UPnP: 47541 and 47542, played on 47542"

# The router restarts, forgetting the forwarding, its UPnP daemon listening elsewhere: the
# host (asking every half second here) says so and has the port forwarded again; at the end
# its removal finds the daemon where it is now; the library's complaints stay off the output.
start_game "$work/restart.out" ip netns exec "$home" env QUENDLE2_ROUTER_CHECK_MS=500 \
  "$bin" --lang en --host 47543 --unlisted
host=$game
wait_for "give the other player: $shown_address:47543" "$work/restart.out" 60 ||
  fail "before the restart: $(cat "$work/restart.out")"
restart_router yes no
wait_for "the router had dropped the port's forwarding (did it restart?) and forwards it again: give the other player: $shown_address:47543" \
  "$work/restart.out" || fail "after the router's restart: $(cat "$work/restart.out")"
forwarded 47543 || fail "the router does not forward again: $(cat "$work/chain")"
kill -TERM "$host"
wait "$host" 2>/dev/null || true
forwarded 47543 && fail "the forwarding stayed after the host ended (asked at the old place?)"
grep -qi "connection refused" "$work/restart.out" && fail "the library's complaint reached the output: $(cat "$work/restart.out")"
stop_router
echo "  UPnP: a restarted router forwards again and is cleaned up where it listens now"

# The same through NAT-PMP, the router coming back with another outside address (its epoch
# says it restarted): the host gives the new address.
start_router no yes no
start_game "$work/renat.out" ip netns exec "$home" env QUENDLE2_ROUTER_CHECK_MS=500 \
  "$bin" --lang en --host 47544 --unlisted
host=$game
wait_for "give the other player: $shown_address:47544" "$work/renat.out" 60 ||
  fail "before the restart: $(cat "$work/renat.out")"
old_address=$shown_address
shown_address=100.128.47.53
restart_router no yes no
wait_for "forwards it again: give the other player: $shown_address:47544" "$work/renat.out" ||
  fail "after the restart with a new address: $(cat "$work/renat.out")"
forwarded 47544 || fail "the router does not forward again: $(cat "$work/chain")"
kill -TERM "$host"
wait "$host" 2>/dev/null || true
forwarded 47544 && fail "the forwarding stayed after the host ended"
shown_address=$old_address
stop_router
echo "  NAT-PMP: a restarted router with a new outside address forwards again; the new one given"

# A router with neither (the daemon will not run with both off: none runs).
start_game "$work/none.host.out" ip netns exec "$home" "$bin" --lang en --host 47533 --unlisted
for _ in $(seq 60); do grep -q "the router did not open the port" "$work/none.host.out" && break; sleep 0.1; done
grep -q "the router did not open the port: .*; on a LAN nothing is needed" "$work/none.host.out" ||
  fail "a router that forwards nothing was not told: $(cat "$work/none.host.out")"
[ "$(grep -c "router did not open" "$work/none.host.out")" = 1 ] || fail "told more than once"
sleep 1
kill -0 "$game" 2>/dev/null || fail "the host stopped waiting"
grep -q "waiting for the other player on port 47533" "$work/none.host.out" || fail "the host is not waiting"
kill -- "-$game" 2>/dev/null || true

# A router that is itself behind the provider's NAT (its outside address in the shared range):
# a newer daemon (Debian 13's) tells that address, and the host says what it means; an older
# one (Debian 12's) calls itself not connected over UPnP and has no outside address over
# NAT-PMP, and the host says that. Either way one line, no address given out, and the host
# keeps waiting for a player on the LAN.
shown_address=100.64.0.2
start_router yes yes
start_game "$work/behind.out" ip netns exec "$home" "$bin" --lang en --host 47534 --unlisted
for _ in $(seq 60); do grep -q "router" "$work/behind.out" && break; sleep 0.1; done
grep -q "your router is behind another NAT (the provider's shared address, or a private one): players outside cannot reach this host; let the other player host, or play by room code (--lobby)" \
  "$work/behind.out" ||
  grep -q "the router did not open the port: the UPnP router is not connected; the NAT-PMP router has no public outside address (it may be behind another NAT); on a LAN nothing is needed" \
    "$work/behind.out" || fail "a router behind another NAT was not told: $(cat "$work/behind.out")"
[ "$(grep -c "router" "$work/behind.out")" = 1 ] || fail "told more than once: $(cat "$work/behind.out")"
grep -q "give the other player" "$work/behind.out" && fail "an address nobody reaches was given out"
forwarded 47534 && fail "the router forwards for nothing"
kill -0 "$game" 2>/dev/null || fail "the host behind another NAT stopped waiting"
kill -- "-$game" 2>/dev/null || true
stop_router
[ "$(sent_to_shown)" = 0 ] || fail "$(sent_to_shown) packets went towards the address only shown (100.128.47.0/24)"
echo "router: UPnP and NAT-PMP forward and remove the port; a router with neither, or with no outside address, is told in one line; nothing was sent towards the address only shown"
