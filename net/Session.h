// The protocol of a match between two games: the greeting (versions, assets, a random token),
// the round trip measured and the input delay chosen from it, then frames of 10 virtual ms.
// Each side fixes its inputs `delay` frames ahead and sends every input the other has not
// acknowledged in every packet, so a lost packet costs no round trip. In lockstep a frame
// runs when both sides' inputs for it are known; rolling back, a side runs up to kPredictFrames
// frames ahead of the other's inputs and corrects when they arrive (the input queues say
// where). Every 10 confirmed frames each side sends its state hash to compare.
//
// No clock is read here: the caller passes its monotonic milliseconds to `update`, and the
// token comes from the entropy it is given.
#pragma once

#include "net/Cookie.h"
#include "net/FrameClock.h"
#include "net/InputQueue.h"
#include "net/Link.h"
#include "net/TimeSync.h"
#include "net/Wire.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace q2::net {

constexpr std::int64_t kHashEvery = 10;        // frames
constexpr std::int64_t kSilenceMs = 5000;      // without a word from the other side: gone
constexpr std::int64_t kLongestWaitMs = 10000; // waiting this long (give or take a second)
// A gap this long between two looks at a playing match is this machine standing still (asleep,
// stopped): the runner looks every frame.
constexpr std::int64_t kStoodStillMs = 1000;
constexpr std::int64_t kConnectMs = 5000;       // a joiner's wait for a welcome
constexpr std::int64_t kMaxAheadFrames = 64;    // what a peer may fix beyond our frame
constexpr std::size_t kMaxActionsPerFrame = 16; // one side's, a frame
constexpr std::size_t kMaxUnacked = 1024;       // our inputs the peer has not acknowledged
// Rolling back: the most frames a side runs ahead of the other side's inputs (150 ms).
constexpr std::int64_t kPredictFrames = 15;
// Our presses and pointer moves waiting for a frame with room (a stall fills the frame being
// fixed): far more than hands can make in the seconds before silence ends a session.
constexpr std::size_t kMaxPending = 4096;
// No moment is due: nothing happens until a datagram arrives.
constexpr std::int64_t kNever = INT64_MAX;

// What a side is: two sides play only when all three agree.
struct Build {
    std::string gameVersion;
    std::uint64_t assetHash = 0;
    std::uint32_t fingerprint = 0; // how this build computes the game (a short run's hash)
};

// Lockstep's input delay for a measured round trip and its jitter (both in ms): about half
// the round trip, plus the jitter, plus one frame, in frames from 2 to 12.
int ChooseLockstepDelay(double rttMs, double jitterMs);
// Rolling back: the smallest delay that keeps corrections within 12 frames of a one-way trip
// (with its jitter; the prediction window is 15), from 0 to 2 frames: 0 up to about 240 ms
// round trip.
int ChooseRollbackDelay(double rttMs, double jitterMs);

// What a player asks of the match; the host's and the joiner's together decide it.
struct Wishes {
    std::uint8_t delay = kAutoDelay; // frames 0..12, or from the round trip
    bool rollback = true;            // false: lockstep
};

class Session {
  public:
    enum class State {
        Listening,  // host: waiting for a joiner
        Connecting, // joiner: greeting the host
        Measuring,  // both: round trip, then the start
        Playing,
        Ended,
    };
    enum class End {
        None,
        Cancelled,     // this side ended it
        Left,          // the other side said goodbye
        Silent,        // nothing heard for kSilenceMs (only what moves the match on counts)
        Stalled,       // frames waited kLongestWaitMs for the other side's inputs, in all
        Unanswered,    // the other side kept playing but never acknowledged our inputs
        Uncorrectable, // a correction (here or there) found no saved state to go back to
        NoAnswer,      // the host never answered
        Refused,       // the host refused (see refusal()): another version, or busy
        Apart,         // the two games' states differ (see apartFrame())
        StoodStill,    // this machine stood still (see stoodStillMs()) past what the other
                       // side waits for it
    };
    struct Stats {
        std::uint64_t packetsSent = 0, bytesSent = 0, packetsReceived = 0, dropped = 0;
    };
    // What happened, for the program to tell the player: drained with nextEvent().
    enum class Event {
        Taken,    // host: a joiner proved its address; the round trip is being measured
        Reopened, // host: that joiner went quiet before the start; waiting again
        Started,  // the match began (options(), clock())
        Ended,    // see end()
    };

    // The host waits for a joiner on its link; `options` are the match's (seed included).
    // A joiner is taken only once it has echoed the host's cookie (it receives where it
    // says it is); until then the host answers an address with no more bytes than it sent.
    static Session Host(Link& link, const Build& build, std::uint64_t entropy, MatchOptions options,
                        Wishes wishes = {});
    // The joiner greets the host at `host`.
    static Session Join(Link& link, const Address& host, const Build& build, std::uint64_t entropy,
                        Wishes wishes = {});

    // Reads what has arrived, reacts, and sends what is due at `nowMs`.
    void update(std::int64_t nowMs);

    State state() const { return state_; }
    End end() const { return end_; }
    Side side() const { return side_; }
    Refusal refusal() const { return refusal_; }
    std::int64_t apartFrame() const { return apartFrame_; }
    const Address& peer() const { return peer_; }
    const Stats& stats() const { return stats_; }
    std::uint64_t token() const { return token_; }
    // Our inputs the peer has not acknowledged yet.
    std::size_t unacked() const { return unacked_.size(); }
    // The round trip: measured before the start, then from acknowledgements through the match.
    double rttMs() const { return rtt_; }
    // How far ahead of the other side this one runs, in frames, as both sides' figures say.
    double lead() const { return sync_.lead(); }
    double jitterMs() const { return jitter_; }

    // Once playing: the options both sides play with, and when each frame falls due (the
    // runner loses a long wait's time on it: the next frame is due that much later).
    const MatchOptions& options() const { return options_; }
    const FrameClock& clock() const { return clock_; }
    FrameClock& clock() { return clock_; }
    // The next frame to run, and whether it may run: in lockstep when both sides' inputs for
    // it are known, rolling back while it is at most kPredictFrames past the other's.
    std::int64_t frame() const { return frame_; }
    bool ready() const;
    bool rollback() const { return options_.rollback != 0; }
    // The other side's inputs are known through this frame; frames run through it are final.
    std::int64_t knownThrough() const { return theirs_.through(); }
    std::int64_t confirmed() const { return std::min(theirs_.through(), frame_ - 1); }
    // A frame's inputs: one side's, in the order given (the other's: as known so far).
    const std::vector<Action>& inputs(Side s, std::int64_t frame) const;
    // Fixes a local input for the first frame not yet sent. A key pressed again while its
    // press is the frame's last input adds nothing (a held key's repeat); what does not fit
    // a frame waits, in order, for the next.
    void schedule(const Action& a);
    // Our inputs waiting for room in a frame.
    std::size_t pending() const { return pending_.size(); }
    // Whether the state after a frame is compared (every kHashEvery frames).
    static bool hashDue(std::int64_t frame) { return (frame + 1) % kHashEvery == 0; }
    bool hashDue() const { return hashDue(frame_); }
    // The frame ran.
    void frameRan();
    // Frames through `frame` will not run again: their inputs go.
    void release(std::int64_t frame);
    // The state after a confirmed frame that is due (hashDue(frame)), in either mode: in
    // lockstep every frame run is confirmed at once.
    void stateHashed(std::int64_t frame, std::uint32_t hash);
    // A playing session's step, for the one that runs its frames: what has arrived read and
    // answered, the pace kept (our start a millisecond later now and then while we run ahead
    // of the other side), and where to go back to: rolling back, the first frame that ran on
    // a wrong prediction of the other side's inputs (-1: none). Then frames run while
    // ready(), and what is final is told with stateHashed() and release() (up to confirmed()).
    struct Step {
        std::int64_t rewindTo = -1;
    };
    Step step(std::int64_t nowMs);
    // This machine stood still for `ms` until `nowMs` (its loop did not run). The other side's
    // silence through it is not the other side's doing; when it lasted about as long as the
    // other side waits for us (kSilenceMs), the other side has given up already, and the
    // match ends here too, saying why (and telling the other side, should it still listen).
    void stoodStill(std::int64_t ms, std::int64_t nowMs);
    std::int64_t stoodStillMs() const { return stoodStillMs_; }
    // Frames waited kLongestWaitMs for the other side (in one wait, or in a few with hardly a
    // frame between): the match ends, the other side told.
    void stopWaiting();
    // The next moment `update` (or, playing, `flush`) has something to do if nothing
    // arrives: a greeting, ping or start to repeat, a frame packet, a silence to end.
    std::int64_t nextDueMs() const;
    // How many times a host took a joiner that then went quiet before the match began, and
    // went back to waiting.
    int reopened() const { return reopened_; }
    // The oldest event not yet taken, if any.
    std::optional<Event> nextEvent() {
        if (events_.empty())
            return std::nullopt;
        const Event e = events_.front();
        events_.pop_front();
        return e;
    }
    // Sends our frame packet when a frame ran since the last, or a frame's time has passed
    // (the other side hears from us, and gets our acknowledgements, while we wait).
    void flush(std::int64_t nowMs);

    // Ends the session from this side, telling the other.
    void leave();
    // A correction found no saved state: the match cannot go on exact, and ends on both sides.
    void cannotCorrect();

  private:
    Session(Link& link, Side side, Build build, std::uint64_t entropy, Wishes wishes);
    void decide(); // host: the delay and the mode, from the round trip and both wishes
    void handle(const Datagram& d, std::int64_t nowMs);
    // One handler a kind of packet (handle() dispatches by the table in handlingOf()).
    struct Handling;
    static const Handling* handlingOf(PacketType t);
    bool versionsMatch(const Packet& p) const;
    bool onCookie(const Packet& p, std::int64_t nowMs);
    bool onWelcome(const Packet& p, std::int64_t nowMs);
    bool onRefuse(const Packet& p, std::int64_t nowMs);
    bool onPing(const Packet& p, std::int64_t nowMs);
    bool onPong(const Packet& p, std::int64_t nowMs);
    bool onStart(const Packet& p, std::int64_t nowMs);
    bool onStartAck(const Packet& p, std::int64_t nowMs);
    bool onFrame(const Packet& p, std::int64_t nowMs);
    bool onBye(const Packet& p, std::int64_t nowMs);
    void greet(const Datagram& d, const Packet& p, std::int64_t nowMs); // host: a Hello
    // Sends to an address that has not proven it receives there: never more than it sent.
    void sendToStranger(const Address& to, const Packet& p, std::size_t received);
    void sendHello();
    bool place(const Action& a); // into the frame being fixed; false when it has no room
    void backToListening();
    void handleFrame(const Packet& p, std::int64_t nowMs);
    void sendTo(const Address& to, const Packet& p);
    void send(const Packet& p); // to the peer
    void goodbye(ByeReason reason, std::int64_t frame);
    void apartAt(std::int64_t frame); // the states differ there: both sides stop
    void keepPace(std::int64_t nowMs);
    void answer(PacketType type, std::uint8_t seq); // a Pong or StartAck
    void sendFrame(std::int64_t nowMs);
    void finish(End e);
    void begin(std::int64_t startMs);
    std::uint64_t random();

    Link* link_;
    Side side_;
    State state_;
    End end_ = End::None;
    Refusal refusal_ = Refusal::Protocol;
    Build build_;
    Wishes wishes_, joinerWishes_;
    std::uint64_t rng_;
    CookieJar cookies_;        // the host's
    std::uint64_t cookie_ = 0; // the joiner's, as the host gave it
    int reopened_ = 0;
    std::deque<Event> events_;
    Address peer_; // empty until known
    std::uint64_t nonce_ = 0, token_ = 0;
    std::int64_t lastHeardMs_ = 0, createdMs_ = -1, lastSentMs_ = -1000000;
    std::int64_t stoodStillMs_ = 0; // the last time this machine stood still, how long
    Stats stats_;

    // Measuring: pings sent (moment by sequence) and round trips seen.
    std::int64_t pingSentMs_[256] = {};
    std::vector<double> rtts_;
    int pings_ = 0;
    double rtt_ = 0, jitter_ = 0;
    bool measured_ = false; // the round trip and the delay are chosen
    std::uint8_t startAttempt_ = 0;
    std::int64_t startSentMs_[256] = {};
    MatchOptions options_;
    FrameClock clock_;

    // Playing.
    std::int64_t frame_ = 0;
    InputQueue mine_, theirs_;  // ours fixed through, theirs known through
    std::int64_t peerHas_ = -1; // the peer has ours through this frame
    std::deque<FrameAction> unacked_;
    // When each newly fixed frame of ours first went out: its acknowledgement times the round
    // trip.
    std::deque<std::pair<std::int64_t, std::int64_t>> knownSentMs_;
    std::deque<Action> pending_;
    std::map<std::int64_t, std::uint32_t> myHashes_, theirHashes_;
    std::int64_t lastHashed_ = -1; // the last frame whose hash we have
    bool haveHash_ = false; // a hash of ours exists (hashFrame_, hash_): every packet carries it
    std::int64_t hashFrame_ = 0;
    std::uint32_t hash_ = 0;
    std::int64_t apartFrame_ = -1;
    bool ranSinceSend_ = false; // a frame ran since our last packet: flush sends one
    TimeSync sync_;
};

} // namespace q2::net
