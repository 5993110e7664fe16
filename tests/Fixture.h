// A loaded game window on the headless platform, with scripted random values.
#pragma once

#include "game/Game.h"
#include "platform/headless/HeadlessRun.h"
#include "wiring/Wiring.h"

#include <gtest/gtest.h>

namespace q2::test {

struct HeadlessGame {
    plat::TimerQueue timers;
    plat::ScriptedRandom random;
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<GameWindow> window;

    // serve: the random value ResetCourt draws at load (above 0.5 serves down-right).
    explicit HeadlessGame(float serve = 0.9f) {
        random.push(serve);
        window = LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    }
    GameWindow& ss() { return *window; }
    void advance(std::int64_t ms) { timers.advance(ms); }
    // A two-player match with the rally running, served down-right.
    void startMatch() {
        manvsman_Click(ss());
        random.push(0.9f);
        START_Click(ss());
    }
};

// The pixel a surface shows at (x, y), in 0xRRGGBB.
inline std::uint32_t Px(const plat::PictureBox& p, int x, int y) {
    return p.surface.at(x, y) & 0xFFFFFFu;
}

// Whether two surfaces agree on every pixel of a rectangle.
inline bool SameRect(const plat::Surface& a, const plat::Surface& b, int x, int y, int w, int h) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (a.at(xx, yy) != b.at(xx, yy))
                return false;
    return true;
}

} // namespace q2::test
