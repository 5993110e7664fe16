#include "net/Runner.h"

#include "game/Game.h"
#include "replay/ViewHold.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace q2::net {

Runner::Runner(GameWindow& ss, replay::Seam& seam, Session& session,
               std::vector<replay::FrameListener*> frames)
    : ss_(ss), seam_(seam), session_(session), rules_(ss, seam, session.side()),
      frames_(std::move(frames)) {
    // The match as the host set it, the same on both machines at virtual time 0 (the seam
    // is not diverted yet: these apply at once).
    const MatchOptions& o = session.options();
    seam.event(ss.manvsman, plat::Event::Click, {});
    seam.option(ss.Owinpoint(o.winPoints));
    if (o.speedSwitch)
        seam.event(SpeedSwitch(ss), plat::Event::Click, {});
    seam.divert = [this](replay::Input& in) { return divert(in); };
}

Runner::~Runner() {
    seam_.divert = nullptr;
    // The match is over: what ran is what this window is, and is final.
    for (replay::FrameListener* l : frames_)
        l->confirm(std::numeric_limits<std::int64_t>::max());
    // Local inputs still waiting for a frame act now.
    for (auto& [frame, inputs] : local_)
        for (replay::Input in : inputs)
            if (frame >= session_.frame()) {
                in.at = ss_.sys.timers.now();
                seam_.input(in);
            }
}

bool Runner::divert(replay::Input& in) {
    Action a;
    switch (rules_.route(in, a)) {
    case Route::Share:
        session_.schedule(a);
        return true;
    case Route::Leave:
        if (onLeave)
            onLeave();
        return false;
    case Route::Drop:
        return true;
    case Route::Local:
        break;
    }
    // Rolling back, a local input waits for the next frame: a load puts the state back as it
    // was before a frame, and the frame run again must run it again. (An answer to a message
    // box belongs to the handler that asked.)
    if (!session_.rollback() || in.kind == replay::InputKind::BoxAnswer ||
        session_.state() != Session::State::Playing)
        return false;
    local_[session_.frame()].push_back(in);
    return true;
}

void Runner::runFrame(std::int64_t f, bool again) {
    const std::int64_t newest = std::max(f, session_.frame() - 1);
    for (replay::FrameListener* l : frames_)
        l->frameBegins(f, newest, again);
    auto local = local_.find(f);
    if (local != local_.end())
        for (replay::Input in : local->second) {
            in.at = ss_.sys.timers.now();
            seam_.input(in);
        }
    bool paused = false;
    for (Side s : {Side::White, Side::Red})
        for (const Action& a : session_.inputs(s, f)) {
            // One pause change a frame, whoever asks.
            if (rules_.pauses(a)) {
                if (paused)
                    continue;
                paused = true;
                pausedBy_ = s;
            }
            replay::Input in;
            if (rules_.toInput(s, a, in))
                seam_.input(in);
        }
    replay::Input clock;
    clock.kind = replay::InputKind::Clock;
    clock.at = (f + 1) * kFrameMs;
    seam_.input(clock);
    if (onConfirmed || Session::hashDue(f))
        hashes_[f] = replay::MatchHash(ss_);
    for (replay::FrameListener* l : frames_)
        l->frameEnds();
}

void Runner::save(std::int64_t f) {
    Saved& s = ring_[static_cast<std::size_t>(f) % kRing];
    // The frame before's save shares the pixels of the courts not drawn on since.
    const Saved& before = ring_[static_cast<std::size_t>(f + kRing - 1) % kRing];
    replay::SaveGame(ss_, &seam_, s.state, before.frame == f - 1 ? &before.state : nullptr);
    s.frame = f;
    s.pausedBy = pausedBy_;
}

void Runner::rollBack(std::int64_t to) {
    const Saved& from = ring_[static_cast<std::size_t>(to) % kRing];
    if (from.frame != to) {
        // No state kept for it: cannot happen while the window is smaller than the ring; a
        // match that cannot be corrected ends, on both sides, rather than play on apart.
        session_.cannotCorrect();
        return;
    }
    const std::int64_t newest = session_.frame() - 1;
    {
        replay::ViewHold hold(ss_);
        std::vector<plat::Control*> changed;
        replay::LoadGame(ss_, &seam_, from.state, &changed);
        hold.loaded(changed);
        pausedBy_ = from.pausedBy;
        for (replay::FrameListener* l : frames_)
            l->rewind(to);
        for (std::int64_t f = to; f <= newest; ++f) {
            if (f > to && (f > session_.knownThrough() || keepsEveryFrame()))
                save(f);
            runFrame(f, true);
        }
    }
    ++stats_.rollbacks;
    stats_.framesAgain += static_cast<std::uint64_t>(newest - to + 1);
}

void Runner::confirm() {
    const std::int64_t c = finalThrough(session_.confirmed());
    if (c <= confirmed_)
        return;
    auto end = hashes_.upper_bound(c);
    for (auto it = hashes_.begin(); it != end; ++it) {
        if (Session::hashDue(it->first))
            session_.stateHashed(it->first, it->second);
        if (onConfirmed)
            onConfirmed(it->first, it->second);
    }
    hashes_.erase(hashes_.begin(), end);
    for (replay::FrameListener* l : frames_)
        l->confirm(c);
    session_.release(c);
    local_.erase(local_.begin(), local_.upper_bound(c));
    confirmed_ = c;
}

std::int64_t Runner::nextDueMs() const {
    std::int64_t due = session_.nextDueMs();
    if (session_.state() == Session::State::Playing && session_.ready())
        due = std::min(due, session_.clock().dueMs(session_.frame()));
    // A wait that becomes late is told when it does.
    if (waiting() && !saidLate_)
        due = std::min(due, waitingSince_ + kLateMs);
    return due;
}

std::optional<Runner::Event> Runner::nextEvent() {
    if (events_.empty())
        return std::nullopt;
    const Event e = events_.front();
    events_.pop_front();
    return e;
}

void Runner::advance(std::int64_t nowMs, int maxFrames) {
    // A gap no pacing explains: this machine stood still. Its time is lost, as a long wait's
    // is (no race through the frames missed), and none of it was a wait for the other side.
    if (const std::int64_t gap = nowMs - lastNow_;
        lastNow_ >= 0 && gap >= kStoodStillMs && session_.state() == Session::State::Playing) {
        session_.stoodStill(gap, nowMs);
        session_.clock().lose(gap);
        if (waiting())
            waitingSince_ += gap;
        for (auto& sample : waitSamples_)
            sample.first += gap;
    }
    // Corrections first: the frames that ran on a wrong prediction run again with what came.
    const Session::Step step = session_.step(nowMs);
    if (step.rewindTo >= 0)
        rollBack(step.rewindTo);
    for (int n = 0; n < maxFrames && session_.state() == Session::State::Playing; ++n) {
        const std::int64_t f = session_.frame();
        if (!session_.clock().due(nowMs, f))
            break;
        if (!session_.ready()) {
            // Waiting since the frame fell due, or since we last looked if that was later.
            if (!waiting())
                waitingSince_ = std::max(lastNow_, session_.clock().dueMs(f));
            else if (stalled(nowMs))
                session_.stopWaiting();
            break;
        }
        if (waiting()) {
            const std::int64_t waited = nowMs - waitingSince_;
            waitedMs_ += waited;
            waitingSince_ = -1;
            // A short wait is made up by running the frames due at once; after a long one
            // play goes on at its pace from where it stopped (racing through the frames
            // missed would fly the ball while nobody can react). Both sides lose the time.
            if (waited > kMadeUpMs)
                session_.clock().lose(waited);
        }
        if (f > session_.knownThrough() || keepsEveryFrame())
            save(f); // run on a prediction: kept, to be put back if the prediction was wrong
        runFrame(f, false);
        session_.frameRan();
        ++framesRun_;
        ran(f);
    }
    confirm();
    // The other side's input late long enough to say so, once a wait; and back.
    if (waiting() && !saidLate_ && nowMs - waitingSince_ >= kLateMs) {
        saidLate_ = true;
        events_.push_back(Event::PeerLate);
    } else if (!waiting() && saidLate_) {
        saidLate_ = false;
        events_.push_back(Event::PeerBack);
    }
    lastNow_ = nowMs;
    // What was waited, a second at a time (the stall's measure).
    if (waitSamples_.empty() || nowMs - waitSamples_.back().first >= 1000) {
        waitSamples_.emplace_back(nowMs, waitedMs_ + (waiting() ? nowMs - waitingSince_ : 0));
        if (waitSamples_.size() > kLongestWaitMs / 1000 + 2)
            waitSamples_.pop_front();
    }
    session_.flush(nowMs);
}

bool Runner::stalled(std::int64_t nowMs) const {
    // kLongestWaitMs spent waiting within the last second more than that: one long wait, or
    // a peer that lets a frame through now and then so that no single wait is long.
    const std::int64_t waited = waitedMs_ + (waiting() ? nowMs - waitingSince_ : 0);
    for (auto it = waitSamples_.rbegin(); it != waitSamples_.rend(); ++it)
        if (nowMs - it->first >= kLongestWaitMs)
            return waited - it->second >= kLongestWaitMs;
    return false;
}

} // namespace q2::net
