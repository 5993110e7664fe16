// Game-layer cost per tick, and whole headless games in virtual time.
#include "bench/NullServices.h"
#include "game/Game.h"
#include "paddles/Paddles.h"
#include "rally/Rally.h"
#include "wiring/Wiring.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a complete game window on do-nothing services and drives it by calling its event handlers
// directly, or by advancing the timer queue. Each benchmark makes one window outside its timed
// loop, so state carries over between iterations and the loops steer it back when it drifts.
// Members initialise in order: the services must stay above `ss`, which is loaded from them and
// destroyed first.
struct Bench {
    plat::TimerQueue timers;
    plat::SeededRandom random{1234};
    bench::NullWave wave;
    bench::NullMusic music;
    bench::OkDialogs dialogs;
    bench::NullHelp help;
    bench::NullProcess process;
    std::unique_ptr<q2::GameWindow> ss =
        q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
};

// Keeps the ball in mid-court so every tick is a full rally tick (move, walls, draw, paddles).
void KeepInPlay(q2::GameWindow& ss) {
    // Turning the direction as well as moving the ball stops it from leaving by the same side
    // again.
    if (ss.ballY < 60 || ss.ballY > 320) {
        ss.ballY = 200;
        ss.ballDY = static_cast<q2::i16>(-ss.ballDY);
    }
}

void BM_RallyTick(benchmark::State& state) {
    Bench b;
    q2::manvsman_Click(*b.ss);
    q2::START_Click(*b.ss);
    b.ss->whiteRight = q2::True;
    for (auto _ : state) {
        KeepInPlay(*b.ss);
        q2::Timer1_Timer(*b.ss);
        // `whiteRight` stays set, so the position is wound back to 0 once past 200.
        if (b.ss->whiteX > 200)
            b.ss->whiteX = 0;
    }
}
BENCHMARK(BM_RallyTick);

void BM_FastBallTick(benchmark::State& state) {
    Bench b;
    q2::manvsman_Click(*b.ss);
    q2::START_Click(*b.ss);
    for (auto _ : state) {
        if (b.ss->ballY < 90 || b.ss->ballY > 290) {
            b.ss->ballY = 150;
            // The sign alternates at each reset while the size is fixed at 24.
            b.ss->ballDY = static_cast<q2::i16>(b.ss->ballDY > 0 ? -24 : 24);
        }
        q2::SMASHwT_Timer(*b.ss);
    }
}
BENCHMARK(BM_FastBallTick);

void BM_OpponentRallyTick(benchmark::State& state) {
    Bench b;
    q2::Command6_Click(*b.ss);
    b.ss->stage = 4;
    q2::START_Click(*b.ss);
    for (auto _ : state) {
        KeepInPlay(*b.ss);
        q2::Timer1_Timer(*b.ss);
    }
}
BENCHMARK(BM_OpponentRallyTick);

// Whole games against the computer, white driven by random input, in virtual time.
void BM_HeadlessGames(benchmark::State& state) {
    Bench b;
    q2::GameWindow& ss = *b.ss;
    q2::Command6_Click(ss);
    q2::STAGE1B_Click(ss);
    std::int64_t ticks = 0;
    int seed = 0;
    for (auto _ : state) {
        // One second of play, input every tick.
        for (int i = 0; i < 100; ++i) {
            seed = seed * 1103515245 + 12345;
            // Four bits give 0 to 15: 0 to 3 press keys 98, 100, 102 or 104 (k = 2 gives 102), 9
            // releases key 100, and the rest send nothing.
            int k = (seed >> 16) & 15;
            if (k < 4)
                q2::Form_KeyDown(ss, static_cast<q2::i16>(98 + 2 * k), 0);
            if (k == 9)
                q2::Form_KeyUp(ss, 100, 0);
            b.timers.advance(10);
            ++ticks;
        }
        // These screens are looked at once per simulated second, and clicked through so that play
        // goes on.
        if (ss.overPicture.visible())
            q2::Try_Click(ss);
        if (ss.stPicture.visible())
            q2::next_Click(ss);
        if (ss.STAGE1B.visible())
            q2::STAGE1B_Click(ss);
        if (ss.ENDFORM.visible()) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the random player won the whole game");
            break;
        }
    }
    // Ten virtual milliseconds per tick, divided by measured seconds: 50000 would mean fifty times
    // real time.
    state.counters["game_ms_per_s"] =
        benchmark::Counter(static_cast<double>(ticks * 10), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGames);

} // namespace

BENCHMARK_MAIN();
