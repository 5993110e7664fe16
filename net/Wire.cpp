/*
 * Turns packets into bytes and back, field by field, with Encode and Decode walking the same
 * order: a field changed in one must change in the other. Encode writes what it is given, while
 * Decode gives a packet only if its type, its checked ranges and its length fit. Reads go through
 * In, whose bad flag stays set after the first failure, so a run of fields can be read without a
 * check after each and the flag tested once before the packet is returned.
 */
#include "net/Wire.h"

#include "common/Bytes.h"

#include <cstring>

namespace q2::net {

namespace {

// Four characters with no terminating zero, so each use must give the length 4.
constexpr char kMagic[4] = {'Q', '2', 'N', 'T'};

// Fields out and in through the game's byte codec; any read past the end or out of its
// range marks the packet bad.
struct Out {
    std::string s;
    void u8(std::uint8_t v) { ByteWriter(s).u8(v); }
    void u32(std::uint32_t v) { ByteWriter(s).little(v, 4); }
    void u64(std::uint64_t v) { ByteWriter(s).little(v, 8); }
    void var(std::uint64_t v) { ByteWriter(s).varint(v); }
    void text(const std::string& t) {
        // The length takes one byte, so the text must not pass 255 bytes; Encode cuts the version
        // text before it comes here.
        u8(static_cast<std::uint8_t>(t.size()));
        s += t;
    }
};

struct In {
    ByteReader r;
    // Once set, it stops all further reading and every number reads as 0, so a caller may go on
    // but must test it before relying on a value.
    bool bad = false;
    std::uint8_t u8() {
        std::uint8_t v = 0;
        bad = bad || !r.u8(v);
        return bad ? 0 : v;
    }
    std::uint64_t fixed(int bytes) {
        std::uint64_t v = 0;
        bad = bad || !r.little(v, bytes);
        return bad ? 0 : v;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(fixed(4)); }
    std::uint64_t u64() { return fixed(8); }
    // A number up to `max`; longer encodings than a 64-bit number needs are bad.
    std::uint64_t var(std::uint64_t max) {
        std::uint64_t v = 0;
        bad = bad || !r.varint(v) || v > max;
        return bad ? 0 : v;
    }
    std::string text(std::size_t max) {
        std::size_t n = u8();
        std::string_view t;
        bad = bad || n > max || !r.take(n, t);
        return bad ? std::string() : std::string(t);
    }
    // The four bytes of the magic, in place.
    bool magic() {
        std::string_view m;
        // take comes before memcmp, so the comparison has four bytes to look at even when the
        // packet is short.
        bad = bad || !r.take(4, m) || std::memcmp(m.data(), kMagic, 4) != 0;
        return !bad;
    }
};

void PutAction(Out& o, const Action& a) {
    // The kind fills the top three bits and arg the low five: kind 2 with arg 3 gives 2 * 32 + 3 =
    // 67. A kind past 7 or an arg past 31 would not survive the trip.
    o.u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(a.kind) << 5 | (a.arg & 0x1F)));
    if (a.kind == ActionKind::PointerMove)
        o.var(ZigZag(a.x));
}

bool GetAction(In& in, Action& a) {
    std::uint8_t b = in.u8();
    if (in.bad)
        return false;
    std::uint8_t kind = b >> 5, arg = b & 0x1F;
    if (kind >= static_cast<std::uint8_t>(ActionKind::Count))
        return false;
    a.kind = static_cast<ActionKind>(kind);
    a.arg = arg;
    // Only a pointer move carries x; for the other kinds it is not sent and reads as 0.
    a.x = 0;
    switch (a.kind) {
    case ActionKind::KeyDown:
    case ActionKind::KeyUp:
        return arg < static_cast<std::uint8_t>(PaddleKey::Count);
    case ActionKind::PointerMove: {
        // ZigZag folds the sign into the lowest bit (3 becomes 6, -3 becomes 5), so a limit of
        // twice kMaxPointer admits exactly -kMaxPointer to kMaxPointer.
        std::uint64_t z = in.var(2 * std::uint64_t(kMaxPointer));
        if (in.bad || arg > 1)
            return false;
        a.x = static_cast<std::int32_t>(UnZigZag(z));
        return true;
    }
    case ActionKind::PointerDown:
        return arg < 4;
    case ActionKind::Command:
        return arg < kCommandCount;
    default:
        return false;
    }
}

} // namespace

// Ranges are not checked here: the caller has to keep them, for Decode turns away a whole packet
// over one field outside its limits.
std::string Encode(const Packet& p) {
    Out o;
    o.u8(static_cast<std::uint8_t>(p.type));
    switch (p.type) {
    case PacketType::Hello:
    case PacketType::Welcome:
        o.s.append(kMagic, 4);
        // Decode still reads this stretch, through the nonce, from a Hello of an earlier protocol,
        // so its layout has to stay and new fields belong after the nonce.
        o.u8(p.protocol);
        o.text(p.gameVersion.substr(0, kMaxVersionText));
        o.u64(p.assetHash);
        o.u64(p.nonce);
        if (p.type == PacketType::Welcome) {
            o.u64(p.token);
        } else {
            o.u32(p.fingerprint);
            o.u64(p.cookie);
            o.u8(p.delayWish);
            o.u8(p.rollbackWish);
        }
        break;
    case PacketType::Cookie:
        o.s.append(kMagic, 4);
        o.u64(p.nonce);
        o.u64(p.cookie);
        break;
    case PacketType::Refuse:
        o.s.append(kMagic, 4);
        o.u64(p.nonce);
        o.u8(static_cast<std::uint8_t>(p.refusal));
        break;
    case PacketType::Ping:
    case PacketType::Pong:
    case PacketType::StartAck:
        o.u64(p.token);
        o.u8(p.seq);
        break;
    case PacketType::Start:
        o.u64(p.token);
        o.u8(p.seq);
        o.u32(p.options.seed);
        o.u8(p.options.winPoints);
        o.u8(p.options.speedSwitch);
        o.u8(p.options.delay);
        // Low byte first, as fixed(2) reads it back: 300 goes out as 44, then 1.
        o.u8(static_cast<std::uint8_t>(p.options.rttMs));
        o.u8(static_cast<std::uint8_t>(p.options.rttMs >> 8));
        o.u8(p.options.rollback);
        break;
    case PacketType::Frame: {
        o.u64(p.token);
        // Both counts are -1 while no frame is fixed, and a varint here has no sign, so they
        // travel one higher and Decode takes the one off again.
        o.var(static_cast<std::uint64_t>(p.known + 1));
        o.var(static_cast<std::uint64_t>(p.have + 1));
        o.var(p.events.size());
        std::int64_t prev = p.known;
        bool first = true;
        for (const FrameAction& e : p.events) {
            // The first event is counted back from known, the later ones up from the event before:
            // with known 20, events at 17, 17 and 19 go out as 3, 0 and 2. The events must be in
            // frame order and none past known, or a difference turns negative and wraps to a huge
            // number.
            o.var(static_cast<std::uint64_t>(first ? p.known - e.frame : e.frame - prev));
            first = false;
            prev = e.frame;
            PutAction(o, e.action);
        }
        o.u8(p.hasHash ? 1 : 0);
        if (p.hasHash) {
            o.var(static_cast<std::uint64_t>(p.hashFrame));
            o.u32(p.hash);
        }
        o.var(ZigZag(p.advantageMs)); // small either way
        break;
    }
    case PacketType::Bye:
        o.u64(p.token);
        o.u8(static_cast<std::uint8_t>(p.reason));
        o.var(static_cast<std::uint64_t>(p.byeFrame));
        break;
    }
    return o.s;
}

std::optional<Packet> Decode(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxPacket)
        return std::nullopt;
    In in{ByteReader(bytes)};
    Packet p;
    std::uint8_t type = in.u8();
    // Cookie is the highest type let through, so a type numbered after it needs this bound moved.
    if (type < static_cast<std::uint8_t>(PacketType::Hello) ||
        type > static_cast<std::uint8_t>(PacketType::Cookie))
        return std::nullopt;
    p.type = static_cast<PacketType>(type);
    switch (p.type) {
    case PacketType::Hello:
    case PacketType::Welcome:
        if (!in.magic())
            return std::nullopt;
        p.protocol = in.u8();
        p.gameVersion = in.text(kMaxVersionText);
        p.assetHash = in.u64();
        p.nonce = in.u64();
        if (p.type == PacketType::Welcome) {
            p.token = in.u64();
        } else if (p.protocol == kProtocolVersion) {
            p.fingerprint = in.u32();
            p.cookie = in.u64();
            p.delayWish = in.u8();
            p.rollbackWish = in.u8();
            // kAutoDelay is accepted beside the plain range of delays, as a wish of its own.
            if ((p.delayWish > kMaxDelay && p.delayWish != kAutoDelay) || p.rollbackWish > 1)
                return std::nullopt;
        } else if (p.protocol > kProtocolVersion) {
            // A later protocol may lay its Hello out differently, so nothing of it is passed on.
            return std::nullopt;
        }
        // An earlier version's greeting is read as far as its nonce, so that it can be told
        // that it speaks another protocol; what it says after that is not read.
        if (p.type == PacketType::Hello && p.protocol < kProtocolVersion && !in.bad)
            return p;
        break;
    case PacketType::Cookie:
        if (!in.magic())
            return std::nullopt;
        p.nonce = in.u64();
        p.cookie = in.u64();
        break;
    case PacketType::Refuse: {
        if (!in.magic())
            return std::nullopt;
        p.nonce = in.u64();
        std::uint8_t r = in.u8();
        // Refusals count from 1, so a 0 here is no refusal; the reasons of a Bye, below, start at
        // 0.
        if (r < 1 || r > static_cast<std::uint8_t>(Refusal::Computes))
            return std::nullopt;
        p.refusal = static_cast<Refusal>(r);
        break;
    }
    case PacketType::Ping:
    case PacketType::Pong:
    case PacketType::StartAck:
        p.token = in.u64();
        p.seq = in.u8();
        break;
    case PacketType::Start:
        p.token = in.u64();
        p.seq = in.u8();
        p.options.seed = in.u32();
        p.options.winPoints = in.u8();
        p.options.speedSwitch = in.u8();
        p.options.delay = in.u8();
        p.options.rttMs = static_cast<std::uint16_t>(in.fixed(2));
        p.options.rollback = in.u8();
        // Lockstep needs a frame's inputs before it is due: never less than 2 frames.
        if (p.options.winPoints < 1 || p.options.winPoints > 5 || p.options.speedSwitch > 1 ||
            p.options.rollback > 1 || p.options.delay > kMaxDelay ||
            (!p.options.rollback && p.options.delay < 2) || p.options.rttMs > kMaxRttMs)
            return std::nullopt;
        break;
    case PacketType::Frame: {
        p.token = in.u64();
        p.known = static_cast<std::int64_t>(in.var(kMaxFrame)) - 1;
        p.have = static_cast<std::int64_t>(in.var(kMaxFrame)) - 1;
        std::uint64_t n = in.var(kMaxEventsPerPacket);
        // Checked before the count is used: n is then at most kMaxEventsPerPacket, which bounds
        // the memory reserved and the turns of the loop.
        if (in.bad)
            return std::nullopt;
        p.events.reserve(n);
        std::int64_t prev = p.known;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::int64_t d = static_cast<std::int64_t>(in.var(kMaxFrame));
            // Frames go up through the packet and none is past what the sender has fixed.
            std::int64_t f = i == 0 ? p.known - d : prev + d;
            // A first distance larger than known makes f negative, and a later step can carry it
            // past known; both end the packet. With known at -1 no event can pass, as no frame is
            // fixed yet. The sum cannot run away, since prev never exceeds known and d never
            // exceeds kMaxFrame.
            if (in.bad || f < 0 || f > p.known)
                return std::nullopt;
            FrameAction e;
            e.frame = prev = f;
            if (!GetAction(in, e.action))
                return std::nullopt;
            p.events.push_back(e);
        }
        std::uint8_t h = in.u8();
        if (h > 1)
            return std::nullopt;
        p.hasHash = h == 1;
        if (p.hasHash) {
            p.hashFrame = static_cast<std::int64_t>(in.var(kMaxFrame));
            p.hash = in.u32();
        }
        // The limit is the code of the largest positive advantage, and its negative has a code one
        // lower, so both signs reach the same size.
        p.advantageMs = static_cast<std::int32_t>(UnZigZag(in.var(ZigZag(kMaxAdvantageMs))));
        break;
    }
    case PacketType::Bye: {
        p.token = in.u64();
        std::uint8_t r = in.u8();
        if (r > static_cast<std::uint8_t>(ByeReason::CannotCorrect))
            return std::nullopt;
        p.reason = static_cast<ByeReason>(r);
        p.byeFrame = static_cast<std::int64_t>(in.var(kMaxFrame));
        break;
    }
    }
    // The straight runs of fields above rely on this test for a packet cut short. Bytes left over
    // are refused too, so a field added only to Encode makes its packets unreadable here.
    if (in.bad || in.r.left() != 0)
        return std::nullopt;
    return p;
}

} // namespace q2::net
