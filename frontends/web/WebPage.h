// The page's window: the game window the page shows, its seam and its recording, and the
// services the page's script provides (WebGame.cpp). One lives at a time: a live run, a
// recording played back, or a network match's own window (WebMatch.cpp).
#pragma once

#include "game/GameWindow.h"
#include "net/FrameEffects.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Timers.h"
#include "replay/Format.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace web {

// What the page's script does for the game: sounds, music, message boxes, the help, the end.
struct PageServices {
    plat::WavePlayer& wave;
    plat::MusicDevice& music;
    plat::MessageBoxes& boxes;
    plat::HelpViewer& help;
    plat::Process& process;
};
PageServices& Services();

struct Page {
    // `match`: a network match's window, whose sounds, music and help wait for their frame to
    // be final (a frame may run again).
    Page(std::uint32_t seed, bool replaying, bool match = false);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Every control of the seam's list tells the page when a property changed.
    void watch();

    plat::TimerQueue timers;
    plat::FixedSeedRandom random;
    q2::replay::SeamMessageBoxes liveBoxes;
    q2::replay::ReplayMessageBoxes replayBoxes;
    std::unique_ptr<q2::net::FrameEffects> effects; // a match's
    std::unique_ptr<q2::GameWindow> ss;
    q2::replay::Seam seam;
    // The run so far, as a recording file's bytes (the end mark is added to a copy on saving).
    std::string bytes;
    std::string* sink = &bytes;
    q2::replay::Writer writer;
    std::unique_ptr<q2::replay::Recorder> recorder;
    // A recording played back.
    std::string replayBytes;
    std::unique_ptr<q2::replay::Reader> reader;
    std::unique_ptr<q2::replay::Player> player;
    std::int64_t replayStart = 0;
    // Which controls changed since the page last looked, and each picture's drawn version.
    std::vector<char> changed;
    std::vector<std::uint64_t> versions;
    bool grown = true;
};

extern std::unique_ptr<Page> page;
// Whether a network match's runner brings the window's clock (the page's clock does not).
bool InMatch();
// A match under way ends here (a new window is about to take the page's place).
void LeaveMatch();
// The last text handed to the script (valid until the next call).
extern std::string out;
const char* Give(std::string s);

} // namespace web
