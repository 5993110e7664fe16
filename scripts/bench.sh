#!/usr/bin/env bash
# Builds and runs every benchmark and probe, then prints one table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE2_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
out=$(mktemp -d)
work="$out"
. tests/smoke/lib.sh # an Xvfb of its own, ended with the script

./build/bench/game_bench --benchmark_min_time=1 2>/dev/null >"$out/game.txt"
QT_QPA_PLATFORM=offscreen ./build/bench/pacing_probe 10 build/data >"$out/pacing.txt"
./build/bench/audio_probe build/data 2>/dev/null >"$out/audio.txt"
./build/bench/pad_probe 2>/dev/null >"$out/pads.txt"
./build/bench/replay_probe >"$out/replay.txt"
./build/bench/opponent_stats >"$out/stats.txt" || true
./build/bench/net_probe 1000000 2026 >"$out/net.txt" || echo "  (net_probe: outside its bounds)" >>"$out/net.txt"
./build/bench/smoothing_probe 300 7 >"$out/smoothing.txt"

# The real program under Xvfb: first paint, peak memory, CPU share during a rally.
start_xvfb
start=$(date +%s%3N)
# In a process group of its own, so that the program under `time` ends with the script too.
QUENDLE2_REPORT_FIRST_PAINT=1 SDL_AUDIODRIVER=dummy setsid /usr/bin/time -v ./build/quendle2 \
  2>"$out/time.txt" &
timer_pid=$!
groups+=("$timer_pid")
win=$(game_window)
sleep 1
game=$(pgrep -P "$timer_pid" -x quendle2) # the program under `time`, not another one
focus "$win"
xdotool key alt+m # vs MODE
sleep 0.3
xdotool key F1
sleep 1
tck=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
c0=$(cpu)
sleep 10
c1=$(cpu)
focus "$win"
xdotool key F5
wait "$timer_pid" || true
paint=$(awk '/first-paint-epoch-ms/ {print $2}' "$out/time.txt")

# Input to screen: keypad 6 and 4 pressed in turn during rallies, then pointer moves over
# the court; the program reports each move's delay from the event to the court's repaint.
start_game "$out/input.txt" QUENDLE2_REPORT_INPUT_TO_SCREEN=1 ./build/quendle2
win=$(game_window)
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
focus "$win"
xdotool key alt+m
sleep 0.3
for _ in $(seq 40); do
  xdotool key F1 # a fresh rally: the ball starts from the middle, far from a point
  sleep 0.05
  for k in KP_6 KP_4; do
    xdotool keydown "$k"
    sleep 0.03
    xdotool keyup "$k"
  done
done
xdotool key F1
for x in $(seq 20 5 250); do
  xdotool mousemove --window "$win" "$x" $((menu + 300))
  sleep 0.01
done
end_game "$win" || true

# The same seen from the X server, in one run: a letter typed into the password box (the
# program's floor: a repaint that waits for no tick), then keypad 6/4 during rallies until
# the paddle's move is on screen. Both pressed through XTEST, both timed to the damage.
start_game "$out/xlat.txt" ./build/quendle2
win=$(game_window)
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
focus "$win"
xdotool mousemove --window "$win" 368 $((menu + 340)) click 1
sleep 0.3
./build/bench/x_latency text "$win" "$menu" 300 >"$out/xfloor.txt" 2>>"$out/xunseen.txt"
xdotool mousemove --window "$win" 350 $((menu + 400)) # off the court
focus "$win"
xdotool key alt+m
sleep 0.3
./build/bench/x_latency paddle "$win" "$menu" 300 >"$out/xpaddle.txt" 2>>"$out/xunseen.txt"
end_game "$win" || true
xq() { # file quantile
  sort -k2 -n "$1" | awk -v q="$2" '{v[NR] = $2} END { if (NR) printf "%.1f", v[int(q * (NR - 1)) + 1]; else printf "-" }'
}

# A recorded two-player match in the real program: 20 s of play with the pointer always on
# the move over the court and red's keys now and then; its size per minute, and the check.
start_game "$out/rec.txt" ./build/quendle2 --record "$out/run.q2r"
win=$(game_window)
menu=$(($(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 425))
focus "$win"
xdotool key alt+m
sleep 0.3
xdotool key F1
rec_start=$(date +%s%3N)
while [ $(($(date +%s%3N) - rec_start)) -lt 20000 ]; do
  for x in $(seq 20 6 260) $(seq 260 -6 20); do
    xdotool mousemove --window "$win" "$x" $((menu + 300))
    sleep 0.02
  done
  xdotool key s f
  [ "$(date +%s%3N)" -gt $((rec_start + 20000)) ] && break
  xdotool key F1 # a fresh rally now and then, as the points fall
done
rec_ms=$(($(date +%s%3N) - rec_start))
end_game "$win" || true
rec_bytes=$(stat -c %s "$out/run.q2r")
rec_check=$(./build/quendle2 --check-replay "$out/run.q2r" || true)

# A network match between two real programs on 127.0.0.1, each on an X server of its own:
# keypad 6/4 on each side until its own paddle moves on its own screen (local latency plus
# the input delay), the host first, then the joiner.
host_display=$DISPLAY
rm -f "$out/displayfd" "$out/bus"
start_xvfb
join_display=$DISPLAY
DISPLAY=$host_display start_game "$out/nethost.txt" ./build/quendle2 --host 0 --unlisted --router off
nhost=$game
for _ in $(seq 100); do grep -q "on port [0-9]" "$out/nethost.txt" && break; sleep 0.1; done
nport=$(sed -n 's/.*on port \([0-9]*\).*/\1/p' "$out/nethost.txt" | head -n 1)
# First a stranger: a real greeting, caught and sent again from another port, and what the
# waiting host sends back to that port in two seconds.
./build/tests/greeting_probe replay "$nport" 20 >"$out/stranger.txt" &
sprobe=$!
for _ in $(seq 50); do [ -s "$out/stranger.txt" ] && break; sleep 0.1; done
sport=$(sed -n 's/^port //p' "$out/stranger.txt")
DISPLAY=$join_display start_game "$out/fakejoin.txt" ./build/quendle2 --join "127.0.0.1:$sport"
wait "$sprobe" || true
kill -- "-$game" 2>/dev/null || true
read -r ssent sgot < <(sed -n 's/^sent \([0-9]*\) bytes, got \([0-9]*\) bytes.*/\1 \2/p' "$out/stranger.txt") || true
DISPLAY=$join_display start_game "$out/netjoin.txt" ./build/quendle2 --join "127.0.0.1:$nport"
for f in nethost netjoin; do
  for _ in $(seq 100); do grep -q playing "$out/$f.txt" && break; sleep 0.1; done
done
ndelay=$(sed -n 's/.*input delay \([0-9]*\) frames.*/\1/p' "$out/nethost.txt")
hwin=$(DISPLAY=$host_display window_named '^Quendle2$')
jwin=$(DISPLAY=$join_display window_named '^Quendle2$')
nmenu=$(($(DISPLAY=$host_display xwininfo -id "$hwin" | awk '/Height:/ {print $2}') - 425 - 22))
DISPLAY=$host_display focus "$hwin"
DISPLAY=$join_display focus "$jwin"
DISPLAY=$host_display xdotool mousemove --window "$hwin" 350 $((nmenu + 400))
DISPLAY=$host_display ./build/bench/x_latency paddle "$hwin" "$nmenu" 200 >"$out/xnethost.txt" 2>>"$out/xunseen.txt"
DISPLAY=$join_display ./build/bench/x_latency red "$jwin" "$nmenu" 200 >"$out/xnetjoin.txt" 2>>"$out/xunseen.txt"
game=$nhost
DISPLAY=$host_display end_game "$hwin" || true

# The same through a relay that holds every datagram DELAY ms each way (a round trip of twice
# that): rolling back (the default) and, for comparison, lockstep (--rollback off). Each
# program's CPU over the measured part is read from /proc. RELAY_LOSS (percent) and
# RELAY_JITTER (ms either way) make the link worse.
relay_match() { # delay-ms name [flags...]
  local delay=$1 name=$2
  shift 2
  DISPLAY=$host_display start_game "$out/$name.host.txt" ./build/quendle2 --host 0 --unlisted --router off "$@"
  local rhost=$game
  for _ in $(seq 100); do grep -q "on port [0-9]" "$out/$name.host.txt" && break; sleep 0.1; done
  local rport
  rport=$(sed -n 's/.*on port \([0-9]*\).*/\1/p' "$out/$name.host.txt" | head -n 1)
  ./build/tests/udp_proxy "$rport" "$delay" "${RELAY_LOSS:-0}" 120 5 - "${RELAY_JITTER:-0}" >"$out/$name.proxy.txt" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$out/$name.proxy.txt" ] && break; sleep 0.1; done
  local rrelay
  rrelay=$(sed -n 's/^port //p' "$out/$name.proxy.txt")
  DISPLAY=$join_display start_game "$out/$name.join.txt" ./build/quendle2 --join "127.0.0.1:$rrelay" "$@"
  local rjoin=$game
  for f in host join; do
    for _ in $(seq 100); do grep -q playing "$out/$name.$f.txt" && break; sleep 0.1; done
  done
  local rh rj rmenu
  rh=$(DISPLAY=$host_display window_named '^Quendle2$')
  rj=$(DISPLAY=$join_display window_named '^Quendle2$')
  rmenu=$(($(DISPLAY=$host_display xwininfo -id "$rh" | awk '/Height:/ {print $2}') - 425 - 22))
  DISPLAY=$host_display focus "$rh"
  DISPLAY=$join_display focus "$rj"
  DISPLAY=$host_display xdotool mousemove --window "$rh" 350 $((rmenu + 400))
  local c0h c0j
  c0h=$(awk '{print $14 + $15}' "/proc/$(pgrep -g "$rhost" -x quendle2 | head -n 1)/stat")
  c0j=$(awk '{print $14 + $15}' "/proc/$(pgrep -g "$rjoin" -x quendle2 | head -n 1)/stat")
  local t0
  t0=$(date +%s%3N)
  DISPLAY=$host_display ./build/bench/x_latency paddle "$rh" "$rmenu" 150 >"$out/$name.xhost.txt" 2>>"$out/xunseen.txt"
  DISPLAY=$join_display ./build/bench/x_latency red "$rj" "$rmenu" 150 >"$out/$name.xjoin.txt" 2>>"$out/xunseen.txt"
  local secs
  secs=$(awk -v a="$t0" -v b="$(date +%s%3N)" 'BEGIN { print (b - a) / 1000 }')
  awk -v a="$c0h" -v b="$(awk '{print $14 + $15}' "/proc/$(pgrep -g "$rhost" -x quendle2 | head -n 1)/stat")" \
    -v t="$tck" -v s="$secs" 'BEGIN { printf "%.1f", (b - a) / t / s * 100 }' >"$out/$name.cpuhost.txt"
  awk -v a="$c0j" -v b="$(awk '{print $14 + $15}' "/proc/$(pgrep -g "$rjoin" -x quendle2 | head -n 1)/stat")" \
    -v t="$tck" -v s="$secs" 'BEGIN { printf "%.1f", (b - a) / t / s * 100 }' >"$out/$name.cpujoin.txt"
  game=$rjoin
  DISPLAY=$join_display end_game "$rj" || true
  game=$rhost
  DISPLAY=$host_display end_game "$rh" || true
}
relay_match 50 rb100
relay_match 100 rb200
relay_match 50 ls100 --rollback off
# A loaded machine (four busy loops beside the two games): one machine through a relay that
# holds nothing, then 100 ms round trip with 5 ms jitter and 2 % loss, in the same run.
busy=()
for _ in 1 2 3 4; do
  (while :; do :; done) &
  busy+=($!)
done
relay_match 0 load0
RELAY_LOSS=2 RELAY_JITTER=5 relay_match 50 load100
kill "${busy[@]}" 2>/dev/null || true
# The pace when the round trip rises from 20 to 120 ms, CPU while waiting through an outage.
bash tests/smoke/net_pace.sh ./build/quendle2 ./build/tests/udp_proxy >"$out/pace.txt" 2>&1 || true

# Reach: a host found on the local network, and behind a home router (namespaces of the
# tests' own; skipped where they cannot be made).
bash tests/smoke/lan.sh ./build/quendle2 ./build/tests/lan_flood >"$out/lan.txt" 2>&1 || true
bash tests/smoke/router.sh ./build/quendle2 ./build/tests/libext_addr_shim.so >"$out/router.txt" 2>&1 || true
ROOM_BENCH=./build/bench/x_latency bash tests/smoke/room.sh ./build/quendle2 >"$out/room.txt" 2>&1 || true
NAT_REPEAT=5 bash tests/smoke/nat.sh ./build/quendle2 >"$out/nat.txt" 2>&1 || true

pct() { # kind quantile
  awk -v k="$1" '$1 == "input-to-screen" && $2 == k {print $3}' "$out/input.txt" | sort -n |
    awk -v q="$2" '{v[NR] = $1} END { if (NR) printf "%.1f", v[int(q * (NR - 1)) + 1] / 1000; else printf "-" }'
}
count() { awk -v k="$1" '$1 == "input-to-screen" && $2 == k' "$out/input.txt" | wc -l; }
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
echo "input to screen under Xvfb (event to the repaint showing the move; tick 10 ms)"
printf "  keypad 4/6   p50 %6s ms   p99 %6s ms   (%d moves)\n" "$(pct key 0.5)" "$(pct key 0.99)" "$(count key)"
printf "  mouse        p50 %6s ms   p99 %6s ms   (%d moves)\n" "$(pct mouse 0.5)" "$(pct mouse 0.99)" "$(count mouse)"
echo "input to screen from the X server (XTEST press to the DAMAGE that shows it; one run)"
printf "  floor: letter in the password box   p50 %6s ms   p99 %6s ms\n" "$(xq "$out/xfloor.txt" 0.5)" "$(xq "$out/xfloor.txt" 0.99)"
printf "  keypad 6/4 moves the paddle        p50 %6s ms   p99 %6s ms\n" "$(xq "$out/xpaddle.txt" 0.5)" "$(xq "$out/xpaddle.txt" 0.99)"
awk -v f50="$(xq "$out/xfloor.txt" 0.5)" -v f99="$(xq "$out/xfloor.txt" 0.99)" \
  -v p50="$(xq "$out/xpaddle.txt" 0.5)" -v p99="$(xq "$out/xpaddle.txt" 0.99)" 'BEGIN {
  printf "  over the floor                     p50 %6.1f ms   p99 %6.1f ms   (goal 6.5 / 11)\n", p50 - f50, p99 - f99 }'
sed 's/^x_latency /  /' "$out/xunseen.txt"
printf "  network match on 127.0.0.1 (input delay %s frames): host keypad 6/4 p50 %6s ms   p99 %6s ms\n" \
  "$ndelay" "$(xq "$out/xnethost.txt" 0.5)" "$(xq "$out/xnethost.txt" 0.99)"
printf "                                          joiner keypad 6/4 p50 %6s ms   p99 %6s ms\n" \
  "$(xq "$out/xnetjoin.txt" 0.5)" "$(xq "$out/xnetjoin.txt" 0.99)"
for run in "rb100:100 ms round trip, rolling back" "rb200:200 ms round trip, rolling back" \
  "ls100:100 ms round trip, lockstep (--rollback off)" \
  "load0:no delay, four busy loops beside (one machine's figure for the next)" \
  "load100:100 ms round trip, 5 ms jitter, 2 % loss, four busy loops beside"; do
  name=${run%%:*}
  printf "  through a relay, %s (input delay %s frames):\n" "${run#*:}" \
    "$(sed -n 's/.*input delay \([0-9]*\) frames.*/\1/p' "$out/$name.host.txt" | head -n 1)"
  printf "    own key to own screen: host p50 %6s ms  p99 %6s ms; joiner p50 %6s ms  p99 %6s ms (goal p50 within 10 ms of 127.0.0.1's)\n" \
    "$(xq "$out/$name.xhost.txt" 0.5)" "$(xq "$out/$name.xhost.txt" 0.99)" \
    "$(xq "$out/$name.xjoin.txt" 0.5)" "$(xq "$out/$name.xjoin.txt" 0.99)"
  printf "    CPU: host %s %%, joiner %s %% of one core (goal under 10)\n" \
    "$(cat "$out/$name.cpuhost.txt")" "$(cat "$out/$name.cpujoin.txt")"
  sed -n 's/^quendle2: the match had /    host: /p' "$out/$name.host.txt"
  sed -n 's/^quendle2: the match had /    joiner: /p' "$out/$name.join.txt"
done
echo "  round trip 20 -> 120 ms, then a 3 s outage (both programs through a relay):"
sed 's/^/    /' "$out/pace.txt"
awk -v s="${ssent:-0}" -v g="${sgot:-0}" 'BEGIN {
  printf "  a stranger'"'"'s copied greeting: sent %d bytes, got %d back (ratio %.2f; goal at most 1)\n", s, g, s ? g / s : 0 }'
cat "$out/audio.txt"
cat "$out/pads.txt"
cat "$out/replay.txt"
awk -v b="$rec_bytes" -v ms="$rec_ms" -v c="$rec_check" 'BEGIN {
  printf "  the real program under Xvfb, two players, pointer always moving: %.1f KB per minute (%s)\n",
    b / 1024 / (ms / 60000), c }'
echo "reach (network namespaces, miniupnpd as the router, mosquitto as the rendezvous)"
grep -E '^lan:' "$out/lan.txt" | sed 's/^/  /' || echo "  lan: $(tail -n 1 "$out/lan.txt")"
grep -E '^  (upnp|natpmp):' "$out/router.txt" || echo "  router: $(tail -n 1 "$out/router.txt")"
grep -E '^room:' "$out/room.txt" | sed 's/^/  /' || echo "  room: $(tail -n 1 "$out/room.txt")"
grep -E '^nat: join' "$out/nat.txt" | sed 's/^/  /' || echo "  nat: $(tail -n 1 "$out/nat.txt")"
echo "network match over the simulated link (100 ms round trip, 20 ms jitter, 5 % loss, 10 % reordering)"
cat "$out/net.txt"
echo "the other paddle's corrections, as drawn and as drawn spread over K frames (not done: K=1 is the game)"
cat "$out/smoothing.txt"
echo "opponent rules: per-tick firing rates (seeded, 400000 ticks each)"
cat "$out/stats.txt"
