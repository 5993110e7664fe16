#!/usr/bin/env bash
# Matches by room code between homes that forward nothing, in network namespaces of the
# test's own (documentation, private and shared addresses only; all removed when the test
# ends, pass or fail): an "internet" with the rendezvous (mosquitto) and a STUN and TURN server
# (coturn), and homes, each behind a router of its own that lets no new packet in. With the
# usual home NAT each side finds its path through its router; behind routers that map every
# destination to another port (symmetric NATs) only the relay joins them, and without one (a
# usual NAT facing a symmetric one, a relay that refuses) the rendezvous itself carries the
# match, and says so; a relay that refuses the password is said (and costs no path that works
# without it). A home behind
# its provider's NAT too (a carrier NAT in 100.64.0.0/10) plays through both; homes with IPv6
# alone, behind firewalls that let nothing new in, play directly. Both sides' recordings of
# every match that plays replay exactly. A match through NAT, and one over IPv6, outlives its
# network going for three seconds; one whose network goes for eight ends cleanly on both sides.
set -euo pipefail
bin="$1"
for tool in mosquitto turnserver nft; do
  command -v "$tool" >/dev/null || { echo "nat.sh: $tool is missing; skipped"; exit 77; }
done
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/netns.sh"
namespaces_or_skip
. "$(dirname "$0")/natworld.sh"
home 1
home 2
# The servers' names, as the homes' resolver knows them (`ip netns exec` puts a namespace's
# own /etc/netns/NAME/hosts over /etc/hosts).
for n in 1 2; do
  mkdir -p "/etc/netns/q2h$n$$"
  echo "203.0.113.1 stun.quendle2.test turn.quendle2.test" >"/etc/netns/q2h$n$$/hosts"
  # Any other name is asked of a resolver on the home's own loopback, which refuses at once.
  echo "nameserver 127.0.0.1" >"/etc/netns/q2h$n$$/resolv.conf"
done

# Home 3: its router's outside address is the provider's shared one (100.64.0.3), behind
# the provider's NAT (203.0.113.13), which masquerades as carrier NATs do (one outside port
# for an inside one) and lets nothing new in either.
# (The provider's NAT is router "c": its WAN side on the internet, its LAN side router 3's WAN.)
cgn="q2rc$$" r3="q2r3$$" h3="q2h3$$"
make_namespaces "$cgn" "$r3" "$h3"
wan c
ip link add "qlc$$" type veth peer name "qw3$$"
ip link set "qlc$$" netns "$cgn"
ip link set "qw3$$" netns "$r3"
ip link add "ql3$$" type veth peer name "qh3$$"
ip link set "ql3$$" netns "$r3"
ip link set "qh3$$" netns "$h3"
ip -n "$cgn" addr add 203.0.113.13/24 dev "qwc$$"
ip -n "$cgn" addr add 100.64.0.1/24 dev "qlc$$"
ip -n "$r3" addr add 100.64.0.3/24 dev "qw3$$"
ip -n "$r3" addr add 10.3.0.1/24 dev "ql3$$"
ip -n "$h3" addr add 10.3.0.2/24 dev "qh3$$"
for l in "qwc$$" "qlc$$"; do ip -n "$cgn" link set "$l" up; done
for l in "qw3$$" "ql3$$"; do ip -n "$r3" link set "$l" up; done
ip -n "$h3" link set "qh3$$" up
ip -n "$r3" route add default via 100.64.0.1
ip -n "$h3" route add default via 10.3.0.1
ip netns exec "$cgn" sysctl -qw net.ipv4.ip_forward=1
ip netns exec "$r3" sysctl -qw net.ipv4.ip_forward=1

# Homes 4 and 5: IPv6 alone (2001:db8:n::2), each behind a router (2001:db8::n on the
# internet) that forwards and lets nothing new in.
home6() { # n
  local n=$1
  local r="q2r$n$$" h="q2h$n$$"
  make_namespaces "$r" "$h"
  wan "$n"
  ip link add "ql$n$$" type veth peer name "qh$n$$"
  ip link set "ql$n$$" netns "$r"
  ip link set "qh$n$$" netns "$h"
  ip -n "$r" addr add "2001:db8::$n/64" dev "qw$n$$" nodad
  ip -n "$r" addr add "2001:db8:$n::1/64" dev "ql$n$$" nodad
  ip -n "$h" addr add "2001:db8:$n::2/64" dev "qh$n$$" nodad
  for l in "qw$n$$" "ql$n$$"; do ip -n "$r" link set "$l" up; done
  ip -n "$h" link set "qh$n$$" up
  ip -n "$h" route add default via "2001:db8:$n::1"
  ip -n "$inet" route add "2001:db8:$n::/64" via "2001:db8::$n"
  ip -n "$r" route add default via 2001:db8::1
  ip netns exec "$r" sysctl -qw net.ipv6.conf.all.forwarding=1
  ip netns exec "$r" nft -f - <<NFT
table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    icmpv6 type { packet-too-big, destination-unreachable, time-exceeded } accept
    iifname "ql$n$$" oifname "qw$n$$" accept
  }
}
NFT
}
ip netns exec "$inet" sysctl -qw net.ipv6.conf.all.forwarding=1
home6 4
home6 5

cat >"$work/mosquitto.conf" <<CONF
listener 1883 203.0.113.1
listener 1883 2001:db8::1
allow_anonymous true
persistence false
CONF
ip netns exec "$inet" mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
pids+=($!)
# STUN, and TURN for one user, relaying to no private address (as a relay on the internet
# should be set up).
password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
ip netns exec "$inet" turnserver -n --listening-ip=203.0.113.1 --listening-ip=2001:db8::1 \
  --relay-ip=203.0.113.1 --listening-port=3478 --lt-cred-mech --user="q2:$password" \
  --realm=quendle2.test --denied-peer-ip=10.0.0.0-10.255.255.255 \
  --denied-peer-ip=100.64.0.0-100.127.255.255 --no-tls --no-dtls --no-cli --log-file=stdout \
  --simple-log --pidfile="$work/turn.pid" >"$work/turn.log" 2>&1 &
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
# A host in home $host_home, a joiner in home $join_home by its code, both recording; sets
# joined_ms. host_opts and join_opts are each side's own options.
host_home=1 join_home=2 host_opts=() join_opts=()
match_by_code() { # name [options of both...]
  local name=$1
  shift
  start_game "$work/$name.host.out" ip netns exec "q2h$host_home$$" "$bin" --lang en --host \
    --unlisted --router off --record "$work/$name.host.q2r" "${lobby[@]}" "$@" "${host_opts[@]}"
  wait_for "room code: " "$work/$name.host.out" ||
    fail "$name: no room code: $(cat "$work/$name.host.out")"
  local code t0
  code=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/$name.host.out")
  t0=$(date +%s%3N)
  start_game "$work/$name.join.out" ip netns exec "q2h$join_home$$" "$bin" --lang en \
    --join "$code" --record "$work/$name.join.q2r" "${lobby[@]}" "$@" "${join_opts[@]}"
  # Playing, or told why not (which ends the joiner's waiting).
  for _ in $(seq 200); do
    grep -qE "playing red|no path to the other player:|there is no room" "$work/$name.join.out" && break
    sleep 0.1
  done
  grep -q "playing red" "$work/$name.join.out" && joined_ms=$(($(date +%s%3N) - t0))
}
end_match() {
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  # Each program ends its recording as it ends: wait until both are gone (a loaded machine
  # takes its time), not a fixed moment.
  local g _
  for g in "${groups[@]}"; do
    for _ in $(seq 100); do kill -0 -- "-$g" 2>/dev/null || break; sleep 0.1; done
  done
  groups=()
}
# A match that played: on both sides, over the path said, for a moment; then both
# recordings replay exactly.
played() { # name kind
  local name=$1 kind=$2
  wait_for "playing white" "$work/$name.host.out" ||
    fail "$name: the host never played: $(cat "$work/$name.host.out")"
  grep -q "the path to the other player: $kind" "$work/$name.join.out" ||
    fail "$name: not $kind: $(cat "$work/$name.join.out")"
  # Each side's match line says the path and its round trip.
  grep -qE "playing red against \S+ $kind \(round trip [0-9]+ ms\)" "$work/$name.join.out" ||
    fail "$name: the joiner's match line: $(cat "$work/$name.join.out")"
  grep -qE "playing white against \S+ $kind \(round trip [0-9]+ ms\)" "$work/$name.host.out" ||
    fail "$name: the host's match line: $(cat "$work/$name.host.out")"
  sleep 1
  end_match
  local side out
  for side in host join; do
    for _ in $(seq 30); do [ -s "$work/$name.$side.q2r.net1" ] && break; sleep 0.1; done
    out=$("$bin" --check-replay "$work/$name.$side.q2r.net1") ||
      fail "$name: the $side's recording: $out"
  done
}

# A home's router (home 1's unless told) passes nothing for $2 seconds, then all again, while a
# match is on.
outage() { # name seconds [home]
  local name=$1 router="q2r${3:-1}$$"
  wait_for "playing white" "$work/$name.host.out" ||
    fail "$name: the host never played: $(cat "$work/$name.host.out")"
  sleep 3.5 # into the match, where the path's keep-alive is due
  ip netns exec "$router" nft -f - <<NFT
table inet outage {
  chain forward { type filter hook forward priority -10; policy drop; }
}
NFT
  sleep "$2"
  ip netns exec "$router" nft delete table inet outage
}
# Both sides waited through an outage shorter than the match's silence limit (five seconds),
# and play on when the network is back, for good.
survived() { # name
  sleep 12
  for side in host join; do
    grep -E "no answer|left|stopped working|ended" "$work/$1.$side.out" &&
      fail "the $side's match did not survive a 3 s outage: $(cat "$work/$1.$side.out")"
    # It waited, and went on (in a window in the background, said so).
    sed -n '/waiting for /,$p' "$work/$1.$side.out" | grep -qE "playing on as|the match goes on" ||
      fail "the $side did not play on after the outage: $(cat "$work/$1.$side.out")"
  done
}

# NAT_REPEAT=N (the bench): the direct and the relayed match N times each, for their medians.
repeat=${NAT_REPEAT:-1}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
router_nat 1 cone
router_nat 2 cone
cone_all=()
for i in $(seq "$repeat"); do
  match_by_code "cone$i" || fail "cone: no match: $(cat "$work/cone$i.join.out") / $(cat "$work/cone$i.host.out")"
  cone_all+=("$joined_ms")
  if [ "$i" = 1 ]; then
    # The network goes for three seconds during the match: both sides wait, and play on.
    outage cone1 3
    survived cone1
  fi
  played "cone$i" "through NAT"
done
cone_ms=$(median "${cone_all[@]}")
# Eight seconds, longer than the silence limit: both sides end the match cleanly, each saying
# so, and both recordings replay.
cut8() { # name [home]
  local name=$1 side out
  match_by_code "$name" || fail "$name: no match: $(cat "$work/$name.join.out") / $(cat "$work/$name.host.out")"
  outage "$name" 8 "${2:-1}"
  for side in host join; do
    wait_for "lost the other player: no answer for 5 s" "$work/$name.$side.out" 50 ||
      fail "the $side did not end an 8 s outage cleanly: $(cat "$work/$name.$side.out")"
  done
  end_match
  for side in host join; do
    out=$("$bin" --check-replay "$work/$name.$side.q2r.net1") || fail "$name: the $side's recording: $out"
  done
}
cut8 cut8
# A relay that refuses the password, and one that is not there: said, and the path through the
# two NATs, which needs no relay, still plays.
# Which of the two it is, is told: the one there answers a plain STUN ask.
for relay in "refused:q2:wrong@203.0.113.1:refused the user or password" \
  "down:q2:wrong@203.0.113.99:does not answer"; do
  how=${relay%%:*} said=${relay##*:} relay=${relay#*:}
  join_opts=(--turn "turn://${relay%:*}")
  match_by_code "relay$how" || fail "$how relay: no match: $(cat "$work/relay$how.join.out")"
  wait_for "$said; looking for a path without it" "$work/relay$how.join.out" 50 ||
    fail "$how relay: not told: $(cat "$work/relay$how.join.out")"
  played "relay$how" "through NAT"
done
# A STUN server that does not answer (nobody is at its address): said as such, and it is why
# no path was found, not that a relay is needed; the rendezvous carries the match.
through="relayed through the rendezvous"
join_opts=(--stun 203.0.113.99)
match_by_code nostun || fail "nostun: no match: $(cat "$work/nostun.join.out") / $(cat "$work/nostun.host.out")"
grep -q "the STUN server 203.0.113.99:3478 did not answer" "$work/nostun.join.out" ||
  fail "a silent STUN server was not told: $(cat "$work/nostun.join.out")"
grep -q "no path to the other player (the STUN server did not answer); the match goes through the rendezvous instead" \
  "$work/nostun.join.out" || fail "no path, not told why: $(cat "$work/nostun.join.out")"
played nostun "$through"
join_opts=()

# A usual NAT facing a symmetric one, no relay: no pair of theirs ever answers, and the match
# goes through the rendezvous. (The joiner's STUN server by a name nobody knows: said, and the
# path gathered without it.)
router_nat 1 cone
router_nat 2 symmetric
join_opts=(--stun nosuch.quendle2.test)
match_by_code symmetric ||
  fail "symmetric: no match: $(cat "$work/symmetric.join.out") / $(cat "$work/symmetric.host.out")"
rendezvous_ms=$joined_ms
grep -q "no path to the other player (no direct path between the two routers; a TURN relay is needed: --turn); the match goes through the rendezvous instead" \
  "$work/symmetric.join.out" || fail "symmetric: not told: $(cat "$work/symmetric.join.out")"
grep -q "cannot find nosuch.quendle2.test" "$work/symmetric.join.out" ||
  fail "a STUN server's unknown name was not told: $(cat "$work/symmetric.join.out")"
played symmetric "$through"
join_opts=()
router_nat 1 symmetric

# The relay, the password out of sight in the environment on one side; the servers by name.
lobby=(--lobby mqtt://203.0.113.1 --stun stun.quendle2.test)
join_opts=(--turn "turn://q2:$password@turn.quendle2.test")
host_opts=(--turn "turn://q2@turn.quendle2.test")
relayed_all=()
for i in $(seq "$repeat"); do
  QUENDLE2_TURN_PASSWORD=$password match_by_code "relayed$i" ||
    fail "relayed: no match: $(cat "$work/relayed$i.join.out") / $(cat "$work/relayed$i.host.out")"
  relayed_all+=("$joined_ms")
  grep -qF "$password" "$work/relayed$i.host.out" "$work/relayed$i.join.out" &&
    fail "the password was shown"
  played "relayed$i" relayed
done
relayed_ms=$(median "${relayed_all[@]}")

# A relay that refuses the password: said, and with no relay on the host's side, no path; the
# rendezvous carries the match.
join_opts=(--turn "turn://q2:wrong@203.0.113.1")
host_opts=()
match_by_code refused || fail "refused: no match: $(cat "$work/refused.join.out")"
wait_for "the relay 203.0.113.1:3478 refused the user or password" "$work/refused.join.out" 50 ||
  fail "refused: not told: $(cat "$work/refused.join.out")"
grep -q "no path to the other player (no path, not even through the relay); the match goes through the rendezvous instead" \
  "$work/refused.join.out" || fail "refused: no path not told: $(cat "$work/refused.join.out")"
played refused "$through"
join_opts=()
lobby=(--lobby mqtt://203.0.113.1 --stun 203.0.113.1)

# Behind the provider's NAT too.
router_nat 1 cone
router_nat c cone # the provider's, as carrier NATs map (one outside port for an inside one)
router_nat 3 cone
join_home=3
match_by_code carrier || fail "carrier: no match: $(cat "$work/carrier.join.out") / $(cat "$work/carrier.host.out")"
carrier_ms=$joined_ms
played carrier "through NAT"

# IPv6 alone, the broker and STUN server by their IPv6 address.
lobby=(--lobby "mqtt://[2001:db8::1]" --stun "[2001:db8::1]")
host_home=4 join_home=5
match_by_code ipv6 || fail "ipv6: no match: $(cat "$work/ipv6.join.out") / $(cat "$work/ipv6.host.out")"
ipv6_ms=$joined_ms
# The host's IPv6 router passes nothing for three seconds: both wait, and play on.
outage ipv6 3 4
survived ipv6
played ipv6 direct
cut8 ipv6cut8 4
[ "$repeat" -gt 1 ] && echo "nat: join by code to playing, median of $repeat: through NAT $cone_ms ms (${cone_all[*]}), relayed $relayed_ms ms (${relayed_all[*]})"
echo "nat: by code through two home NATs in $cone_ms ms (outliving a 3 s outage, ending cleanly after 8 s), relayed in $relayed_ms ms, through the rendezvous (a usual NAT facing a symmetric one) in $rendezvous_ms ms, behind a carrier NAT in $carrier_ms ms, IPv6 alone in $ipv6_ms ms (outliving a 3 s outage, ending cleanly after 8 s); a refused password told; every recording replays"
