#include "replay/Format.h"

#include "common/Bytes.h"

#include "platform/Embedded.h"

#include <cstring>

#ifndef QUENDLE2_VERSION
#define QUENDLE2_VERSION "unknown"
#endif

namespace q2::replay {

namespace {

constexpr char kMagic[8] = {'Q', '2', 'R', 'E', 'P', 'L', 'A', 'Y'};

// Record kinds, in the low four bits of a record's first byte; the high four bits hold the
// time since the record before (a clock run: its length), 15 meaning a varint follows. A
// pointer move like the event before it but for its place is written in short.
enum Code : int {
    kClock,
    kClockRun,
    kEvent,
    kOption,
    kText,
    kAnswer,
    kHash,
    kEnd,
    kMoveX,   // as the last event, at a new x
    kMoveXY,  // as the last event, at a new x and y
    kKeyDown, // a key of the window's, its code in a byte
    kKeyUp,
    kCodes
};
constexpr std::int64_t kStep = 10; // the usual clock step, run-length coded

// Event argument flags, beside the event in one byte.
enum Flag : int { kButton = 1, kShift = 2, kKeyCode = 4, kKeyAscii = 8, kXY = 16 };

} // namespace

std::string GameVersion() {
    return QUENDLE2_VERSION;
}

std::uint64_t AssetHash() {
    return plat::embeddedHash();
}

bool HashSchedule::due(std::int64_t now, bool& pixels) {
    if (now < next)
        return false;
    next = (now / 100 + 1) * 100;
    pixels = now / 1000 != pixelSecond;
    if (pixels)
        pixelSecond = now / 1000;
    return true;
}

// ---- Writer ----

Writer::Writer(const Header& h, std::function<void(std::string_view)> sink)
    : sink_(std::move(sink)) {
    buf_.append(kMagic, sizeof kMagic);
    buf_.push_back(static_cast<char>(kFormatVersion & 0xFF));
    buf_.push_back(static_cast<char>(kFormatVersion >> 8));
    ByteWriter(buf_).varint(h.gameVersion.size());
    buf_ += h.gameVersion;
    ByteWriter(buf_).little(h.assetHash, 8);
    ByteWriter(buf_).little(h.seed, 4);
    buf_.push_back(0); // options that change the game: none yet
    flush();
}

void Writer::tag(int kind, std::int64_t at) {
    std::int64_t d = at - last_;
    last_ = at;
    small(kind, static_cast<std::uint64_t>(d));
}

void Writer::small(int kind, std::uint64_t v) {
    if (v < 15) {
        buf_.push_back(static_cast<char>(kind | (v << 4)));
    } else {
        buf_.push_back(static_cast<char>(kind | 0xF0));
        ByteWriter(buf_).varint(v);
    }
}

void Writer::flushRun() {
    if (run_ == 0)
        return;
    small(kClockRun, run_);
    last_ += static_cast<std::int64_t>(run_) * kStep;
    run_ = 0;
}

void Writer::input(const Input& in) {
    if (stopped_)
        return;
    ++inputs_;
    if (in.kind == InputKind::Clock) {
        if (in.at - (last_ + static_cast<std::int64_t>(run_) * kStep) == kStep && run_ < kMaxRun) {
            ++run_;
            return;
        }
        flushRun();
        tag(kClock, in.at);
        return;
    }
    flushRun();
    switch (in.kind) {
    case InputKind::Event: {
        const bool likeLast = haveEvent_ && in.event == plat::Event::MouseMove &&
                              lastEvent_.event == in.event && lastEvent_.control == in.control &&
                              lastEvent_.button == in.button && lastEvent_.shift == in.shift &&
                              lastEvent_.keyCode == in.keyCode &&
                              lastEvent_.keyAscii == in.keyAscii;
        const bool windowKey =
            in.control == 0 &&
            (in.event == plat::Event::KeyDown || in.event == plat::Event::KeyUp) &&
            in.button == 0 && in.shift == 0 && in.keyAscii == 0 && in.x == 0 && in.y == 0 &&
            in.keyCode >= 0 && in.keyCode <= 255;
        haveEvent_ = true;
        lastEvent_ = in;
        if (windowKey) {
            tag(in.event == plat::Event::KeyDown ? kKeyDown : kKeyUp, in.at);
            buf_.push_back(static_cast<char>(in.keyCode));
            break;
        }
        if (likeLast) {
            tag(in.y == lastY_ ? kMoveX : kMoveXY, in.at);
            ByteWriter(buf_).zigzag(static_cast<std::int64_t>(in.x) - lastX_);
            if (in.y != lastY_)
                ByteWriter(buf_).zigzag(static_cast<std::int64_t>(in.y) - lastY_);
            lastX_ = in.x;
            lastY_ = in.y;
            break;
        }
        tag(kEvent, in.at);
        ByteWriter(buf_).varint(in.control);
        int flags = (in.button ? kButton : 0) | (in.shift ? kShift : 0) |
                    (in.keyCode ? kKeyCode : 0) | (in.keyAscii ? kKeyAscii : 0) |
                    (in.x != lastX_ || in.y != lastY_ ? kXY : 0);
        buf_.push_back(static_cast<char>(static_cast<int>(in.event) | flags << 3));
        if (flags & kButton)
            ByteWriter(buf_).zigzag(in.button);
        if (flags & kShift)
            ByteWriter(buf_).zigzag(in.shift);
        if (flags & kKeyCode)
            ByteWriter(buf_).zigzag(in.keyCode);
        if (flags & kKeyAscii)
            ByteWriter(buf_).zigzag(in.keyAscii);
        if (flags & kXY) {
            ByteWriter(buf_).zigzag(static_cast<std::int64_t>(in.x) - lastX_);
            ByteWriter(buf_).zigzag(static_cast<std::int64_t>(in.y) - lastY_);
            lastX_ = in.x;
            lastY_ = in.y;
        }
        break;
    }
    case InputKind::Option:
        tag(kOption, in.at);
        ByteWriter(buf_).varint(in.control);
        break;
    case InputKind::TextEdit: {
        tag(kText, in.at);
        ByteWriter(buf_).varint(in.control);
        // The seam never lets a longer text in; one that came another way would not be the
        // input, so the recording stops rather than hold a wrong one.
        if (in.text.size() > kMaxText) {
            stop();
            return;
        }
        ByteWriter(buf_).varint(in.text.size());
        buf_ += in.text;
        break;
    }
    case InputKind::BoxAnswer:
        tag(kAnswer, in.at);
        buf_.push_back(static_cast<char>(in.answer));
        break;
    default:
        break;
    }
}

void Writer::hash(std::int64_t at, std::uint32_t value) {
    if (stopped_)
        return;
    flushRun();
    tag(kHash, at);
    // Sixteen bits every 100 ms: a run that went apart stays apart, so it is caught within a
    // few hashes; the end mark carries all 32.
    ByteWriter(buf_).little(value, 2);
    flush(); // every 100 ms of play reaches the file: a crash loses less than that
}

void Writer::end(std::uint32_t finalHash) {
    if (stopped_)
        return;
    flushRun();
    buf_.push_back(static_cast<char>(kEnd));
    ByteWriter(buf_).varint(inputs_);
    ByteWriter(buf_).little(finalHash, 4);
    flush();
}

void Writer::flush() {
    if (buf_.empty() || stopped_)
        return;
    if (sink_)
        sink_(buf_);
    buf_.clear();
}

// ---- Reader ----

Reader::Reader(std::string_view bytes) : bytes_(bytes), in_(bytes) {}

bool Reader::fail(const std::string& why) {
    if (error_.empty())
        error_ = why;
    return false;
}

// The codec's faults, said as a recording's.
bool Reader::faulted() {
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
    if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0)
        return fail(bytes_.size() < sizeof kMagic &&
                            std::memcmp(bytes_.data(), kMagic, bytes_.size()) == 0
                        ? "truncated: the file ends inside its header"
                        : "foreign: not a Quendle 2 recording");
    in_ = ByteReader(bytes_, sizeof kMagic);
    std::uint8_t lo, hi;
    if (!byte(lo) || !byte(hi))
        return fail("truncated: the file ends inside its header");
    std::uint16_t format = static_cast<std::uint16_t>(lo | hi << 8);
    if (format != kFormatVersion)
        return fail("format version " + std::to_string(format) + ": this program reads version " +
                    std::to_string(kFormatVersion));
    std::uint64_t n;
    if (!varint(n))
        return fail("truncated: the file ends inside its header");
    if (n > 64)
        return fail("unreadable: a game version of " + std::to_string(n) + " bytes");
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
        return fail("game version " + header_.gameVersion + ": this is " + mine.gameVersion);
    if (header_.assetHash != mine.assetHash)
        return fail("other assets: the recording was made with different pictures");
    return true;
}

bool Reader::next(Record& r) {
    if (!error_.empty())
        return false;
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
    int code = t & 0x0F;
    if (code >= kCodes)
        return fail("unreadable: a record of an unknown kind");
    std::uint64_t d = t >> 4;
    if (d == 15 && !varint(d))
        return false;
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
        return next(r);
    }
    last_ += static_cast<std::int64_t>(d);
    r.at = r.input.at = last_;
    allowance_ = std::min(kInputBurst, allowance_ + kInputsPerMs * d);
    if (code != kClock && code != kHash && code != kEnd) {
        if (allowance_ == 0)
            return fail("unreadable: more inputs by " + std::to_string(last_) +
                        " ms than play can make");
        --allowance_;
    }
    auto control = [&]() -> bool {
        std::uint64_t c;
        if (!varint(c))
            return false;
        if (c > 0xFFFF)
            return fail("unreadable: control " + std::to_string(c));
        r.input.control = static_cast<std::uint16_t>(c);
        return true;
    };
    auto small = [&](std::int16_t& out) -> bool {
        std::int64_t v;
        if (!zigzag(v))
            return false;
        if (v < -32768 || v > 32767)
            return fail("unreadable: a key or button value of " + std::to_string(v));
        out = static_cast<std::int16_t>(v);
        return true;
    };
    switch (code) {
    case kClock:
        r.input.kind = InputKind::Clock;
        return true;
    case kEvent: {
        r.input.kind = InputKind::Event;
        if (!control())
            return false;
        std::uint8_t ef;
        if (!byte(ef))
            return false;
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
            if (!zigzag(dx) || !zigzag(dy))
                return false;
            std::int64_t x = lastX_ + dx, y = lastY_ + dy;
            if (x < -100000 || x > 100000 || y < -100000 || y > 100000)
                return fail("unreadable: a pointer at " + std::to_string(x) + ", " +
                            std::to_string(y));
            lastX_ = static_cast<std::int32_t>(x);
            lastY_ = static_cast<std::int32_t>(y);
        }
        r.input.x = lastX_;
        r.input.y = lastY_;
        lastEvent_ = r.input;
        haveEvent_ = true;
        return true;
    }
    case kKeyDown:
    case kKeyUp: {
        std::uint8_t k;
        if (!byte(k))
            return false;
        r.input.kind = InputKind::Event;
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
        r.input = lastEvent_;
        r.input.at = last_;
        std::int64_t dx, dy = 0;
        if (!zigzag(dx) || (code == kMoveXY && !zigzag(dy)))
            return false;
        std::int64_t x = lastX_ + dx, y = lastY_ + dy;
        if (x < -100000 || x > 100000 || y < -100000 || y > 100000)
            return fail("unreadable: a pointer at " + std::to_string(x) + ", " + std::to_string(y));
        lastX_ = static_cast<std::int32_t>(x);
        lastY_ = static_cast<std::int32_t>(y);
        r.input.x = lastX_;
        r.input.y = lastY_;
        lastEvent_ = r.input;
        return true;
    }
    case kOption:
        r.input.kind = InputKind::Option;
        return control();
    case kText: {
        r.input.kind = InputKind::TextEdit;
        if (!control())
            return false;
        std::uint64_t n;
        if (!varint(n))
            return false;
        if (n > kMaxText)
            return fail("unreadable: a text of " + std::to_string(n) + " bytes");
        std::string_view text;
        if (!in_.take(static_cast<std::size_t>(n), text))
            return faulted();
        r.input.text = std::string(text);
        return true;
    }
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
        if (!little(h, 2))
            return false;
        r.hash = static_cast<std::uint32_t>(h);
        return true;
    }
    case kEnd:
        r.kind = Record::End;
        if (d != 0)
            return fail("unreadable: an end mark with a time");
        std::uint64_t h;
        if (!varint(r.count) || !little(h, 4))
            return false;
        r.hash = static_cast<std::uint32_t>(h);
        return true;
    default:
        return fail("unreadable: a record of an unknown kind");
    }
}

} // namespace q2::replay
