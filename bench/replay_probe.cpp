// Recording figures, headless: ten minutes of a two-player match played as a person with the
// mouse would (the pointer over the court every 30 ms, red's keys now and then), through the
// input seam, once without a recorder and once with one. Prints the recording's cost per
// tick, its size per minute, and how fast --check-replay checks it.
#include "app/CheckReplay.h"
#include "bench/NullServices.h"
#include "game/Game.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// What one run of Play leaves behind; without a recorder, bytes stays empty and inputs stays 0.
struct Run {
    std::string bytes;
    double seconds = 0;
    std::uint64_t ticks = 0, inputs = 0;
};

// Plays the match in virtual time, as fast as the machine allows. The seeds are fixed, so the runs
// with and without a recorder draw the same numbers and their times can be compared.
Run Play(bool record, int minutes) {
    plat::TimerQueue timers;
    plat::FixedSeedRandom random(2026);
    bench::NullWave wave;
    bench::NullMusic music;
    bench::OkDialogs ok;
    q2::replay::SeamMessageBoxes dialogs(ok);
    bench::NullHelp help;
    bench::NullProcess process;
    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    q2::replay::Seam seam(*ss, 2026);
    // The window needs the dialogs and the seam needs the window, so this link can be made only
    // once all three exist.
    dialogs.seam = &seam;
    Run run;
    std::unique_ptr<q2::replay::Writer> writer;
    std::unique_ptr<q2::replay::Recorder> recorder;
    if (record) {
        // The header carries the same 2026 that the random source and the seam were given; change
        // them together.
        writer = std::make_unique<q2::replay::Writer>(
            q2::replay::Header{q2::replay::GameVersion(), q2::replay::AssetHash(), 2026},
            [&](std::string_view b) { run.bytes.append(b); });
        recorder = std::make_unique<q2::replay::Recorder>(*ss, seam, *writer);
    }
    auto key = [&](plat::Event e, q2::i16 code) {
        plat::EventArgs a;
        a.keyCode = code;
        seam.event(ss->ss, e, a);
    };
    // Loading the window and setting up the writer stay outside the measured time; the closing
    // hash of a recorded run falls inside it.
    auto begin = Clock::now();
    seam.event(ss->manvsman, plat::Event::Click, {});
    seam.event(ss->START, plat::Event::Click, {});
    unsigned seed = 1;
    const std::int64_t end = std::int64_t(minutes) * 60000;
    for (std::int64_t t = 10; t <= end; t += 10) {
        seam.clock(t);
        ++run.ticks;
        seed = seed * 1103515245 + 12345;
        if (t % 30 == 0) { // the pointer over the court, drifting
            plat::EventArgs m;
            // Seven pixels right every 30 ms plus 0 to 4 of jitter, wrapping at 260: t = 1110
            // gives 259 plus jitter, t = 1140 gives 6 plus jitter.
            m.x = static_cast<int>((t / 30 * 7) % 260) + static_cast<int>((seed >> 16) % 5);
            m.y = 300;
            seam.event(ss->Picture1, plat::Event::MouseMove, m);
        }
        // About one tick in twenty sends a key. Up or down is drawn without regard to the last
        // one, so presses and releases need not pair up.
        if ((seed >> 16) % 20 == 0)
            key((seed >> 8) % 2 ? plat::Event::KeyDown : plat::Event::KeyUp,
                (seed >> 4) % 2 ? q2::kKeyS : q2::kKeyF);
        // With none of these five timers running, play has stopped and would stay stopped for the
        // remaining ticks.
        if (!ss->Timer1.enabled() && !ss->SMASHwT.enabled() && !ss->TOMEItimer.enabled() &&
            !ss->Random.enabled() && !ss->LabelTimer.enabled())
            seam.event(ss->START, plat::Event::Click, {}); // the next game
    }
    if (writer) {
        writer->end(q2::replay::RunHash(*ss, seam, q2::replay::Pixels::Sizes));
        run.inputs = writer->inputs();
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return run;
}

// The state hash alone: without and with the court's pixels.
void HashCost(double& plain, double& withPixels) {
    // The window is hashed as loaded, with no tick played.
    plat::TimerQueue timers;
    plat::FixedSeedRandom random(1);
    bench::NullWave wave;
    bench::NullMusic music;
    bench::OkDialogs dialogs;
    bench::NullHelp help;
    bench::NullProcess process;
    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    // Summing the hashes and testing the sum below keeps the loops from being optimised away.
    std::uint64_t sink = 0;
    for (bool pixels : {false, true}) {
        // Fewer rounds for the hash with pixels; dividing by n keeps the two averages comparable.
        const int n = pixels ? 2000 : 20000;
        auto begin = Clock::now();
        for (int i = 0; i < n; ++i)
            sink += q2::replay::StateHash(*ss, pixels ? q2::replay::Pixels::Every
                                                      : q2::replay::Pixels::Sizes);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / n;
        (pixels ? withPixels : plain) = us;
    }
    if (sink == 42)
        std::printf(" ");
}

} // namespace

int main() {
    const int minutes = 10;
    Run plain = Play(false, minutes);
    Run recorded = Play(true, minutes);
    // Only the recorded run has bytes to check, and the time covers the whole check.
    auto begin = Clock::now();
    std::string line;
    int rc = app::CheckReplay(recorded.bytes, line);
    double check = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("recording (headless, %d minutes of a two-player match with the mouse)\n", minutes);
    // Ten minutes are 60000 ticks, so 0.6 s of run time would print as 10 us.
    std::printf("  cost per tick: %.2f us played, %.2f us played and recorded\n",
                plain.seconds / static_cast<double>(plain.ticks) * 1e6,
                recorded.seconds / static_cast<double>(recorded.ticks) * 1e6);
    std::printf("  size: %.1f KB per minute (%llu inputs in all)\n",
                static_cast<double>(recorded.bytes.size()) / 1024.0 / minutes,
                static_cast<unsigned long long>(recorded.inputs));
    std::printf("  --check-replay: %.2f s for the %d minutes (%s)\n", check, minutes,
                rc == 0 ? "exact" : line.c_str());
    double plainUs = 0, pixelsUs = 0;
    HashCost(plainUs, pixelsUs);
    // A second holds ten hashes, nine plain and one with pixels, spread over 100 ticks: 10 us and
    // 110 us would give (90 + 110) / 100 = 2 us.
    std::printf("  state hash: %.1f us (every 100 ms), %.0f us with the court's pixels (every "
                "second): %.2f us per 10 ms tick\n",
                plainUs, pixelsUs, (plainUs * 9 + pixelsUs) / 100.0);
    // The exit code is the check's result, so a recording that fails it fails the probe too.
    return rc;
}
