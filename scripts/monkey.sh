#!/usr/bin/env bash
# Builds the whole program with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer and lets the monkey play it under Xvfb: scripts/monkey.sh SECONDS SEED
# [TARGET...] (more targets of that tree built beside the program; 0 seconds: build only).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
seed=${2:-1}
more=("${@:3}")
bash scripts/install-deps.sh --tests >&2
# The sanitizer tree that scripts/test.sh also runs the game layer's tests in (one build of
# the game layer under the sanitizers, not two).
# A unity build (several sources to a compile; the tests' files each alone) for speed: the
# normal build compiles every file by itself.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDLE2_SANITIZE=ON -DQUENDLE2_WERROR=ON \
  -DQUENDLE2_MONKEY=ON -DQUENDLE2_BENCH=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build-asan -j "$(nproc)" --target quendle2 wm_close "${more[@]}" >/dev/null
[ "$seconds" -gt 0 ] || exit 0
SDL_AUDIODRIVER=dummy bash tests/monkey/monkey.sh build-asan/quendle2 build-asan/wm_close \
  "$seconds" "$seed"
