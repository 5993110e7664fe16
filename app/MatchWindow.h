// A network match's game window: made fresh with the host's seed when both sides are ready,
// shown in the player's view in place of the window that was there.
#pragma once

#include "frontends/qt/Pacer.h"
#include "frontends/qt/QtServices.h"
#include "frontends/qt/QtView.h"
#include "net/FrameEffects.h"
#include "replay/FileRecording.h"
#include "replay/Seam.h"

#include <memory>
#include <string>

namespace app {

// What every game window of the program is made with.
struct WindowServices {
    plat::WavePlayer& wave;
    plat::MusicDevice& music;
    qtv::QtMessageBoxes& dialogs;
    plat::HelpViewer& help;
    plat::Process& process;
    std::string recordPath; // empty: nothing recorded
};

// A match's own game window with all that drives it: its clock, seam and recording; it is
// shown in the player's own view, in place, for as long as it lives.
struct MatchWindow {
    MatchWindow(WindowServices& m, qtv::GameView& view, std::uint32_t seed,
                const std::string& recordPath);
    ~MatchWindow();
    plat::TimerQueue timers;
    plat::FixedSeedRandom random;
    q2::replay::SeamMessageBoxes dialogs;
    q2::net::FrameEffects effects; // the sounds, music and help of frames that may run again
    std::unique_ptr<q2::GameWindow> ss;
    std::unique_ptr<q2::replay::Seam> seam;
    std::unique_ptr<q2::replay::FileRecording> recording;
    std::unique_ptr<qtv::Pacer> pacer; // none while a session's frames bring the clock
    qtv::GameView& view;
};

} // namespace app
