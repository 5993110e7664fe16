#!/usr/bin/env bash
# Joining by room code through a rendezvous, in network namespaces of the test's own
# (documentation addresses only; all removed when the test ends, pass or fail): "lobby" runs
# the real MQTT broker (mosquitto) and joins the two players' machines on one link. The host
# shows its room's code; a player who types it joins and plays; a third player with the same
# code is told the match is on; a wrong code is told within the deadline; after the match the
# host waits again under a new code; a joiner whose datagrams go nowhere plays through the
# rendezvous itself; one that goes away during the checks frees the room for the next player
# (the old code finds no room); nothing the broker carries names an address or the code; the room is cleared from the
# broker when the host ends; with the broker down, the player is told it cannot be reached. With nothing set, the
# host asks the public rendezvous (over TLS) and STUN server, here names that this test's
# host namespace resolves to its own lobby; with QUENDLE2_PUBLIC_SERVERS=off, nothing.
set -euo pipefail
bin="$1"
if ! command -v mosquitto >/dev/null || ! command -v mosquitto_sub >/dev/null; then
  echo "room.sh: mosquitto or mosquitto_sub is missing; skipped"
  exit 77
fi
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/netns.sh"
namespaces_or_skip
lobby="q2lob$$"
a="q2roA$$"
b="q2roB$$"
make_namespaces "$lobby" "$a" "$b"
ip -n "$lobby" link add "qbr$$" type bridge
for side in a b; do
  ns=${!side}
  ip link add "q$side$$" type veth peer name "q${side}l$$"
  ip link set "q$side$$" netns "$ns"
  ip link set "q${side}l$$" netns "$lobby"
  ip -n "$lobby" link set "q${side}l$$" master "qbr$$"
  ip -n "$lobby" link set "q${side}l$$" up
  ip -n "$ns" link set "q$side$$" up
done
ip -n "$a" addr add 192.0.2.1/24 dev "qa$$"
ip -n "$b" addr add 192.0.2.2/24 dev "qb$$"
ip -n "$lobby" addr add 192.0.2.100/24 dev "qbr$$"
ip -n "$lobby" link set "qbr$$" up
broker=mqtt://192.0.2.100:1883
# What comes into a namespace, counted by the rules given.
count_input() { # namespace rules
  ip netns exec "$1" nft -f - <<NFT
table inet count {
  chain input {
    type filter hook input priority 0; policy accept;
    $2
  }
}
NFT
}
# What the host sends the broker, counted (the bench reports it).
if command -v nft >/dev/null; then
  count_input "$lobby" "ip saddr 192.0.2.1 tcp dport 1883 counter
    udp dport 19302 counter"
fi

cat >"$work/mosquitto.conf" <<CONF
listener 1883 192.0.2.100
allow_anonymous true
persistence false
CONF
start_broker() {
  ip netns exec "$lobby" mosquitto -c "$work/mosquitto.conf" >>"$work/broker.log" 2>&1 &
  broker_pid=$!
  pids+=($broker_pid)
  for _ in $(seq 50); do
    ip netns exec "$lobby" mosquitto_sub -h 192.0.2.100 -t probe -W 1 -C 1 -E >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the broker did not start: $(cat "$work/broker.log")"
}
start_broker
# Anyone subscribed to everything on the broker: it keeps all it sees, printed as text, and
# in hexadecimal to say it again later.
ip netns exec "$lobby" mosquitto_sub -h 192.0.2.100 -t '#' -v -F '%t %p' >"$work/spy.out" 2>&1 &
pids+=($!)
ip netns exec "$lobby" mosquitto_sub -h 192.0.2.100 -t '#' -F '%t %x' >"$work/spy.hex" 2>&1 &
pids+=($!)
start_xvfb

# ROOM_BENCH=path/to/x_latency (the bench): the joiner's own key to its own screen, in the
# direct match and in the one through the rendezvous, in the same run.
key_to_screen() { # pid name
  [ -n "${ROOM_BENCH:-}" ] || return 0
  local w m
  w=$(xdotool search --all --onlyvisible --pid "$1" --name '^Quendle2$' 2>/dev/null | head -n 1)
  [ -n "$w" ] || { echo "room: $2: no window to measure"; return 0; }
  xdotool windowraise "$w" # the two windows lie one over the other (no window manager)
  focus "$w"
  # The menu bar's height, from the red paddle's top row (21 rows into the court): the
  # status line below may take one line or two.
  import -window "$w" "$work/$2.png"
  m=$(convert "$work/$2.png" -crop 280x120+0+0 txt:- | tr '(),:' '    ' | awk '
    NR > 1 && $3 > 150 && $4 < 110 && (top == "" || $2 < top) { top = $2 }
    END { print top == "" ? -1 : top - 21 }')
  [ "$m" -ge 0 ] || { echo "room: $2: no red paddle to measure"; return 0; }
  "$ROOM_BENCH" red "$w" "$m" 100 >"$work/$2.x" 2>"$work/$2.xerr" || true
  [ -s "$work/$2.x" ] || echo "room: $2: nothing measured: $(cat "$work/$2.xerr")"
  sort -n -k2 "$work/$2.x" | awk -v n="$2" '{v[NR] = $2} END {
    if (NR) printf "room: own key to own screen, joiner, %s: p50 %.1f ms, p99 %.1f ms (%d presses)\n",
      n, v[int(0.5 * (NR - 1)) + 1], v[int(0.99 * (NR - 1)) + 1], NR }'
}

wait_for() { # text file [tenths]
  for _ in $(seq "${3:-100}"); do grep -qF -- "$1" "$2" && return 0; sleep 0.1; done
  return 1
}

start_game "$work/host.out" ip netns exec "$a" "$bin" --lang en --host --unlisted --router off \
  --lobby "$broker"
host=$game
wait_for "room code: " "$work/host.out" || fail "no room code: $(cat "$work/host.out")"
code=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/host.out")
[ -n "$code" ] || fail "the code is not XXXX-XXXX: $(cat "$work/host.out")"

# A stranger on the broker sees the room's topic and puts its own in place of the host's word
# (junk, nothing, a megabyte), again and again: the host puts its word back, and a joiner who
# hears nothing it can open asks the room, which only a holder of the code can do.
for _ in $(seq 50); do grep -qaP '^quendle2/[0-9a-f]{32}/host ' "$work/spy.out" && break; sleep 0.1; done
topic=$(grep -aoP '^quendle2/[0-9a-f]{32}(?=/host )' "$work/spy.out" | head -n 1)
[ -n "$topic" ] || fail "the spy saw no room's word: $(cat "$work/spy.out")"
head -c 1048576 /dev/zero | tr '\0' x >"$work/megabyte"
ip netns exec "$lobby" bash -c "for i in \$(seq 40); do
  case \$((i % 3)) in
  0) mosquitto_pub -h 192.0.2.100 -r -t '$topic/host' -m junk ;;
  1) mosquitto_pub -h 192.0.2.100 -r -t '$topic/host' -n ;;
  2) mosquitto_pub -h 192.0.2.100 -r -t '$topic/host' -f '$work/megabyte' ;;
  esac
  sleep 0.15
done" >/dev/null 2>&1 &
stranger=$!
pids+=("$stranger")
sleep 0.5

# The player who has the code joins by it, in lower case as it may be typed.
t0=$(date +%s%3N)
start_game "$work/join.out" ip netns exec "$b" "$bin" --lang en --join "${code,,}" --lobby "$broker"
joiner=$game
for out in host join; do
  wait_for "playing" "$work/$out.out" || fail "the $out never played: $(cat "$work/$out.out")"
done
joined_ms=$(($(date +%s%3N) - t0))
kill "$stranger" 2>/dev/null || true
wait "$stranger" 2>/dev/null || true
key_to_screen "$joiner" direct
# One link between them: the path the two find is direct (over IPv4 or IPv6 link-local).
grep -q "the path to the other player: direct (" "$work/join.out" ||
  fail "not a direct path: $(cat "$work/join.out")"
grep -qE "playing red against \S+ direct \(round trip [0-9]+ ms\)" "$work/join.out" || fail "not over the path: $(cat "$work/join.out")"
# A link-local end names its link (the zone), without which it names no machine.
if grep -q "the path to the other player: direct (.*fe80:" "$work/join.out"; then
  grep -qE "the path to the other player: direct \(\[fe80:[0-9a-f:]+%qb$$\]:[0-9]+ - \[fe80:[0-9a-f:]+%qb$$\]:[0-9]+\)" "$work/join.out" ||
    fail "a link-local path without its zone: $(cat "$work/join.out")"
fi

# A flood of words on the room during the match: the host no longer listens to the room, so
# the broker sends it nothing of them (the spy, who listens to everything, gets them all).
if command -v nft >/dev/null; then
  count_input "$a" "ip saddr 192.0.2.100 tcp sport 1883 counter"
  from_broker() { ip netns exec "$a" nft list chain inet count input | grep -oP 'bytes \K\d+'; }
  before=$(from_broker)
  ip netns exec "$lobby" timeout 60 bash -c "yes junk | head -n 100000 |
    mosquitto_pub -h 192.0.2.100 -t '$topic/join' -l" || fail "the flood did not run"
  sleep 0.5
  flooded=$(($(from_broker) - before))
  # 100000 words are over 5 MB; what stays is the broker's keep-alive answers.
  [ "$flooded" -lt 20000 ] || fail "the host was sent $flooded bytes of a flood on its room during the match"
  grep -q "the other player left\|no answer" "$work/host.out" && fail "the flood ended the match: $(cat "$work/host.out")"
fi

# The broker restarts during the match (it keeps nothing): the match goes on, and the host
# says its room's word again, so a third player is still told the match is on.
kill "$broker_pid"
wait "$broker_pid" 2>/dev/null || true
sleep 3
start_broker
sleep 1
grep -q "the other player left\|no answer\|rendezvous" "$work/host.out" &&
  fail "a broker's restart during the match was felt: $(cat "$work/host.out")"

# A third player with the same code: the room's match is on.
start_game "$work/third.out" ip netns exec "$b" "$bin" --lang en --join "$code" --lobby "$broker"
wait_for "that player is already in a match" "$work/third.out" 100 ||
  fail "a third player was not told the match is on: $(cat "$work/third.out")"

# A wrong code: told so within the deadline (and the key's making).
wrong=ZZZZ-ZZZZ
[ "$code" = "$wrong" ] && wrong=YYYY-YYYY
t0=$(date +%s%3N)
start_game "$work/wrong.out" ip netns exec "$b" "$bin" --lang en --join "$wrong" --lobby "$broker"
wait_for "no room $wrong (a wrong code, or one already used)" "$work/wrong.out" 100 ||
  fail "a wrong code was not told: $(cat "$work/wrong.out")"
wrong_ms=$(($(date +%s%3N) - t0))
[ "$wrong_ms" -le 5000 ] || fail "a wrong code took $wrong_ms ms to be told"

# The joiner ends the match: the host waits again under a new room code, said; a player with
# that code plays the next match, and the old code finds no room.
kill -TERM -- "-$joiner"
wait_for "the other player left" "$work/host.out" || fail "the host missed the goodbye: $(cat "$work/host.out")"
for _ in $(seq 100); do [ "$(grep -c "room code: " "$work/host.out")" -ge 2 ] && break; sleep 0.1; done
code2=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/host.out" | tail -n 1)
[ -n "$code2" ] && [ "$code2" != "$code" ] || fail "no new room code after the match: $(cat "$work/host.out")"
block_udp() { # namespace: its datagrams never leave it (a firewall that lets only TCP out)
  ip netns exec "$1" nft -f - <<NFT
table inet q2block {
  chain out { type filter hook output priority 0; meta l4proto udp drop; }
}
NFT
}
# A joiner whose datagrams never leave its machine: no path answers on either side, and the
# rendezvous itself carries the match, said so on both sides with its round trip; a flood of
# junk on it costs the match nothing.
block_udp "$b"
t0=$(date +%s%3N)
start_game "$work/blocked.out" ip netns exec "$b" "$bin" --lang en --join "$code2" --lobby "$broker"
blocked=$game
wait_for "the match goes through the rendezvous instead" "$work/blocked.out" 150 ||
  fail "a joiner whose datagrams go nowhere was not told: $(cat "$work/blocked.out")"
wait_for "playing red against mqtt://192.0.2.100 relayed through the rendezvous (round trip " \
  "$work/blocked.out" 50 || fail "no match through the rendezvous: $(cat "$work/blocked.out")"
rendezvous_ms=$(($(date +%s%3N) - t0))
wait_for "playing white against mqtt://192.0.2.100 relayed through the rendezvous (round trip " \
  "$work/host.out" 50 || fail "the host did not play through the rendezvous: $(cat "$work/host.out")"
# A flood of junk on what the host is sent through the rendezvous: dropped where it is heard,
# and the match plays on.
topic2=$(grep -aoP '^quendle2/[0-9a-f]{32}(?=/host )' "$work/spy.out" | awk '!seen[$0]++' | sed -n 2p)
[ -n "$topic2" ] || fail "the spy saw no second room: $(cat "$work/spy.out")"
ip netns exec "$lobby" timeout 60 bash -c "yes junk | head -n 20000 |
  mosquitto_pub -h 192.0.2.100 -t '$topic2/to-host' -l" || fail "the flood did not run"
sleep 2
key_to_screen "$blocked" "through the rendezvous"
grep -E "no answer|left|stopped working" "$work/blocked.out" &&
  fail "the match through the rendezvous did not play on: $(cat "$work/blocked.out")"
kill -TERM -- "-$blocked"
wait_for "the other player left" "$work/host.out" || fail "the host missed the goodbye: $(cat "$work/host.out")"
for _ in $(seq 100); do [ "$(grep -c "room code: " "$work/host.out")" -ge 3 ] && break; sleep 0.1; done
code3=$(grep -oP 'room code: \K[0-9A-Z]{4}-[0-9A-Z]{4}' "$work/host.out" | tail -n 1)
[ -n "$code3" ] && [ "$code3" != "$code2" ] || fail "no new room code after the match: $(cat "$work/host.out")"

# A joiner that goes away while its path is checked (its datagrams still going nowhere): the
# attempt frees the room once the host's checks end, and the next player joins by the same code.
answers() { grep -ac '^quendle2/[0-9a-f]*/join ' "$work/spy.out" || true; }
failures() { grep -c "no path to the other player" "$work/host.out" || true; }
said_before=$(answers)
failed_before=$(failures)
start_game "$work/abandoned.out" ip netns exec "$b" "$bin" --lang en --join "$code3" --lobby "$broker"
abandoned=$game
for _ in $(seq 100); do [ "$(answers)" -gt "$said_before" ] && break; sleep 0.1; done
[ "$(answers)" -gt "$said_before" ] || fail "the joiner never answered: $(cat "$work/abandoned.out")"
kill -- "-$abandoned" 2>/dev/null || true
ip netns exec "$b" nft delete table inet q2block
for _ in $(seq 150); do [ "$(failures)" -gt "$failed_before" ] && break; sleep 0.1; done
[ "$(failures)" -gt "$failed_before" ] ||
  fail "the host did not see the abandoned attempt end: $(cat "$work/host.out")"
sleep 1 # the host's path is gathered anew and its word said again
# The broker is down for three seconds while the host waits: the host says so, reconnects and
# reopens the room under the same code, and the next player joins by it.
kill "$broker_pid"
wait "$broker_pid" 2>/dev/null || true
wait_for "lost the rendezvous mqtt://192.0.2.100: the connection was lost" "$work/host.out" 50 ||
  fail "the host did not say the rendezvous was lost: $(cat "$work/host.out")"
sleep 3
t0=$(date +%s%3N)
start_broker
wait_for "the room $code3 is open again" "$work/host.out" 100 ||
  fail "the host did not reopen its room: $(cat "$work/host.out")"
reopened_ms=$(($(date +%s%3N) - t0))
start_game "$work/join2.out" ip netns exec "$b" "$bin" --lang en --join "$code3" --lobby "$broker"
for _ in $(seq 100); do grep -qE "playing red against \S+ direct" "$work/join2.out" && break; sleep 0.1; done
grep -qE "playing red against \S+ direct" "$work/join2.out" || fail "the next player never played: $(cat "$work/join2.out")"
for _ in $(seq 50); do [ "$(grep -c "playing white" "$work/host.out")" = 3 ] && break; sleep 0.1; done
[ "$(grep -c "playing white" "$work/host.out")" = 3 ] || fail "the host did not play a third match: $(cat "$work/host.out")"
# The first room's word as its host first said it, put back by a stranger who kept it: its
# host is gone, so the old code still finds no room (not a path that fails).
old_word=$(grep -m1 -aoP "^$topic/host \K[0-9a-f]+" "$work/spy.hex")
[ -n "$old_word" ] || fail "the spy kept no word of the first room"
python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$old_word" >"$work/old_word"
ip netns exec "$lobby" mosquitto_pub -h 192.0.2.100 -r -t "$topic/host" -f "$work/old_word"
start_game "$work/old.out" ip netns exec "$b" "$bin" --lang en --join "$code" --lobby "$broker"
wait_for "no room $code" "$work/old.out" 100 || fail "the used code was not told: $(cat "$work/old.out")"
grep -qE "path to the other player|relay" "$work/old.out" &&
  fail "an old word was taken for a room: $(cat "$work/old.out")"
ip netns exec "$lobby" mosquitto_pub -h 192.0.2.100 -r -t "$topic/host" -n

# The host ends: its room goes from the broker.
kill -TERM "$host"
wait "$host" 2>/dev/null || true
host_bytes=$(ip netns exec "$lobby" nft list chain inet count input 2>/dev/null |
  grep -oP 'counter packets \d+ bytes \K\d+' || echo "?")
ip netns exec "$lobby" mosquitto_sub -h 192.0.2.100 -t 'quendle2/#' --retained-only -W 1 -v \
  2>&1 | grep -v '^Timed out' >"$work/retained.out" || true
[ ! -s "$work/retained.out" ] || fail "the room stayed on the broker: $(cat "$work/retained.out")"

# What the broker carried: sealed words on a topic that names neither the code nor anyone.
grep -q "quendle2/" "$work/spy.out" || fail "the spy saw nothing: $(cat "$work/spy.out")"
for secret in 192.0.2.1 192.0.2.2 "$code" "${code,,}" "$code2" "$code3" 47521; do
  grep -aqF -- "$secret" "$work/spy.out" && fail "the broker carried '$secret' in the clear"
done

# A player with no network at all: told the rendezvous cannot be reached (not that this
# machine's addresses cannot be gathered, which follows from it).
offline="q2roO$$"
make_namespaces "$offline"
start_game "$work/offline.out" ip netns exec "$offline" "$bin" --lang en --join "$code" --lobby "$broker"
wait_for "cannot reach the rendezvous mqtt://192.0.2.100: no route to it" "$work/offline.out" 100 ||
  fail "an offline player was not told the rendezvous cannot be reached: $(cat "$work/offline.out")"
grep -q "cannot gather" "$work/offline.out" && fail "an offline player was told of addresses first: $(cat "$work/offline.out")"

# The broker is down: told at once, the program waits for nothing.
kill "$broker_pid"
wait "$broker_pid" 2>/dev/null || true
t0=$(date +%s%3N)
start_game "$work/down.out" ip netns exec "$b" "$bin" --lang en --join "$code" --lobby "$broker"
wait_for "cannot reach the rendezvous mqtt://192.0.2.100: connection refused" "$work/down.out" 100 ||
  fail "a broker that is down was not told: $(cat "$work/down.out")"
down_ms=$(($(date +%s%3N) - t0))
# Nothing set: the public servers, by their names (which the host's namespace resolves to the
# lobby: nothing leaves the test's namespaces). A plain listener stands where the TLS broker
# would: the host reaches it, is told the rendezvous cannot be reached, and waits on.
mkdir -p "/etc/netns/$a"
echo "192.0.2.100 broker.emqx.io stun.l.google.com" >"/etc/netns/$a/hosts"
cat >"$work/plain.conf" <<CONF
listener 8883 192.0.2.100
allow_anonymous true
persistence false
CONF
ip netns exec "$lobby" mosquitto -c "$work/plain.conf" -v >"$work/plain.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  ip netns exec "$lobby" ss -ltn | grep -q '192.0.2.100:8883' && break
  sleep 0.1
done
stun_packets() {
  ip netns exec "$lobby" nft list chain inet count input | grep 'udp dport 19302' |
    grep -oP 'packets \K\d+'
}
start_game "$work/public.out" env -u QUENDLE2_PUBLIC_SERVERS ip netns exec "$a" "$bin" --lang en \
  --host --unlisted --router off
wait_for "cannot reach the rendezvous mqtts://broker.emqx.io: " "$work/public.out" 100 ||
  fail "the public rendezvous was not asked: $(cat "$work/public.out")"
grep -q "no room code; still waiting on port 47521" "$work/public.out" ||
  fail "the host without its room did not wait on: $(cat "$work/public.out")"
# It never showed a code that nobody could have found.
grep -q "room code: " "$work/public.out" && fail "a room code that cannot be served was shown: $(cat "$work/public.out")"
grep -q "New connection from 192.0.2.1:[0-9]* on port 8883" "$work/plain.log" ||
  fail "the public rendezvous's port was not reached: $(cat "$work/plain.log")"
[ "$(stun_packets)" -gt 0 ] || fail "the public STUN server was not asked"
kill -- "-$game" 2>/dev/null || true
sleep 0.3
before=$(stun_packets)
start_game "$work/none.out" ip netns exec "$a" "$bin" --lang en --host --unlisted --router off
wait_for "waiting for the other player" "$work/none.out" || fail "no host: $(cat "$work/none.out")"
sleep 2
grep -q "rendezvous\|room code" "$work/none.out" && fail "a room was opened: $(cat "$work/none.out")"
[ "$(grep -c "New connection" "$work/plain.log")" -eq 1 ] || fail "the rendezvous was asked with the public servers off"
[ "$(stun_packets)" -eq "$before" ] || fail "the STUN server was asked with the public servers off"
echo "room: joined by code in $joined_ms ms ($(grep -o "the path to the other player: .*" "$work/join.out")), through the rendezvous (no datagram getting out) in $rendezvous_ms ms; a flood on the room during the match sent the host ${flooded:-?} bytes; reopened $reopened_ms ms after the broker came back; busy, wrong code ($wrong_ms ms) and broker down ($down_ms ms) told; nothing in the clear on the broker; the room cleared; the host sent the broker $host_bytes bytes (IP) for the match"
