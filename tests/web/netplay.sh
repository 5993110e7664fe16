#!/usr/bin/env bash
# Two pages play a match by a room code, in a network namespace of the test's own: its
# loopback and one interface on a reserved range (198.51.100.1/24), a mosquitto with a
# WebSockets listener there as the rendezvous, the site served there, and chromium in it. The
# namespace, its processes and the scratch folder go with the test, pass or fail.
#   netplay.sh SITE_DIR [DESKTOP_PROGRAM]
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
timeout 240 ip netns exec "$ns" node tests/web/netplay_test.mjs "http://198.51.100.1:8080/$(basename "$site")/" \
  ws://198.51.100.1:9001 ws://198.51.100.1:9009 "$desktop" "$work" || {
  echo "--- mosquitto"; tail -20 "$work/mosquitto.log"; exit 1; }
