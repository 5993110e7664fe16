// A session's frames played on the game window. The window's own inputs come here from the
// seam: a paddle key, the pointer on the court (white only), and the shared buttons (start,
// retry, pause, speed, points to win, the result buttons) become actions fixed for a frame
// ahead; F4, F5 and closing end the session; the help, the about window and the sound
// switches stay local; the rest (the title's buttons, the computer's level, the panel's
// paddle) do nothing. Each frame applies white's actions, then red's, through the seam at the
// frame's moment, then brings the clock 10 ms on.
#pragma once

#include "game/GameWindow.h"
#include "net/Session.h"
#include "replay/Seam.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace q2::net {

// The state both sides must share: the whole state hash less what stays local (the about
// window, the sound switches, the help file, the pointer's shape).
std::uint32_t MatchHash(const GameWindow& ss);

// The controls a side may press for both, in the order their numbers travel.
std::vector<plat::Control*> SharedControls(GameWindow& ss);

class Lockstep {
  public:
    // Sets the match up at virtual time 0 (the host's points to win and speed, then the
    // two-player match) and takes the seam's local inputs. The window must be fresh.
    Lockstep(GameWindow& ss, replay::Seam& seam, Session& session);
    ~Lockstep();
    Lockstep(const Lockstep&) = delete;
    Lockstep& operator=(const Lockstep&) = delete;

    // Reads the network and runs every frame that is due at `nowMs` and whose inputs are
    // known (at most `maxFrames`), then sends.
    void advance(std::int64_t nowMs, int maxFrames = 50);

    // How long frames have waited for the other side, in total, and the frames run.
    std::int64_t waitedMs() const { return waitedMs_; }
    std::int64_t framesRun() const { return framesRun_; }
    // Whether the next frame is due but the other side's inputs for it are missing, and
    // since when (-1 when not).
    bool waiting() const { return waitingSince_ >= 0; }
    std::int64_t waitingSinceMs() const { return waitingSince_; }

    // Who changed the pause last (the status line says who paused).
    Side pausedBy() const { return pausedBy_; }
    // The next moment `advance` has something to do if nothing arrives: the next frame's end
    // when its inputs are known, otherwise what the session has due.
    std::int64_t nextDueMs() const;

    // Told when a local input ends the session (F4, F5, closing), before it is applied.
    std::function<void()> onLeave;
    // Told after each frame ran (tests compare the two sides' states here).
    std::function<void(std::int64_t frame)> afterFrame;

  private:
    // The seam's divert for the window's own input: true when the input is taken from the
    // window (sent to the match as an action, or of no use in it), false when it acts here
    // at once as usual (local controls, a goodbye, paints).
    bool divert(replay::Input& in);
    void apply(Side s, const Action& a, bool& paused);
    GameWindow& ss_;
    replay::Seam& seam_;
    Session& session_;
    std::vector<plat::Control*> shared_;
    std::int64_t lastNow_ = 0;
    std::int64_t waitingSince_ = -1;
    std::int64_t waitedMs_ = 0, framesRun_ = 0;
    Side pausedBy_ = Side::White;
};

} // namespace q2::net
