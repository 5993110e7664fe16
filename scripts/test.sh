#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the game layer, the Qt
# binding (offscreen), real audio (SDL dummy and disk drivers), game pads, the real program
# under Xvfb, the Debian package; then a minute of the monkey on the whole program under the
# sanitizers, and the game-layer tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
jobs=$(nproc)
# The tests reach nothing outside the machine: no public rendezvous or STUN server.
export QUENDLE2_PUBLIC_SERVERS=off

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The whole program under the sanitizers, played by the monkey for a minute.
bash scripts/monkey.sh 60 2026

# The game layer's tests in the monkey's sanitizer tree.
cmake --build build-asan -j "$jobs" --target game_tests soak
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L headless)
