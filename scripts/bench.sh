#!/usr/bin/env bash
# Builds and runs every benchmark and probe, then prints one table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
out=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$out"' EXIT

./build/bench/game_bench --benchmark_min_time=1 2>/dev/null >"$out/game.txt"
QT_QPA_PLATFORM=offscreen ./build/bench/pacing_probe 10 >"$out/pacing.txt"
./build/bench/audio_probe build/data 2>/dev/null >"$out/audio.txt"
./build/bench/opponent_stats >"$out/stats.txt" || true

# The real program under Xvfb: first paint, peak memory, CPU share during a rally.
for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || { disp=":$n"; break; }; done
Xvfb "$disp" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$disp" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$disp"
start=$(date +%s%3N)
QUENDLE2_REPORT_FIRST_PAINT=1 SDL_AUDIODRIVER=dummy /usr/bin/time -v ./build/quendle2 2>"$out/time.txt" &
timer_pid=$!
win=$(timeout 20 xdotool search --sync --name '^Quendle2$' | head -n 1)
sleep 1
game=$(pgrep -n -x quendle2)
xdotool mousemove --window "$win" 200 $((19 + 300)) click 1 # vs MODE
sleep 0.3
xdotool key --window "$win" F1
sleep 1
tck=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
c0=$(cpu)
sleep 10
c1=$(cpu)
xdotool key --window "$win" F5
wait "$timer_pid" || true
paint=$(awk '/first-paint-epoch-ms/ {print $2}' "$out/time.txt")
rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$out/time.txt")

echo
echo "Quendle 2 benchmarks ($(nproc) cores, $(date -u +%Y-%m-%d))"
echo "---------------------------------------------------------------------------"
echo "game layer (Google Benchmark)"
grep -E '^(Benchmark|BM_)' "$out/game.txt" | sed 's/^/  /'
echo "  (RallyTick, OpponentRallyTick: one rally tick; FastBallTick: one fast-ball tick;"
echo "   HeadlessGames: one second of a whole game, 100 ticks; game_ms_per_s: game time per second)"
cat "$out/pacing.txt"
printf "start-up to first paint under Xvfb       %6d ms\n" $((paint - start))
printf "peak resident memory                     %6d MB\n" $((rss / 1024))
awk -v a="$c0" -v b="$c1" -v t="$tck" 'BEGIN { printf "CPU during 10 s of play                  %6.1f %% of one core\n", (b - a) / t / 10 * 100 }'
cat "$out/audio.txt"
echo "opponent rules: per-tick firing rates (seeded, 400000 ticks each)"
cat "$out/stats.txt"
