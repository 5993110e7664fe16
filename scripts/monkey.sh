#!/usr/bin/env bash
# Builds the whole program with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer and lets the monkey play it under Xvfb: scripts/monkey.sh SECONDS SEED.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
seed=${2:-1}
bash scripts/install-deps.sh --tests >&2
cmake -S . -B build-monkey -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDLE2_SANITIZE=ON -DQUENDLE2_WERROR=ON \
  -DQUENDLE2_MONKEY=ON -DQUENDLE2_TESTS=OFF -DQUENDLE2_BENCH=OFF >/dev/null
cmake --build build-monkey -j "$(nproc)" --target quendle2 wm_close >/dev/null
SDL_AUDIODRIVER=dummy bash tests/monkey/monkey.sh build-monkey/quendle2 build-monkey/wm_close \
  "$seconds" "$seed"
