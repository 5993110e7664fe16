#!/usr/bin/env bash
# Serves the built site from a folder above it (so it runs under a sub-path, as on any static
# host) on a free port of 127.0.0.1, runs the page tests in headless chromium, and stops the
# server, pass or fail.
#   page.sh SITE_DIR [DESKTOP_PROGRAM]   (the desktop program checks the page's recording;
#                                         default: build/quendle2 of the source tree)
set -euo pipefail
site=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
desktop=${2:-$root/build/quendle2}
[ -x "$desktop" ] || { echo "page.sh: no desktop program at $desktop (build it first)" >&2; exit 1; }
[ -d "$root/node_modules/playwright-core" ] || { echo "page.sh: run npm ci in $root first" >&2; exit 1; }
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
# Port 0: the system picks a free one, which the server says.
(cd "$(dirname "$site")" && exec python3 -u -m http.server 0 --bind 127.0.0.1) >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "page.sh: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
cd "$root"
recorder="$(dirname "$desktop")/tests/native_recording"
[ -x "$recorder" ] || { echo "page.sh: no $recorder (build it first)" >&2; exit 1; }
timeout 300 node tests/web/page_test.mjs "http://127.0.0.1:$port/$(basename "$site")/" "$desktop" "$work" "$recorder"
