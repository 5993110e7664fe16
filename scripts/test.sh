#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the game layer, the Qt
# binding (offscreen), real audio (SDL dummy and disk drivers), game pads, the real program
# under Xvfb, the Debian package, the page (WebAssembly under Node, and in chromium); then a
# minute of the monkey on the whole program under the sanitizers, with the game-layer tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
jobs=$(nproc)
# The tests reach nothing outside the machine: no public rendezvous or STUN server.
export QUENDLE2_PUBLIC_SERVERS=off

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
# The page builds while the desktop's tests run (those mostly wait on their windows and
# networks), at a lower priority so that their timing is theirs.
nice -n 10 bash scripts/web.sh --build --tests >build/web-build.log 2>&1 &
web=$!
desktop_rc=0
(cd build && ctest --output-on-failure -j "$jobs") || desktop_rc=$?
web_rc=0
wait "$web" || web_rc=$?
[ "$web_rc" -eq 0 ] || { cat build/web-build.log; exit "$web_rc"; }
[ "$desktop_rc" -eq 0 ] || exit "$desktop_rc"

# The page: the headless tests again as WebAssembly under Node, and the page in headless
# chromium (npm's playwright-core, locked; Debian's chromium, no browser download).
(cd build-web && ctest --output-on-failure -j "$jobs")

# The sanitizer tree: the whole program, for the monkey to play for a minute, and the game
# layer's tests, which run beside it (the monkey mostly waits on the window); and beside both,
# the whole tree built with clang too (Debug, warnings as errors), as the other compiler of
# each release builds it.
bash scripts/monkey.sh 0 0 game_tests soak
bash scripts/monkey.sh 60 2026 >build-asan/monkey.log 2>&1 &
monkey=$!
(CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUENDLE2_WERROR=ON >/dev/null && nice -n 10 cmake --build build-clang -j "$jobs") \
  >build/clang-build.log 2>&1 &
clang_build=$!
tests_rc=0
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L headless) || tests_rc=$?
monkey_rc=0
wait "$monkey" || monkey_rc=$?
cat build-asan/monkey.log
clang_rc=0
wait "$clang_build" || { clang_rc=$?; tail -n 60 build/clang-build.log; }
[ "$tests_rc" -eq 0 ] && [ "$monkey_rc" -eq 0 ] && [ "$clang_rc" -eq 0 ]
