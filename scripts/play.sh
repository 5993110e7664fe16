#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (for example: bash scripts/play.sh --scale 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_WERROR=OFF >/dev/null
cmake --build build --target quendle2
exec ./build/quendle2 "$@"
