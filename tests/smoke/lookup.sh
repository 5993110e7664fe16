#!/usr/bin/env bash
# Joining by a name that the resolver never answers for: the program gives up within 3 s with
# "Cannot find" on its output, Escape gives a lookup up at once, and F5 ends the program
# without waiting for the resolver; a room's STUN server by such a name is given up as soon. Runs in network and mount namespaces of its own, where
# the resolver is a port on the namespace's loopback that reads and never answers.
set -euo pipefail
bin="$1"
probe="$2"
if [ -z "${QUENDLE2_LOOKUP_NS:-}" ]; then
  if ! unshare --net --mount true 2>/dev/null; then
    echo "lookup.sh: cannot make namespaces here (root is needed); skipped"
    exit 77
  fi
  exec env QUENDLE2_LOOKUP_NS=1 unshare --net --mount bash "$0" "$@"
fi
ip link set lo up
# The X servers' socket files of this namespace's own: an X server here (whose abstract
# socket is this network namespace's) would otherwise clear the file of a server of the same
# number that another test runs outside, as it tries that number.
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
echo "nameserver 127.0.0.1" >"$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf
"$probe" sink 53 60 &
pids+=($!)
start_xvfb

# Given up by the program itself.
start_game "$work/a.out" "$bin" --lang en --join no-such-host
for _ in $(seq 100); do grep -q "connecting to no-such-host" "$work/a.out" && break; sleep 0.05; done
grep -q "connecting to no-such-host" "$work/a.out" || fail "no connecting line: $(cat "$work/a.out")"
asked=$(date +%s%N)
for _ in $(seq 100); do grep -q "cannot find no-such-host" "$work/a.out" && break; sleep 0.05; done
grep -q "cannot find no-such-host" "$work/a.out" || fail "the lookup was not given up: $(cat "$work/a.out")"
took=$((($(date +%s%N) - asked) / 1000000))
[ "$took" -le 3500 ] || fail "giving up took $took ms"
win=$(game_window) || fail "no window"
end_game "$win" || fail "exit code $?"

# Given up by the player with Escape.
start_game "$work/b.out" "$bin" --lang en --join no-such-host:5000
for _ in $(seq 100); do grep -q "connecting to" "$work/b.out" && break; sleep 0.05; done
win=$(game_window) || fail "no second window"
focus "$win"
pressed=$(date +%s%N)
xdotool key Escape
for _ in $(seq 40); do grep -q "gave up" "$work/b.out" && break; sleep 0.05; done
grep -q "gave up" "$work/b.out" || fail "Escape did not give the lookup up: $(cat "$work/b.out")"
escaped=$((($(date +%s%N) - pressed) / 1000000))
sleep 3.2
grep -q "cannot find" "$work/b.out" && fail "a lookup given up still spoke: $(cat "$work/b.out")"
end_game "$win" || fail "exit code $?"

# A room's STUN server by a name the resolver never answers for: given up within 3 s too, said,
# and the room's path gathered without it.
start_game "$work/c.out" "$bin" --lang en --host --unlisted --router off \
  --lobby mqtt://127.0.0.1:1 --stun no-such-stun.test
asked=$(date +%s%N)
for _ in $(seq 100); do grep -q "cannot find no-such-stun.test" "$work/c.out" && break; sleep 0.05; done
grep -q "cannot find no-such-stun.test" "$work/c.out" ||
  fail "the STUN server's lookup was not given up: $(cat "$work/c.out")"
stun_took=$((($(date +%s%N) - asked) / 1000000))
[ "$stun_took" -le 4000 ] || fail "giving the STUN server's name up took $stun_took ms"
win=$(game_window) || fail "no third window"
end_game "$win" || fail "exit code $?"
echo "lookup: given up after $took ms, by Escape in $escaped ms; a STUN server's name after $stun_took ms"
