// A session's frames played on the game window. The window's own inputs come here from the
// seam and go where the match rules say: shared ones become actions fixed for a frame (the
// input delay ahead), those that end the session end it, local ones act on this machine only.
// Each frame applies white's actions, then red's, through the seam at the frame's moment, then
// brings the clock 10 ms on.
//
// In lockstep a frame runs once both sides' inputs for it are known. Rolling back, each side
// runs its own inputs at once and predicts the other's (no new input: it keeps holding what it
// held), up to kPredictFrames ahead; the state before each frame run on a prediction is kept in
// a ring, and when the other side's inputs show a prediction wrong, the state of that frame is
// put back and the frames since run again, silently (no sound again, no music before its frame
// is final, the view held back and then told once). Local inputs then wait for the next frame,
// so that a frame run again runs them again at the same moment.
#pragma once

#include "game/GameWindow.h"
#include "net/MatchRules.h"
#include "net/Session.h"
#include "replay/Frames.h"
#include "replay/Seam.h"
#include "replay/State.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace q2::net {

// A wait for the other side up to this long is made up afterwards; a longer one is lost.
constexpr std::int64_t kMadeUpMs = 100;

class Runner {
  public:
    // Sets the match up at virtual time 0 (the host's points to win and speed, then the
    // two-player match) and takes the seam's local inputs. The window must be fresh.
    // `frames`: told of frames run, run again and final (the effects, the recording).
    Runner(GameWindow& ss, replay::Seam& seam, Session& session,
           std::vector<replay::FrameListener*> frames = {});
    virtual ~Runner(); // what is held is final now: the window stays as it ran
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Reads the network and runs every frame that is due at `nowMs` and may run (at most
    // `maxFrames`), correcting first what arrived showed wrong, then sends.
    void advance(std::int64_t nowMs, int maxFrames = 50);

    // How long frames have waited for the other side, in total, and the frames run (each
    // once, not counting runs again).
    std::int64_t waitedMs() const { return waitedMs_; }
    std::int64_t framesRun() const { return framesRun_; }
    // Whether the next frame is due but may not run yet (lockstep: the other side's inputs
    // for it are missing; rolling back: it would run too far ahead of them), and since when
    // (-1 when not).
    bool waiting() const { return waitingSince_ >= 0; }
    std::int64_t waitingSinceMs() const { return waitingSince_; }

    // What a front end is told, in order, by `nextEvent` after `advance`: the other side's input
    // has been late for kLateMs (the game waits for it), and it came again.
    enum class Event { PeerLate, PeerBack };
    static constexpr std::int64_t kLateMs = 100;
    std::optional<Event> nextEvent();

    // Who changed the pause last (the status line says who paused).
    Side pausedBy() const { return pausedBy_; }
    // The next moment `advance` has something to do if nothing arrives: the next frame's end
    // when it may run, the moment a wait becomes late (to be told), or sooner what the session
    // has due (a packet to send, a silence's limit).
    std::int64_t nextDueMs() const;

    // How often frames were corrected (how far the other paddle jumped: PaddleJumps, a frame
    // listener).
    struct Stats {
        std::uint64_t rollbacks = 0, framesAgain = 0;
    };
    const Stats& stats() const { return stats_; }

    // Told when a local input ends the session (F4, F5, closing), before it is applied.
    std::function<void()> onLeave;
    // Whether that event of the window would end the session (for a front end to ask first).
    bool ends(const plat::Control& c, plat::Event e) const { return rules_.ends(c, e); }
    // With this set, each frame's state is hashed when it runs and told here once the frame
    // is final (tests compare the two sides' confirmed states).
    std::function<void(std::int64_t frame, std::uint32_t hash)> onConfirmed;

  protected:
    // What the sync test (SyncTestRunner) changes: whether every frame's state is kept, how far
    // frames may be final given what the session confirms, and what follows each frame run.
    virtual bool keepsEveryFrame() const { return false; }
    virtual std::int64_t finalThrough(std::int64_t confirmed) const { return confirmed; }
    virtual void ran(std::int64_t) {}
    void rollBack(std::int64_t to);
    std::int64_t confirmedThrough() const { return confirmed_; }
    const Session& session() const { return session_; }

  private:
    bool divert(replay::Input& in);
    bool stalled(std::int64_t nowMs) const; // waited kLongestWaitMs in little more
    void runFrame(std::int64_t f, bool again);
    void confirm();
    void save(std::int64_t f); // the state before frame f, into the ring
    GameWindow& ss_;
    replay::Seam& seam_;
    Session& session_;
    MatchRules rules_;
    std::vector<replay::FrameListener*> frames_;
    std::int64_t lastNow_ = -1; // the last advance's moment (-1: none yet)
    std::int64_t waitingSince_ = -1;
    bool saidLate_ = false; // PeerLate told for this wait
    std::deque<Event> events_;
    std::int64_t waitedMs_ = 0, framesRun_ = 0;
    std::deque<std::pair<std::int64_t, std::int64_t>> waitSamples_; // (moment, waited by then)
    Side pausedBy_ = Side::White;

    // Rolling back: this machine's own inputs, each with the frame it runs before.
    std::map<std::int64_t, std::vector<replay::Input>> local_;
    struct Saved {
        std::int64_t frame = -1;
        replay::GameState state;
        Side pausedBy = Side::White;
    };
    static constexpr std::size_t kRing = kPredictFrames + 2;
    std::array<Saved, kRing> ring_;
    std::map<std::int64_t, std::uint32_t> hashes_; // frames run, not yet final
    std::int64_t confirmed_ = -1;                  // told to the listeners through here
    Stats stats_;
};

} // namespace q2::net
