#!/usr/bin/env bash
# The page's measures (bench/page_bench.mjs) in headless chromium, beside the desktop's tick
# cost from the game bench, on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
bash scripts/web.sh --build >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_BENCH=ON >/dev/null
cmake --build build --target game_bench >/dev/null
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
(cd build-web && exec python3 -u -m http.server 0 --bind 127.0.0.1) >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "bench-web.sh: the server did not start" >&2; exit 1; }
timeout 600 node bench/page_bench.mjs build-web/site "http://127.0.0.1:$port/site/"
./build/bench/game_bench --benchmark_filter=BM_HeadlessGames --benchmark_min_time=1 2>/dev/null |
  awk '/BM_HeadlessGames/ { for (i = 1; i <= NF; ++i) if ($i ~ /game_ms_per_s=/) { sub(/game_ms_per_s=/, "", $i); v = $i }
       print "a tick natively (the same games): game ms per s " v }'
