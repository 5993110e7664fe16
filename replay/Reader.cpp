// The recording's reader: every field checked, a damaged file said as such.
#include "replay/Format.h"

#include "common/Bytes.h"
#include "common/Text.h"
#include "replay/FormatCodes.h"

#include <cstring>

namespace q2::replay {

using namespace codes;

// The recording is held in memory by its owner: bytes_ views the whole of it, while in_ is the
// cursor that the reads advance. header() checks bytes_ directly and then sets in_ past the magic,
// so it has to succeed before next() is called. next() then hands out one record a call, carrying
// the time, the pointer's place, the last event and the input allowance from record to record.
Reader::Reader(std::string_view bytes) : bytes_(bytes), in_(bytes) {}

// Keeps the first reason only, so a caller that fails in turn cannot replace the cause found
// deeper down. It returns false so that a check can report and stop in one statement.
bool Reader::fail(const std::string& why) {
    if (error_.empty())
        error_ = why;
    return false;
}

// The codec's faults, said as a recording's.
bool Reader::faulted() {
    // Any fault but an overlong number is told as truncation. The result is false, which makes
    // "read || faulted()" in the wrappers below true only when the read succeeded.
    return fail(in_.fault() == ByteReader::Fault::Overlong
                    ? "unreadable: a number runs on past 64 bits"
                    : "truncated: the file ends inside a record");
}

bool Reader::byte(std::uint8_t& b) {
    return in_.u8(b) || faulted();
}

bool Reader::varint(std::uint64_t& v) {
    return in_.varint(v) || faulted();
}

bool Reader::little(std::uint64_t& v, int bytes) {
    return in_.little(v, bytes) || faulted();
}

bool Reader::zigzag(std::int64_t& v) {
    return in_.zigzag(v) || faulted();
}

bool Reader::header(const Header& mine) {
    if (bytes_.empty())
        return fail("unreadable: the file is empty");
    // The size is tested first so that memcmp never reads past a short file. A short file is
    // compared over the bytes it has: "Q2REP" is a truncated recording, "Q2X" a foreign file.
    if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0)
        return fail(bytes_.size() < sizeof kMagic &&
                            std::memcmp(bytes_.data(), kMagic, bytes_.size()) == 0
                        ? "truncated: the file ends inside its header"
                        : "foreign: not a Quendle 2 recording");
    in_ = ByteReader(bytes_, sizeof kMagic);
    std::uint8_t lo, hi;
    if (!byte(lo) || !byte(hi))
        return fail("truncated: the file ends inside its header");
    // Low byte first: bytes 2 and 1 give 258. Nothing after the version is read unless it matches,
    // since another version may lay out the rest differently.
    std::uint16_t format = static_cast<std::uint16_t>(lo | hi << 8);
    if (format != kFormatVersion)
        return fail("format version " + std::to_string(format) + ": this program reads version " +
                    std::to_string(kFormatVersion));
    std::uint64_t n;
    if (!varint(n))
        return fail("truncated: the file ends inside its header");
    // This bound also keeps the sum below from wrapping on a huge length.
    if (n > 64)
        return fail("unreadable: a game version of " + std::to_string(n) + " bytes");
    // After the game version come 13 fixed bytes: the asset hash (8), the seed (4) and the options
    // (1).
    if (in_.left() < n + 8 + 4 + 1) {
        error_.clear();
        return fail("truncated: the file ends inside its header");
    }
    std::string_view version;
    in_.take(n, version); // the sizes were checked above: these cannot run short
    header_.gameVersion = std::string(version);
    std::uint64_t seed = 0;
    std::uint8_t options = 0;
    little(header_.assetHash, 8);
    little(seed, 4);
    byte(options);
    header_.seed = static_cast<std::uint32_t>(seed);
    if (options != 0)
        return fail("unreadable: " + std::to_string(options) +
                    " game options this version has not");
    if (header_.gameVersion != mine.gameVersion)
        // Shown as plain text: the file's bytes must not start a line or steer the terminal.
        return fail("game version " + PlainText(header_.gameVersion, 64) + ": this is " +
                    mine.gameVersion);
    if (header_.assetHash != mine.assetHash)
        return fail("other assets: the recording was made with different pictures");
    return true;
}

// False means either the end of the file or a failure; only error_ tells them apart. Once an error
// is set, each later call returns false without reading on.
bool Reader::next(Record& r) {
    if (!error_.empty())
        return false;
    // An open clock run is drained before more bytes are read, one Clock input a call. A run of 3
    // begun at 200 ms gives inputs at 210, 220 and 230.
    if (run_ > 0) {
        --run_;
        last_ += kStep;
        // Time passed in a run of clock steps allows inputs as any other time does.
        allowance_ = std::min(kInputBurst, allowance_ + kInputsPerMs * kStep);
        r = Record{};
        r.kind = Record::Input;
        r.input.kind = InputKind::Clock;
        r.input.at = r.at = last_;
        return true;
    }
    if (in_.left() == 0)
        return false;
    std::uint8_t t;
    if (!byte(t))
        return false;
    // A first byte of 0x52 is code 2, an event, 5 ms after the record before. A high half of 15
    // means the real value follows as a varint, so 15 itself also needs one.
    int code = t & 0x0F;
    if (code >= kCodes)
        return fail("unreadable: a record of an unknown kind");
    std::uint64_t d = t >> 4;
    if (d == 15 && !varint(d))
        return false;
    // The size of d is tested before the cast and the sum, so neither can overflow. A clock run is
    // let through because its d counts steps, not milliseconds; it has its own limit below.
    if (code != kClockRun && (d > static_cast<std::uint64_t>(kMaxTimeMs) ||
                              last_ + static_cast<std::int64_t>(d) > kMaxTimeMs))
        return fail("unreadable: a time past " + std::to_string(kMaxTimeMs) + " ms");
    r = Record{};
    r.kind = Record::Input;
    if (code == kClockRun) {
        const std::uint64_t k = d; // its length, where the others have their time
        if (k == 0 || k > kMaxRun || last_ + static_cast<std::int64_t>(k) * kStep > kMaxTimeMs)
            return fail("unreadable: a clock run of " + std::to_string(k) + " steps");
        run_ = k;
        // This goes one level deep only: run_ is now above zero, so the call returns the run's
        // first step.
        return next(r);
    }
    last_ += static_cast<std::int64_t>(d);
    r.at = r.input.at = last_;
    // The record's own time is credited before its input is charged. Clocks, hashes and the end
    // mark cost nothing.
    allowance_ = std::min(kInputBurst, allowance_ + kInputsPerMs * d);
    if (code != kClock && code != kHash && code != kEnd) {
        if (allowance_ == 0)
            return fail("unreadable: more inputs by " + std::to_string(last_) +
                        " ms than play can make");
        --allowance_;
    }
    return body(code, d, r);
}

// A record's own fields, after its kind and time.
bool Reader::body(int code, std::uint64_t d, Record& r) {
    switch (code) {
    case kClock:
        r.input.kind = InputKind::Clock;
        return true;
    case kEvent:
        return event(r);
    case kKeyDown:
    case kKeyUp: {
        std::uint8_t k;
        if (!byte(k))
            return false;
        r.input.kind = InputKind::Event;
        // Index 0 is the window itself, first in the seam's control list. The key also becomes the
        // last event, so a short pointer move cannot follow until a full move event has been read.
        r.input.control = 0;
        r.input.event = code == kKeyDown ? plat::Event::KeyDown : plat::Event::KeyUp;
        r.input.keyCode = k;
        lastEvent_ = r.input;
        haveEvent_ = true;
        return true;
    }
    case kMoveX:
    case kMoveXY: {
        if (!haveEvent_ || lastEvent_.event != plat::Event::MouseMove)
            return fail("unreadable: a pointer move with no move before it");
        // The copy brings the control, buttons and shift of the last move, and its old time, which
        // must be replaced. With the pointer at 100, 50, a kMoveX of 3 gives 103, 50, as dy stays
        // 0.
        r.input = lastEvent_;
        r.input.at = last_;
        std::int64_t dx, dy = 0;
        if (!zigzag(dx) || (code == kMoveXY && !zigzag(dy)) || !pointerBy(dx, dy))
            return false;
        r.input.x = lastX_;
        r.input.y = lastY_;
        lastEvent_ = r.input;
        return true;
    }
    case kOption:
        r.input.kind = InputKind::Option;
        return control(r);
    case kText:
        return text(r);
    case kAnswer: {
        r.input.kind = InputKind::BoxAnswer;
        std::uint8_t a;
        if (!byte(a))
            return false;
        if (a != static_cast<int>(plat::MsgAnswer::Ok) &&
            a != static_cast<int>(plat::MsgAnswer::Cancel))
            return fail("unreadable: a message box answer " + std::to_string(a));
        r.input.answer = static_cast<plat::MsgAnswer>(a);
        return true;
    }
    case kHash: {
        r.kind = Record::Hash;
        std::uint64_t h;
        // A check on the way has two bytes, so its value is at most 65535; the end mark below has
        // four.
        if (!little(h, 2))
            return false;
        r.hash = static_cast<std::uint32_t>(h);
        return true;
    }
    case kEnd: {
        r.kind = Record::End;
        if (d != 0)
            return fail("unreadable: an end mark with a time");
        std::uint64_t h;
        if (!varint(r.count) || !little(h, 4))
            return false;
        r.hash = static_cast<std::uint32_t>(h);
        return true;
    }
    default:
        return fail("unreadable: a record of an unknown kind");
    }
}

bool Reader::event(Record& r) {
    r.input.kind = InputKind::Event;
    if (!control(r))
        return false;
    std::uint8_t ef;
    if (!byte(ef))
        return false;
    // Three bits of event, then five of flags: 0x83 is event 3 with kXY alone. The flagged fields
    // follow in the order read here.
    int e = ef & 0x07, flags = ef >> 3;
    if (e > static_cast<int>(plat::Event::Unload))
        return fail("unreadable: event " + std::to_string(e));
    r.input.event = static_cast<plat::Event>(e);
    if ((flags & kButton) && !small(r.input.button))
        return false;
    if ((flags & kShift) && !small(r.input.shift))
        return false;
    if ((flags & kKeyCode) && !small(r.input.keyCode))
        return false;
    if ((flags & kKeyAscii) && !small(r.input.keyAscii))
        return false;
    if (flags & kXY) {
        std::int64_t dx, dy;
        if (!zigzag(dx) || !zigzag(dy) || !pointerBy(dx, dy))
            return false;
    }
    // Without kXY the event takes the pointer's last known place, not 0, 0.
    r.input.x = lastX_;
    r.input.y = lastY_;
    lastEvent_ = r.input;
    haveEvent_ = true;
    return true;
}

bool Reader::text(Record& r) {
    r.input.kind = InputKind::TextEdit;
    if (!control(r))
        return false;
    std::uint64_t n;
    if (!varint(n))
        return false;
    if (n > kMaxText)
        return fail("unreadable: a text of " + std::to_string(n) + " bytes");
    std::string_view t;
    if (!in_.take(static_cast<std::size_t>(n), t))
        return faulted();
    r.input.text = std::string(t);
    return true;
}

bool Reader::control(Record& r) {
    std::uint64_t c;
    if (!varint(c))
        return false;
    // Only the width is checked here, not whether the window has such a control.
    if (c > 0xFFFF)
        return fail("unreadable: control " + std::to_string(c));
    r.input.control = static_cast<std::uint16_t>(c);
    return true;
}

bool Reader::small(std::int16_t& out) {
    std::int64_t v;
    if (!zigzag(v))
        return false;
    if (v < -32768 || v > 32767)
        return fail("unreadable: a key or button value of " + std::to_string(v));
    out = static_cast<std::int16_t>(v);
    return true;
}

bool Reader::pointerBy(std::int64_t dx, std::int64_t dy) {
    // Places are stored as differences from the last one. Both sums are checked before either is
    // kept, so a refused move leaves the last place as it was.
    const std::int64_t x = lastX_ + dx, y = lastY_ + dy;
    if (x < -100000 || x > 100000 || y < -100000 || y > 100000)
        return fail("unreadable: a pointer at " + std::to_string(x) + ", " + std::to_string(y));
    lastX_ = static_cast<std::int32_t>(x);
    lastY_ = static_cast<std::int32_t>(y);
    return true;
}

} // namespace q2::replay
