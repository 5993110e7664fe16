#!/usr/bin/env bash
# Installs what is missing, builds the page (the game built with Debian's emscripten) into
# build-web/site/ and serves it on http://127.0.0.1:8047/ (any static server serves the site,
# also under a sub-path).
#   web.sh                  build and serve
#   web.sh --build          build only
#   web.sh --build --tests  build the headless tests as WebAssembly too (the test command)
#   web.sh --port N         serve on another port
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=8047
tests=OFF
while [ $# -gt 0 ]; do
  case "$1" in
  --build) serve=0 ;;
  --tests) tests=ON ;;
  --port) port="$2"; shift ;;
  *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/install-deps.sh --web
# The page's synthesizer (and the tests' driver), as the lock file has them; no browser
# download.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
# Debian's emscripten runs its tools on node with Debian's node modules (acorn); a node from
# elsewhere is told where they are.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Emscripten keeps its cache (the system libraries it builds once) beside the build, so a
# build needs no write access to the system and downloads nothing.
export EM_CACHE="$PWD/build-web/.emcache"
if [ ! -d "$EM_CACHE/sysroot" ] && [ -d /usr/share/emscripten/cache/sysroot ]; then
  mkdir -p "$EM_CACHE"
  cp -r /usr/share/emscripten/cache/. "$EM_CACHE/"
fi
# The toolchain by hand rather than through emcmake: the headless tests run on this
# machine's node as it is (emcmake would add an option newer nodes refuse).
root=$(em-config EMSCRIPTEN_ROOT)
# Warnings stop the test command's build only, never a player's (another emscripten brings
# warnings of its own).
cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDLE2_WERROR="$tests" \
  -DQUENDLE2_TESTS="$tests" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Modules/Platform/Emscripten.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node || command -v nodejs)" >/dev/null
cmake --build build-web -j "$(nproc)"
echo "web.sh: the site is in build-web/site/"
[ "$serve" = 1 ] || exit 0
echo "Quendle 2 in the browser: http://127.0.0.1:$port/"
cd build-web/site
exec python3 -m http.server "$port" --bind 127.0.0.1
