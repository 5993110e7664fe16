#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it. Usage: bash scripts/fuzz.sh [seconds]
# (default 1800). Findings are written to fuzz-out/; the corpus grows in fuzz-corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
command -v clang++ >/dev/null || sudo apt-get install -y clang
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_GAME_ONLY=ON \
  -DQUENDLE2_FUZZ=ON -DQUENDLE2_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_game
mkdir -p fuzz-corpus fuzz-out
./build-fuzz/tests/fuzz_game -max_total_time="${1:-1800}" -max_len=4096 -artifact_prefix=fuzz-out/ \
  -print_final_stats=1 fuzz-corpus
