// What every packet the session hears goes through: decoded, from the peer (once known), with
// the session's token where its kind needs one, then handed to the handler of its kind.
#include "net/Session.h"

#include <iterator>

namespace q2::net {

// What each kind of packet does, and whether it must carry the session's token (everything but
// the greetings before it is given).
struct Session::Handling {
    bool (Session::*handler)(const Packet& p, std::int64_t nowMs); // false: dropped
    bool withToken;
};

const Session::Handling* Session::handlingOf(PacketType t) {
    // By the kind's number, from Hello (1); a host's Hello goes to greet() before this.
    static const Handling kTable[] = {
        {nullptr, false},             // Hello
        {&Session::onWelcome, false}, // Welcome
        {&Session::onRefuse, false},  // Refuse
        {&Session::onPing, true},     // Ping
        {&Session::onPong, true},     // Pong
        {&Session::onStart, true},    // Start
        {&Session::onStartAck, true}, // StartAck
        {&Session::onFrame, true},    // Frame
        {&Session::onBye, true},      // Bye
        {&Session::onCookie, false},  // Cookie
    };
    static_assert(sizeof kTable / sizeof kTable[0] == static_cast<std::size_t>(PacketType::Cookie));
    const std::size_t i = static_cast<std::size_t>(t) - 1;
    return i < std::size(kTable) && kTable[i].handler ? &kTable[i] : nullptr;
}

void Session::handle(const Datagram& d, std::int64_t nowMs) {
    ++stats_.packetsReceived;
    std::optional<Packet> p = Decode(d.bytes);
    if (!p) {
        ++stats_.dropped;
        return;
    }
    // A host hears every greeting (a taken host says so); otherwise only the peer, once
    // known, is heard.
    if (p->type == PacketType::Hello && side_ == Side::White) {
        greet(d, *p, nowMs);
        return;
    }
    const Handling* h = handlingOf(p->type);
    if (!h || (!peer_.empty() && d.from != peer_)) {
        ++stats_.dropped;
        return;
    }
    if (h->withToken) {
        if (token_ == 0 || p->token != token_ || state_ == State::Connecting ||
            state_ == State::Listening) {
            ++stats_.dropped;
            return;
        }
        // Once playing, only what moves the match on counts as hearing from the other side: a
        // peer that keeps talking but never goes on is as gone as a silent one.
        if (state_ != State::Playing)
            lastHeardMs_ = nowMs;
    }
    if (!(this->*h->handler)(*p, nowMs))
        ++stats_.dropped;
}

bool Session::versionsMatch(const Packet& p) const {
    return p.protocol == kProtocolVersion && p.gameVersion == build_.gameVersion &&
           p.assetHash == build_.assetHash;
}

bool Session::onCookie(const Packet& p, std::int64_t nowMs) {
    // The host asks us to show that we receive here: the next greeting echoes it.
    if (side_ != Side::Red || state_ != State::Connecting || p.nonce != nonce_ ||
        p.cookie == cookie_)
        return false;
    cookie_ = p.cookie;
    sendHello();
    lastSentMs_ = nowMs;
    return true;
}

bool Session::onWelcome(const Packet& p, std::int64_t nowMs) {
    if (side_ != Side::Red || p.nonce != nonce_ || !versionsMatch(p) || p.token == 0)
        return false;
    if (state_ == State::Connecting) {
        token_ = p.token;
        state_ = State::Measuring;
    }
    lastHeardMs_ = nowMs;
    return true;
}

bool Session::onRefuse(const Packet& p, std::int64_t) {
    if (side_ != Side::Red || state_ != State::Connecting || p.nonce != nonce_)
        return false;
    refusal_ = p.refusal;
    finish(End::Refused);
    return true;
}

bool Session::onPing(const Packet& p, std::int64_t) {
    if (side_ == Side::Red)
        answer(PacketType::Pong, p.seq);
    return true;
}

bool Session::onPong(const Packet& p, std::int64_t nowMs) {
    if (side_ == Side::White && state_ == State::Measuring && pingSentMs_[p.seq] >= 0) {
        rtts_.push_back(static_cast<double>(nowMs - pingSentMs_[p.seq]));
        pingSentMs_[p.seq] = -1;
    }
    return true;
}

bool Session::onStart(const Packet& p, std::int64_t nowMs) {
    if (side_ != Side::Red)
        return true;
    if (state_ == State::Measuring) {
        options_ = p.options;
        rtt_ = options_.rttMs;
        begin(nowMs);
    }
    if (state_ == State::Playing && p.options == options_)
        answer(PacketType::StartAck, p.seq);
    return true;
}

bool Session::onStartAck(const Packet& p, std::int64_t nowMs) {
    if (side_ == Side::White && state_ == State::Measuring && startSentMs_[p.seq] >= 0) {
        // The joiner began when the start reached it: half this exchange's round trip after it
        // left here.
        std::int64_t sent = startSentMs_[p.seq];
        begin(sent + (nowMs - sent) / 2);
    }
    return true;
}

bool Session::onFrame(const Packet& p, std::int64_t nowMs) {
    if (state_ == State::Playing)
        handleFrame(p, nowMs);
    return true;
}

bool Session::onBye(const Packet& p, std::int64_t) {
    if (p.reason == ByeReason::CannotCorrect) {
        finish(End::Uncorrectable);
    } else if (p.reason == ByeReason::ApartAt) {
        // The other side compared one of our hashes: a frame we have hashed, and sent.
        if (p.byeFrame % kHashEvery != kHashEvery - 1 || p.byeFrame > lastHashed_)
            return false;
        apartFrame_ = p.byeFrame;
        finish(End::Apart);
    } else {
        finish(End::Left);
    }
    return true;
}

} // namespace q2::net
