// Plays the headless game from a stream of bytes, as a person at the window could: keys,
// mouse, clicks on visible and enabled controls, menu items that are enabled, passwords,
// answers to message boxes and the passing of time (now and then a stall, as a real clock
// jumps). Every input goes through the game's input seam, and each run of the window is
// recorded: when a run ends, its recording must replay exact. After every timer tick it checks
// the promises the game keeps. Shared by the soak run and the fuzz target.
#pragma once

#include "game/Game.h"
#include "options/Options.h"
#include "platform/headless/HeadlessRun.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace soak {

class Driver {
  public:
    explicit Driver(std::uint32_t seed);
    // Performs one action chosen by op with its argument.
    void act(std::uint8_t op, std::uint8_t arg);
    // Types any text into the password box (if it can be reached) and presses Enter; the
    // message box, if any, is answered OK or Cancel.
    void typePassword(const std::string& text, bool ok);
    // Ticks run so far.
    std::uint64_t ticks() const { return ticks_; }
    // Ticks per timer, and how often each mode was reached (for the report).
    std::map<std::string, std::uint64_t> tickCounts;
    std::map<std::string, std::uint64_t> reached;
    // The first broken promise, or empty.
    const std::string& failure() const { return failure_; }
    q2::GameWindow& ss() { return *window_; }
    // Ends the current run's recording and replays it headless; a run that does not replay
    // exact is a broken promise. Returns the check's line.
    std::string checkRun();
    std::uint64_t runsChecked() const { return runsChecked_; }
    std::uint64_t recordedBytes() const { return recordedBytes_; }

  private:
    void load();
    void check(const char* after);
    bool clickable(const plat::Control& c) const;
    void click(plat::Control& c);

    void input(plat::Control& c, plat::Event e, plat::EventArgs a = {});

    std::uint32_t seed_;
    std::unique_ptr<plat::TimerQueue> timers_;
    std::unique_ptr<plat::FixedSeedRandom> random_;
    plat::RecordingWavePlayer wave_;
    plat::RecordingMusicDevice music_;
    plat::ScriptedMessageBoxes dialogs_;
    q2::replay::SeamMessageBoxes seamDialogs_{dialogs_};
    plat::RecordingHelpViewer help_;
    plat::RecordingProcess process_;
    std::unique_ptr<q2::GameWindow> window_;
    std::unique_ptr<q2::replay::Seam> seam_;
    std::string recording_;
    std::unique_ptr<q2::replay::Writer> writer_;
    std::unique_ptr<q2::replay::Recorder> recorder_;
    std::uint64_t runsChecked_ = 0, recordedBytes_ = 0;
    std::uint64_t ticks_ = 0;
    std::string failure_;
    std::deque<std::string> recent_; // the last actions, told with a failure
    int ends_ = 0;
};

} // namespace soak
