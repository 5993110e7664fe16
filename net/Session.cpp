// The session's handshake: greetings and cookies, refusals, the round trip and the start. What
// every packet goes through first, and each kind's handler, are in SessionPackets.cpp; the play
// exchange is in SessionPlay.cpp.
#include "net/Session.h"

#include "net/Cookie.h"

#include <algorithm>
#include <cmath>

namespace q2::net {

namespace {

constexpr std::int64_t kHelloEveryMs = 100;
constexpr std::int64_t kPingEveryMs = 25;
constexpr int kPingsWanted = 8;
// Fewer answers than wanted after this many pings (a lossy link): start with what came.
constexpr int kEnoughPings = 40;
constexpr std::int64_t kStartEveryMs = 100;
// A sender that floods is read this many datagrams an update; the rest wait in the socket.
constexpr int kMaxReadsPerUpdate = 4096;

} // namespace

int ChooseLockstepDelay(double rttMs, double jitterMs) {
    double ms = rttMs / 2 + jitterMs + kFrameMs;
    int frames = static_cast<int>(std::ceil(ms / kFrameMs));
    return std::clamp(frames, 2, 12);
}

int ChooseRollbackDelay(double rttMs, double jitterMs) {
    const double oneWay = std::ceil((rttMs / 2 + jitterMs) / kFrameMs);
    return std::clamp(static_cast<int>(oneWay) - 12, 0, 2);
}

Session::Session(Link& link, Side side, Build build, std::uint64_t entropy, Wishes wishes)
    : link_(&link), side_(side), state_(side == Side::White ? State::Listening : State::Connecting),
      build_(std::move(build)), wishes_(wishes), rng_(entropy) {
    std::fill(std::begin(pingSentMs_), std::end(pingSentMs_), -1);
    std::fill(std::begin(startSentMs_), std::end(startSentMs_), -1);
    cookies_.k0 = random();
    cookies_.k1 = random();
}

Session Session::Host(Link& link, const Build& build, std::uint64_t entropy, MatchOptions options,
                      Wishes wishes) {
    Session s(link, Side::White, build, entropy, wishes);
    s.options_ = options;
    return s;
}

Session Session::Join(Link& link, const Address& host, const Build& build, std::uint64_t entropy,
                      Wishes wishes) {
    Session s(link, Side::Red, build, entropy, wishes);
    s.peer_ = host;
    s.nonce_ = s.random() | 1;
    return s;
}

std::uint64_t Session::random() {
    // splitmix64: the token and nonce only need to be unguessable from outside, given
    // entropy from the system.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Session::sendTo(const Address& to, const Packet& p) {
    std::string bytes = Encode(p);
    ++stats_.packetsSent;
    stats_.bytesSent += bytes.size();
    link_->send(to, bytes);
}

void Session::send(const Packet& p) {
    sendTo(peer_, p);
}

void Session::sendToStranger(const Address& to, const Packet& p, std::size_t received) {
    if (Encode(p).size() <= received)
        sendTo(to, p);
}

void Session::sendHello() {
    Packet p;
    p.type = PacketType::Hello;
    p.gameVersion = build_.gameVersion;
    p.assetHash = build_.assetHash;
    p.fingerprint = build_.fingerprint;
    p.nonce = nonce_;
    p.cookie = cookie_;
    p.delayWish = wishes_.delay;
    p.rollbackWish = wishes_.rollback ? 1 : 0;
    send(p);
}

void Session::decide() {
    const bool rollback = wishes_.rollback && joinerWishes_.rollback;
    int wished = -1; // the larger of the delays asked for
    for (const Wishes& w : {wishes_, joinerWishes_})
        if (w.delay != kAutoDelay)
            wished = std::max(wished, int(w.delay));
    int delay = wished >= 0 ? wished
                : rollback  ? ChooseRollbackDelay(rtt_, jitter_)
                            : ChooseLockstepDelay(rtt_, jitter_);
    if (!rollback)
        delay = std::max(delay, 2); // lockstep needs a frame's inputs before it is due
    options_.rollback = rollback ? 1 : 0;
    options_.delay = static_cast<std::uint8_t>(std::min(delay, int(kMaxDelay)));
}

void Session::backToListening() {
    peer_.clear();
    nonce_ = token_ = 0;
    rtts_.clear();
    pings_ = 0;
    measured_ = false;
    startAttempt_ = 0;
    std::fill(std::begin(pingSentMs_), std::end(pingSentMs_), -1);
    std::fill(std::begin(startSentMs_), std::end(startSentMs_), -1);
    state_ = State::Listening;
    ++reopened_;
    events_.push_back(Event::Reopened);
}

void Session::goodbye(ByeReason reason, std::int64_t frame) {
    Packet b;
    b.type = PacketType::Bye;
    b.token = token_;
    b.reason = reason;
    b.byeFrame = frame;
    for (int i = 0; i < 3; ++i) // three times: one is likely to get through
        send(b);
}

void Session::apartAt(std::int64_t frame) {
    apartFrame_ = frame;
    goodbye(ByeReason::ApartAt, frame);
    finish(End::Apart);
}

void Session::answer(PacketType type, std::uint8_t seq) {
    Packet r;
    r.type = type;
    r.token = token_;
    r.seq = seq;
    send(r);
}

void Session::finish(End e) {
    if (state_ == State::Ended)
        return;
    state_ = State::Ended;
    end_ = e;
    events_.push_back(Event::Ended);
}

void Session::update(std::int64_t nowMs) {
    if (createdMs_ < 0)
        createdMs_ = lastHeardMs_ = nowMs;
    for (int i = 0; i < kMaxReadsPerUpdate && state_ != State::Ended; ++i) {
        std::optional<Datagram> d = link_->receive();
        if (!d)
            break;
        handle(*d, nowMs);
    }
    if (state_ == State::Ended)
        return;
    if ((state_ == State::Measuring || state_ == State::Playing) &&
        nowMs - lastHeardMs_ > kSilenceMs) {
        // A joiner that went quiet before the match began is as if it never came.
        if (side_ == Side::White && state_ == State::Measuring) {
            backToListening();
            return;
        }
        finish(End::Silent);
        return;
    }
    switch (state_) {
    case State::Connecting:
        if (nowMs - createdMs_ > kConnectMs) {
            finish(End::NoAnswer);
            return;
        }
        if (nowMs - lastSentMs_ >= kHelloEveryMs) {
            sendHello();
            lastSentMs_ = nowMs;
        }
        break;
    case State::Measuring:
        if (side_ != Side::White)
            break;
        if (static_cast<int>(rtts_.size()) < kPingsWanted &&
            (rtts_.empty() || pings_ < kEnoughPings)) {
            if (nowMs - lastSentMs_ >= kPingEveryMs) {
                Packet p;
                p.type = PacketType::Ping;
                p.token = token_;
                p.seq = static_cast<std::uint8_t>(pings_);
                pingSentMs_[p.seq] = nowMs;
                ++pings_;
                send(p);
                lastSentMs_ = nowMs;
            }
        } else if (!rtts_.empty() && nowMs - lastSentMs_ >= kStartEveryMs) {
            if (!measured_) {
                measured_ = true;
                std::vector<double> r = rtts_;
                std::sort(r.begin(), r.end());
                rtt_ = r[r.size() / 2];
                jitter_ = (r.back() - r.front()) / 2;
                decide();
                options_.rttMs = static_cast<std::uint16_t>(std::min(rtt_, double(kMaxRttMs)));
            }
            Packet p;
            p.type = PacketType::Start;
            p.token = token_;
            p.seq = startAttempt_;
            p.options = options_;
            startSentMs_[startAttempt_] = nowMs;
            // After 255 attempts the last number is sent again (its time renewed).
            if (startAttempt_ < 255)
                ++startAttempt_;
            send(p);
            lastSentMs_ = nowMs;
        }
        break;
    default: // playing: the caller flushes after running the frames
        break;
    }
}

void Session::greet(const Datagram& d, const Packet& p, std::int64_t nowMs) {
    const bool fromPeer = !peer_.empty() && d.from == peer_;
    if (!fromPeer) {
        // A stranger: every answer is smaller than its greeting, and nothing is kept.
        Packet r;
        r.type = PacketType::Refuse;
        r.nonce = p.nonce;
        r.refusal = p.protocol != kProtocolVersion        ? Refusal::Protocol
                    : p.gameVersion != build_.gameVersion ? Refusal::GameVersion
                    : p.assetHash != build_.assetHash     ? Refusal::Assets
                    : p.fingerprint != build_.fingerprint ? Refusal::Computes
                    : state_ != State::Listening          ? Refusal::Busy
                                                          : Refusal{};
        if (r.refusal != Refusal{}) {
            sendToStranger(d.from, r, d.bytes.size());
            return;
        }
        if (!cookies_.good(d.from, p.nonce, p.cookie, nowMs)) {
            Packet c;
            c.type = PacketType::Cookie;
            c.nonce = p.nonce;
            c.cookie = cookies_.make(d.from, p.nonce, nowMs);
            sendToStranger(d.from, c, d.bytes.size());
            return;
        }
        // It receives where it says: taken.
        peer_ = d.from;
        nonce_ = p.nonce;
        joinerWishes_ = {p.delayWish, p.rollbackWish != 0};
        token_ = random() | 1;
        state_ = State::Measuring;
        events_.push_back(Event::Taken);
        lastSentMs_ = nowMs - kPingEveryMs; // the first ping goes with the welcome
    } else if (p.nonce != nonce_ || state_ != State::Measuring) {
        ++stats_.dropped;
        return;
    }
    lastHeardMs_ = nowMs;
    Packet w;
    w.type = PacketType::Welcome;
    w.gameVersion = build_.gameVersion;
    w.assetHash = build_.assetHash;
    w.nonce = nonce_;
    w.token = token_;
    send(w);
}

void Session::begin(std::int64_t startMs) {
    state_ = State::Playing;
    events_.push_back(Event::Started);
    clock_.start(startMs);
    frame_ = 0;
    // The first `delay` frames have no inputs on either side: fixed and known from the start.
    mine_.fixThrough(options_.delay - 1);
    theirs_.fixThrough(options_.delay - 1);
    peerHas_ = options_.delay - 1;
    lastSentMs_ = -1000000;
}

std::int64_t Session::nextDueMs() const {
    const std::int64_t silence = lastHeardMs_ + kSilenceMs + 1;
    switch (state_) {
    case State::Connecting:
        return std::min(lastSentMs_ + kHelloEveryMs, createdMs_ + kConnectMs + 1);
    case State::Measuring:
        if (side_ != Side::White)
            return silence;
        return std::min(silence, lastSentMs_ + kPingEveryMs); // a ping or a start
    case State::Playing:
        return std::min(silence, lastSentMs_ + kFrameMs);
    default:
        return kNever;
    }
}

} // namespace q2::net
