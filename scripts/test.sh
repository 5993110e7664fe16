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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

# The two sanitizer builds take what CPU the tests leave (most of them wait on real programs,
# servers and timers): built at the lowest priority while the tests run, their output kept.
sanitizer_log=$(mktemp)
(
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDLE2_GAME_ONLY=ON \
    -DQUENDLE2_WERROR=ON -DQUENDLE2_SANITIZE=ON -DQUENDLE2_BENCH=OFF >/dev/null
  nice -n 19 cmake --build build-asan -j "$jobs"
  nice -n 19 bash scripts/monkey.sh --build-only
) >"$sanitizer_log" 2>&1 &
sanitizer_builds=$!
tests_ok=0
(cd build && ctest --output-on-failure -j "$jobs") || tests_ok=$?
if ! wait "$sanitizer_builds"; then
  cat "$sanitizer_log"
  echo "test.sh: the sanitizer builds failed" >&2
  exit 1
fi
rm -f "$sanitizer_log"
[ "$tests_ok" = 0 ] || exit "$tests_ok"

# The whole program under the sanitizers, played by the monkey for a minute.
bash scripts/monkey.sh 60 2026

(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")
