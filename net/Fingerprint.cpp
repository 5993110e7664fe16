#include "net/Fingerprint.h"

#include "game/Game.h"
#include "net/MatchRules.h"
#include "net/Session.h"
#include "platform/headless/HeadlessRun.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

namespace q2::net {

std::uint32_t BuildFingerprint() {
    constexpr std::uint32_t kSeed = 0x51E1D;
    constexpr std::int64_t kFrames = 3000;
    plat::TimerQueue timers;
    plat::FixedSeedRandom random(kSeed);
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<GameWindow> ss =
        LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    replay::Seam seam(*ss, kSeed);
    // Stage play against the computer: the ball's flight, the opponents' choices, the random
    // columns and rows, the points and the result; Enter goes on after each result.
    seam.event(ss->Command6, plat::Event::Click, {});
    const i16 keys[] = {kKeypad4, kKeypad6, kKeypad8, kKeypad2, kKeyReturn};
    std::uint32_t r = kSeed;
    for (std::int64_t f = 1; f <= kFrames; ++f) {
        r = r * 1664525u + 1013904223u;
        if ((r >> 24) < 40) {
            plat::EventArgs a;
            a.keyCode = keys[(r >> 8) % 5];
            seam.event(ss->ss, (r >> 16) & 1 ? plat::Event::KeyDown : plat::Event::KeyUp, a);
        }
        // F1 now and then: a game starts (again) whatever the last one came to.
        if (f % 1000 == 1)
            seam.event(ss->Mstart, plat::Event::Click, {});
        seam.clock(f * kFrameMs);
    }
    return replay::MatchHash(*ss);
}

} // namespace q2::net
