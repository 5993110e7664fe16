#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each: the game from a byte stream, the
# recording reader, and a networked match fed arbitrary datagrams. Usage: bash scripts/fuzz.sh [seconds per target] (default 1800). Findings
# are written to fuzz-out/; the corpora grow in fuzz-corpus/, fuzz-corpus-replay/ and
# fuzz-corpus-net/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
command -v clang++ >/dev/null || sudo apt-get install -y clang
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_GAME_ONLY=ON \
  -DQUENDLE2_FUZZ=ON -DQUENDLE2_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_game fuzz_replay fuzz_net
mkdir -p fuzz-corpus fuzz-corpus-replay fuzz-corpus-net fuzz-out
./build-fuzz/tests/fuzz_game -max_total_time="${1:-1800}" -max_len=4096 -artifact_prefix=fuzz-out/ \
  -print_final_stats=1 fuzz-corpus
./build-fuzz/tests/fuzz_replay -max_total_time="${1:-1800}" -max_len=4096 -timeout=10 \
  -artifact_prefix=fuzz-out/replay- -print_final_stats=1 fuzz-corpus-replay
./build-fuzz/tests/fuzz_net -max_total_time="${1:-1800}" -max_len=4096 -timeout=10 \
  -artifact_prefix=fuzz-out/net- -print_final_stats=1 fuzz-corpus-net
