// The session's play exchange: our inputs fixed and resent until acknowledged, the other
// side's taken in, the state hashes compared, the pace kept, and the ways a match ends while
// it is played.
#include "net/Session.h"

#include <algorithm>
#include <cmath>

namespace q2::net {

namespace {

constexpr std::size_t kMaxEventsSent = 100;
constexpr std::size_t kHashesKept = 64;
// Sends timed for the round trip, at most (a peer that never acknowledges keeps the newest).
constexpr std::size_t kSendsTimed = 256;

} // namespace

bool Session::ready() const {
    const std::int64_t ahead = rollback() ? kPredictFrames : 0;
    return state_ == State::Playing && frame_ <= theirs_.through() + ahead;
}

const std::vector<Action>& Session::inputs(Side s, std::int64_t frame) const {
    return (s == side_ ? mine_ : theirs_).at(frame);
}

void Session::schedule(const Action& a) {
    if (state_ != State::Playing)
        return;
    // Once one waits, the rest wait behind it: the order is kept.
    if (pending_.empty() && place(a))
        return;
    if (!pending_.empty()) {
        Action& last = pending_.back();
        if (a.kind == ActionKind::PointerMove && last.kind == ActionKind::PointerMove &&
            last.arg == a.arg) {
            last.x = a.x;
            return;
        }
        if (a.kind == ActionKind::KeyDown && last == a)
            return;
    }
    // Full (hands cannot get here before silence ends the session, a stuck key might): a
    // further press or pointer move may go, never a release or a shared control, which
    // hands can only make as often as they pressed.
    if (pending_.size() >= kMaxPending &&
        (a.kind == ActionKind::KeyDown || a.kind == ActionKind::PointerMove)) {
        ++stats_.dropped;
        return;
    }
    pending_.push_back(a);
}

bool Session::place(const Action& a) {
    if (unacked_.size() >= kMaxUnacked)
        return false;
    std::int64_t target = mine_.through() + 1;
    std::vector<Action>& list = mine_.fixing(target);
    if (!list.empty()) {
        // The pointer moves many times a frame; where it ends is what counts. (The frame is
        // not fixed yet, so nothing of it has been sent.)
        if (a.kind == ActionKind::PointerMove && list.back().kind == ActionKind::PointerMove &&
            list.back().arg == a.arg) {
            list.back().x = a.x;
            unacked_.back().action.x = a.x;
            return true;
        }
        // A held key's repeat right after its press changes nothing in the game.
        if (a.kind == ActionKind::KeyDown && list.back() == a)
            return true;
    }
    if (list.size() >= kMaxActionsPerFrame)
        return false;
    list.push_back(a);
    unacked_.push_back({target, a});
    return true;
}

void Session::stateHashed(std::int64_t frame, std::uint32_t hash) {
    myHashes_[frame] = hash;
    lastHashed_ = frame;
    haveHash_ = true;
    hashFrame_ = frame;
    hash_ = hash;
    auto it = theirHashes_.find(frame);
    if (it != theirHashes_.end() && it->second != hash)
        apartAt(frame);
    while (myHashes_.size() > kHashesKept)
        myHashes_.erase(myHashes_.begin());
    theirHashes_.erase(theirHashes_.begin(), theirHashes_.upper_bound(frame));
}

void Session::release(std::int64_t frame) {
    mine_.forgetThrough(frame);
    theirs_.forgetThrough(frame);
}

void Session::frameRan() {
    // Inputs the other side never acknowledges would, in the end, have no room: the match
    // ends before a single one is turned away.
    if (unacked_.size() + kMaxActionsPerFrame > kMaxUnacked) {
        goodbye(ByeReason::Left, 0);
        finish(End::Unanswered);
        return;
    }
    ++frame_;
    mine_.fixThrough(frame_ + options_.delay - 1);
    ranSinceSend_ = true; // the frame `delay` ahead is final now: flush sends it
    // A new frame takes inputs: those that waited go first.
    while (!pending_.empty() && place(pending_.front()))
        pending_.pop_front();
}

Session::Step Session::step(std::int64_t nowMs) {
    update(nowMs);
    keepPace(nowMs);
    Step s;
    if (state_ == State::Playing && theirs_.firstWrong() >= 0) {
        s.rewindTo = theirs_.firstWrong();
        theirs_.corrected();
    }
    return s;
}

void Session::keepPace(std::int64_t nowMs) {
    // The side that runs ahead gives way a millisecond at a time, so neither waits for
    // inputs that the clocks' start put late (the start is only as even as its round trip).
    if (state_ == State::Playing && sync_.giveWay(nowMs))
        clock_.lose(1);
}

void Session::cannotCorrect() {
    if (state_ != State::Playing)
        return;
    goodbye(ByeReason::CannotCorrect, 0);
    finish(End::Uncorrectable);
}

void Session::stopWaiting() {
    if (state_ != State::Playing)
        return;
    goodbye(ByeReason::Left, 0);
    finish(End::Stalled);
}

void Session::stoodStill(std::int64_t ms, std::int64_t nowMs) {
    if (state_ != State::Playing)
        return;
    stoodStillMs_ = ms;
    // The other side's limit counts from our last packet, sent a frame or so before we stood
    // still: a stand-still within a few frames of it may have outlasted it.
    if (ms > kSilenceMs - 5 * kFrameMs) {
        goodbye(ByeReason::Left, 0);
        finish(End::StoodStill);
        return;
    }
    lastHeardMs_ = std::min(nowMs, lastHeardMs_ + ms);
}

void Session::flush(std::int64_t nowMs) {
    if (state_ == State::Playing && (ranSinceSend_ || nowMs - lastSentMs_ >= kFrameMs)) {
        sendFrame(nowMs);
        lastSentMs_ = nowMs;
        ranSinceSend_ = false;
    }
}

void Session::handleFrame(const Packet& p, std::int64_t nowMs) {
    // What a well-behaved peer cannot say: fixed inputs far beyond ours (it needs ours to
    // go on), an acknowledgement of inputs we have not fixed, the other side's input.
    if (p.known > mine_.through() + kMaxAheadFrames || p.have > mine_.through()) {
        ++stats_.dropped;
        return;
    }
    std::map<std::int64_t, std::size_t> perFrame;
    for (const FrameAction& e : p.events) {
        bool pointer =
            e.action.kind == ActionKind::PointerMove || e.action.kind == ActionKind::PointerDown;
        if ((pointer && side_ == Side::White) || ++perFrame[e.frame] > kMaxActionsPerFrame) {
            ++stats_.dropped;
            return;
        }
    }
    if (p.known > theirs_.through() || p.have > peerHas_)
        lastHeardMs_ = nowMs;
    if (p.have > peerHas_) {
        peerHas_ = p.have;
        while (!unacked_.empty() && unacked_.front().frame <= peerHas_)
            unacked_.pop_front();
        // The round trip again, from the newest frame of ours this acknowledges (the
        // latency of a link changes during a match; the time sync needs it now).
        std::int64_t sentMs = -1;
        while (!knownSentMs_.empty() && knownSentMs_.front().first <= peerHas_) {
            sentMs = knownSentMs_.front().second;
            knownSentMs_.pop_front();
        }
        if (sentMs >= 0)
            rtt_ += (static_cast<double>(nowMs - sentMs) - rtt_) / 8;
    }
    if (p.known > theirs_.through()) {
        // Rolling back, inputs for frames already run on the prediction mark them wrong
        // (the prediction is no input: in lockstep no frame past what is known has run).
        for (const FrameAction& e : p.events)
            if (e.frame > theirs_.through())
                theirs_.arrived(e.frame, e.action, frame_);
        theirs_.fixThrough(p.known);
        // How far ahead of the peer we run: our frame against the peer's when it sent this,
        // plus the frames it ran on the way. Both sides measure it the same way.
        const double peerFrame = static_cast<double>(p.known - options_.delay + 1) +
                                 rtt_ / 2 / static_cast<double>(kFrameMs);
        sync_.heard(static_cast<double>(frame_), peerFrame,
                    static_cast<double>(p.advantageMs) / static_cast<double>(kFrameMs));
    }
    if (p.hasHash && p.hashFrame % kHashEvery == kHashEvery - 1 && p.hashFrame <= p.known &&
        p.hashFrame + std::int64_t(kHashesKept) * kHashEvery >= frame_) {
        auto mine = myHashes_.find(p.hashFrame);
        if (mine != myHashes_.end()) {
            if (mine->second != p.hash)
                apartAt(p.hashFrame);
        } else if (p.hashFrame > lastHashed_) {
            theirHashes_[p.hashFrame] = p.hash;
            while (theirHashes_.size() > kHashesKept)
                theirHashes_.erase(theirHashes_.begin());
        }
    }
}

void Session::sendFrame(std::int64_t nowMs) {
    Packet p;
    p.type = PacketType::Frame;
    p.token = token_;
    p.known = mine_.through();
    p.have = theirs_.through();
    for (const FrameAction& e : unacked_) {
        if (e.frame > p.known)
            break;
        if (p.events.size() == kMaxEventsSent) {
            // Too many to send at once: this packet fixes only the frames it carries whole.
            std::int64_t cut = e.frame;
            while (!p.events.empty() && p.events.back().frame == cut)
                p.events.pop_back();
            p.known = cut - 1;
            break;
        }
        p.events.push_back(e);
    }
    p.hasHash = haveHash_;
    p.hashFrame = hashFrame_;
    p.hash = hash_;
    const double ms = std::round(sync_.advantage() * static_cast<double>(kFrameMs));
    p.advantageMs = static_cast<std::int32_t>(
        std::clamp(ms, -double(kMaxAdvantageMs), double(kMaxAdvantageMs)));
    if (p.known > peerHas_ && (knownSentMs_.empty() || p.known > knownSentMs_.back().first)) {
        knownSentMs_.emplace_back(p.known, nowMs);
        if (knownSentMs_.size() > kSendsTimed)
            knownSentMs_.pop_front();
    }
    send(p);
}

void Session::leave() {
    if (state_ == State::Ended)
        return;
    if (token_ != 0 && (state_ == State::Measuring || state_ == State::Playing))
        goodbye(ByeReason::Left, 0);
    finish(End::Cancelled);
}

} // namespace q2::net
