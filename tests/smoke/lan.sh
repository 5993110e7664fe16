#!/usr/bin/env bash
# Matches on this network, between two network namespaces of the test's own joined by one
# link (documentation addresses only; both removed when the test ends, pass or fail): a host
# in one is listed by --find in the other (address, waiting, its name), then found busy once
# a player from the second namespace joined it by that address; a host with --unlisted is not
# listed; a flood of junk and of made-up hosts' announcements from one sender lists a few of
# them at most, and the real host stays listed; once the burst is over, the finder hears the
# host as before.
set -euo pipefail
bin="$1"
flood="$2"
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/netns.sh"
namespaces_or_skip
a="q2lanA$$"
b="q2lanB$$"
make_namespaces "$a" "$b"
ip link add "qa$$" type veth peer name "qb$$"
ip link set "qa$$" netns "$a"
ip link set "qb$$" netns "$b"
ip -n "$a" addr add 192.0.2.1/24 dev "qa$$"
ip -n "$a" addr add 192.0.2.3/24 dev "qa$$" # the flood's
ip -n "$b" addr add 192.0.2.2/24 dev "qb$$"
ip -n "$a" link set "qa$$" up
ip -n "$b" link set "qb$$" up
# IPv6 link-local addresses take a moment to be usable.
sleep 2
start_xvfb

find_in_b() { # out-file
  ip netns exec "$b" "$bin" --find >"$1" 2>&1 || true
}
start_ms=$(date +%s%3N)

start_game "$work/host.out" ip netns exec "$a" "$bin" --lang en --host --name "Court A <b>one</b>"
for _ in $(seq 100); do grep -q "on port" "$work/host.out" && break; sleep 0.1; done
find_in_b "$work/find1.out"
listed_ms=$(($(date +%s%3N) - start_ms))
grep -qP '^192\.0\.2\.1:47521\twaiting\tCourt A <b>one</b>$' "$work/find1.out" ||
  fail "the host was not listed: $(cat "$work/find1.out") / $(cat "$work/host.out")"
[ "$(wc -l <"$work/find1.out")" = 1 ] || fail "one host, listed more than once: $(cat "$work/find1.out")"

# What a listed host sends while it waits (measured, not judged): its link's bytes out.
tx() { ip -n "$a" -s link show "qa$$" | awk '/TX:/ {getline; print $1}'; }
tx0=$(tx)
sleep 3
rate=$((($(tx) - tx0) / 3))

# A player in the second namespace joins by the address listed: the host is busy then.
start_game "$work/join.out" ip netns exec "$b" "$bin" --lang en --join "$(cut -f1 "$work/find1.out")"
for _ in $(seq 100); do grep -q "playing" "$work/join.out" && break; sleep 0.1; done
grep -q "playing red" "$work/join.out" || fail "joining the listed address did not play: $(cat "$work/join.out")"
find_in_b "$work/find2.out"
grep -qP '^192\.0\.2\.1:47521\tbusy\t' "$work/find2.out" || fail "the host in a match is not busy: $(cat "$work/find2.out")"

# A flood of junk and of made-up hosts from another address: that sender lists a few at most,
# the real host stays listed.
# The finder listens first; the flood, spread over about a second, comes while it listens.
find_in_b "$work/find3.out" &
find_pid=$!
# A second finder listens on well past the burst: it must hear the host over IPv4 again, the
# made-up hosts forgotten (a finder once went deaf to IPv4 after a burst, for good).
ip netns exec "$b" "$bin" --find --listen 8 >"$work/after.out" 2>&1 &
after_pid=$!
sleep 0.4
ip netns exec "$a" "$flood" 192.0.2.3 20000 >"$work/flood.out" || fail "the flood did not run: $(cat "$work/flood.out")"
wait "$find_pid"
wait "$after_pid" || true
grep -qP '^192\.0\.2\.1:47521\tbusy\tCourt A' "$work/after.out" && [ "$(wc -l <"$work/after.out")" = 1 ] ||
  fail "after the burst the host is not heard over IPv4 alone: $(cat "$work/after.out")"
# (The flood may crowd the host's IPv4 announcements out of the socket: heard over IPv6 then.)
grep -qP '^(192\.0\.2\.1|\[fe80::[0-9a-f:]+%qb[0-9]+\]):47521\tbusy\tCourt A' "$work/find3.out" ||
  fail "the flood pushed the host out: $(cat "$work/find3.out")"
lines=$(wc -l <"$work/find3.out")
[ "$lines" -le 5 ] || fail "one sender's flood listed $lines hosts: $(cat "$work/find3.out")"
grep -q $'\x1b' "$work/find3.out" && fail "a control character reached the output"
grep -P '\tflood ' "$work/find3.out" >/dev/null || fail "no made-up host was heard at all: $(cat "$work/flood.out")"

# An unlisted host is not listed.
kill -- "-${groups[0]}" "-${groups[1]}" 2>/dev/null || true
sleep 4 # the old host's last announcement forgotten
start_game "$work/quiet.out" ip netns exec "$a" "$bin" --lang en --host 47600 --unlisted
for _ in $(seq 100); do grep -q "on port" "$work/quiet.out" && break; sleep 0.1; done
grep -q "on port 47600" "$work/quiet.out" || fail "the unlisted host did not wait: $(cat "$work/quiet.out")"
set +e
ip netns exec "$b" "$bin" --find >"$work/find4.out" 2>&1
rc=$?
set -e
[ "$rc" = 1 ] || fail "--find with no listed host: exit $rc, $(cat "$work/find4.out")"
[ ! -s "$work/find4.out" ] || fail "an unlisted host was listed: $(cat "$work/find4.out")"
# A machine with no network up at all (not even its loopback): --find says why.
c="q2lanC$$"
ip netns add "$c"
namespaces+=("$c")
set +e
ip netns exec "$c" "$bin" --lang en --find >"$work/find5.out" 2>&1
rc=$?
set -e
[ "$rc" = 2 ] || fail "--find with no network: exit $rc, $(cat "$work/find5.out")"
grep -q "cannot listen on this network: no network that can receive multicast is up" "$work/find5.out" ||
  fail "--find with no network: $(cat "$work/find5.out")"
echo "lan: listed, joined by its address and then busy, bounded under a flood ($lines lines), unlisted not listed; a listed host sends $rate bytes/s while it waits; from --host to listed by --find: $listed_ms ms"
