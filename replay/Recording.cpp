/*
 * Packs a live run into a compact byte stream and plays such a stream back to see whether the game
 * does the same again. While recording, Recorder hooks into the seam and hands inputs and state
 * hashes to Writer, whose bytes FileRecording sends to a file. For a replay, Reader unpacks the
 * records and Player applies them through a seam, comparing hashes. Writer and Reader each keep
 * the last time, event and pointer place and must change them in the same order, since records
 * hold differences. The header must be read before the first record.
 */
#include "replay/Recording.h"

#include "platform/Embedded.h"
#include "platform/headless/Headless.h"
#include "wiring/Wiring.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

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
    // These numbers go into files, so an inserted or moved kind changes what old bytes mean. Four
    // bits leave room for 16; kCodes is not written and marks the first number the reader refuses.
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

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02, and 0
// still takes one byte.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Lowest byte first on any machine. With fewer bytes than the value has, the high part is dropped:
// a hash written with 2 keeps its low 16 bits.
void PutLittle(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutZigzag(std::string& out, std::int64_t v) {
    // Folds the sign into the lowest bit so that small negatives stay short: 1 becomes 2, -1
    // becomes 1 and -3 becomes 5, each one byte.
    PutVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

} // namespace

std::string GameVersion() {
    return QUENDLE2_VERSION;
}

std::uint64_t AssetHash() {
    return plat::embeddedHash();
}

// Recorder and Player each keep a schedule and call this after clock inputs, so both reach the
// same answer from the same times without the file saying it. When it returns false, pixels is
// left as it was.
bool HashSchedule::due(std::int64_t now, bool& pixels) {
    if (now < next)
        return false;
    // The next multiple of 100 after now: at 250 it becomes 300. A clock that jumps from 100 to
    // 450 gives one hash, not one for each 100 ms passed.
    next = (now / 100 + 1) * 100;
    // The first hash that falls in a new second covers pixels too: after one at 1000 ms, those of
    // 1100 to 1900 go without.
    pixels = now / 1000 != pixelSecond;
    if (pixels)
        pixelSecond = now / 1000;
    return true;
}

// ---- Writer ----

Writer::Writer(const Header& h, std::function<void(std::string_view)> sink)
    : sink_(std::move(sink)) {
    // The order and sizes here are those Reader::header takes apart. A version of 5 letters makes
    // a header of 29 bytes: 8, 2, 1, 5, 8, 4 and 1.
    buf_.append(kMagic, sizeof kMagic);
    buf_.push_back(static_cast<char>(kFormatVersion & 0xFF));
    buf_.push_back(static_cast<char>(kFormatVersion >> 8));
    PutVarint(buf_, h.gameVersion.size());
    buf_ += h.gameVersion;
    PutLittle(buf_, h.assetHash, 8);
    PutLittle(buf_, h.seed, 4);
    buf_.push_back(0); // options that change the game: none yet
    // The header goes out at once, so the sink must be ready to work while this constructor runs.
    flush();
}

void Writer::tag(int kind, std::int64_t at) {
    // Expects at to be no earlier than last_: a negative difference would become a huge unsigned
    // number. Callers flush a pending run first, because last_ stands at the run's start until
    // then.
    std::int64_t d = at - last_;
    last_ = at;
    small(kind, static_cast<std::uint64_t>(d));
}

void Writer::small(int kind, std::uint64_t v) {
    // Up to 14 fits beside the kind: a hash 5 ms on is 0x56. From 15 the high bits are all set and
    // a varint follows: 20 clock steps are 0xF1 0x14.
    if (v < 15) {
        buf_.push_back(static_cast<char>(kind | (v << 4)));
    } else {
        buf_.push_back(static_cast<char>(kind | 0xF0));
        PutVarint(buf_, v);
    }
}

void Writer::flushRun() {
    if (run_ == 0)
        return;
    small(kClockRun, run_);
    // Brings last_ to the end of the run: 3 steps from 100 leave it at 130, the same place the
    // reader reaches step by step.
    last_ += static_cast<std::int64_t>(run_) * kStep;
    run_ = 0;
}

void Writer::input(const Input& in) {
    if (stopped_)
        return;
    // Counts each clock step, not each run, as the reader hands the steps out one by one and the
    // player counts them so.
    ++inputs_;
    if (in.kind == InputKind::Clock) {
        // The moment expected next is one step past the run so far. With last_ at 0, clocks at 10,
        // 20 and 30 make a run of 3, later one byte, 0x31; a clock at 35 ends it and is written
        // alone, 5 ms on.
        if (in.at - (last_ + static_cast<std::int64_t>(run_) * kStep) == kStep && run_ < kMaxRun) {
            ++run_;
            return;
        }
        flushRun();
        tag(kClock, in.at);
        return;
    }
    // Any other input ends the run, or its time would be measured from the run's start.
    flushRun();
    switch (in.kind) {
    case InputKind::Event: {
        // Compared before lastEvent_ is overwritten below. Time and place may differ, since a
        // short move carries those and nothing else.
        const bool likeLast = haveEvent_ && in.event == plat::Event::MouseMove &&
                              lastEvent_.event == in.event && lastEvent_.control == in.control &&
                              lastEvent_.button == in.button && lastEvent_.shift == in.shift &&
                              lastEvent_.keyCode == in.keyCode &&
                              lastEvent_.keyAscii == in.keyAscii;
        // The short key form has room for a kind, a time and one byte of key code. The reader
        // fills the rest with zeros, so a key with anything else set must take the long form.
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
            // From 100, 50 to 103, 50 in the same millisecond takes two bytes: 0x08 for the kind
            // and 0x06 for the 3. The choice of kind tells the reader whether a dy follows.
            tag(in.y == lastY_ ? kMoveX : kMoveXY, in.at);
            PutZigzag(buf_, static_cast<std::int64_t>(in.x) - lastX_);
            if (in.y != lastY_)
                PutZigzag(buf_, static_cast<std::int64_t>(in.y) - lastY_);
            lastX_ = in.x;
            lastY_ = in.y;
            break;
        }
        tag(kEvent, in.at);
        PutVarint(buf_, in.control);
        // A field at zero, or a pointer that has not moved, costs no bytes. kXY compares with the
        // last place written, as the reader fills in that place when the flag is clear.
        int flags = (in.button ? kButton : 0) | (in.shift ? kShift : 0) |
                    (in.keyCode ? kKeyCode : 0) | (in.keyAscii ? kKeyAscii : 0) |
                    (in.x != lastX_ || in.y != lastY_ ? kXY : 0);
        buf_.push_back(static_cast<char>(static_cast<int>(in.event) | flags << 3));
        if (flags & kButton)
            PutZigzag(buf_, in.button);
        if (flags & kShift)
            PutZigzag(buf_, in.shift);
        if (flags & kKeyCode)
            PutZigzag(buf_, in.keyCode);
        if (flags & kKeyAscii)
            PutZigzag(buf_, in.keyAscii);
        if (flags & kXY) {
            PutZigzag(buf_, static_cast<std::int64_t>(in.x) - lastX_);
            PutZigzag(buf_, static_cast<std::int64_t>(in.y) - lastY_);
            lastX_ = in.x;
            lastY_ = in.y;
        }
        break;
    }
    case InputKind::Option:
        tag(kOption, in.at);
        PutVarint(buf_, in.control);
        break;
    case InputKind::TextEdit: {
        tag(kText, in.at);
        PutVarint(buf_, in.control);
        // The seam never lets a longer text in; one that came another way would not be the
        // input, so the recording stops rather than hold a wrong one.
        if (in.text.size() > kMaxText) {
            stop();
            return;
        }
        PutVarint(buf_, in.text.size());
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
    // The clock input this hash belongs to may still be waiting in a run; it must come first in
    // the file.
    flushRun();
    tag(kHash, at);
    // Sixteen bits every 100 ms: a run that went apart stays apart, so it is caught within a
    // few hashes; the end mark carries all 32.
    PutLittle(buf_, value, 2);
    flush(); // every 100 ms of play reaches the file: a crash loses less than that
}

void Writer::end(std::uint32_t finalHash) {
    if (stopped_)
        return;
    flushRun();
    // The end mark carries no time, so it skips tag and its high four bits are 0. A recording that
    // stopped early gets none, and a replay of it ends as truncated.
    buf_.push_back(static_cast<char>(kEnd));
    PutVarint(buf_, inputs_);
    PutLittle(buf_, finalHash, 4);
    flush();
}

void Writer::flush() {
    if (buf_.empty() || stopped_)
        return;
    // The sink gets a view into buf_, which is cleared right after, so it must use or copy the
    // bytes before returning.
    if (sink_)
        sink_(buf_);
    buf_.clear();
}

// ---- Reader ----

Reader::Reader(std::string_view bytes) : bytes_(bytes) {}

bool Reader::fail(const std::string& why) {
    if (error_.empty())
        error_ = why;
    return false;
}

bool Reader::byte(std::uint8_t& b) {
    if (pos_ >= bytes_.size())
        return fail("truncated: the file ends inside a record");
    b = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
}

bool Reader::varint(std::uint64_t& v) {
    v = 0;
    // Ten bytes at most, at shifts 0 to 63; if the tenth still says more follow, the number is
    // refused.
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b;
        if (!byte(b))
            return false;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return true;
    }
    return fail("unreadable: a number runs on past 64 bits");
}

bool Reader::little(std::uint64_t& v, int bytes) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
        std::uint8_t b;
        if (!byte(b))
            return false;
        v |= static_cast<std::uint64_t>(b) << (8 * i);
    }
    return true;
}

bool Reader::zigzag(std::int64_t& v) {
    std::uint64_t u;
    if (!varint(u))
        return false;
    // Undoes PutZigzag: 5 gives 2 with all bits flipped, which is -3; 6 gives 3.
    v = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    return true;
}

bool Reader::header(const Header& mine) {
    if (bytes_.empty())
        return fail("unreadable: the file is empty");
    // A short file that matches the mark as far as it goes is called truncated, since a recording
    // cut off in its first bytes looks like that.
    if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0)
        return fail(bytes_.size() < sizeof kMagic &&
                            std::memcmp(bytes_.data(), kMagic, bytes_.size()) == 0
                        ? "truncated: the file ends inside its header"
                        : "foreign: not a Quendle 2 recording");
    pos_ = sizeof kMagic;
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
    if (bytes_.size() - pos_ < n + 8 + 4 + 1) {
        error_.clear();
        return fail("truncated: the file ends inside its header");
    }
    header_.gameVersion = std::string(bytes_.substr(pos_, n));
    pos_ += n;
    std::uint64_t seed = 0;
    std::uint8_t options = 0;
    little(header_.assetHash, 8); // the sizes were checked above: these cannot run short
    little(seed, 4);
    byte(options);
    // Kept from the file and not compared with mine: the replay's random generator starts from it.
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

// Gives one record a call. False with an empty error is the plain end of the bytes; the caller
// decides whether an end mark should have come before.
bool Reader::next(Record& r) {
    if (!error_.empty())
        return false;
    if (run_ > 0) {
        --run_;
        last_ += kStep;
        r = Record{};
        r.kind = Record::Input;
        r.input.kind = InputKind::Clock;
        r.input.at = r.at = last_;
        return true;
    }
    if (pos_ >= bytes_.size())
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
        // k is bounded before it is multiplied, and zero is refused because the next(r) below
        // relies on run_ being at least 1 to return a clock step at once.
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
        // The writer put the event in bits 0 to 2 and the flags in bits 3 to 7: a byte of 0x80 is
        // event 0 with kXY alone.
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
        // The place is filled in even with no kXY: the writer left the flag out because the
        // pointer is where it was.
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
        if (bytes_.size() - pos_ < n)
            return fail("truncated: the file ends inside a record");
        r.input.text = std::string(bytes_.substr(pos_, n));
        pos_ += n;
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

// ---- Player ----

void Player::diverge(const std::string& why) {
    if (state_ == State::Going) {
        state_ = State::Diverged;
        why_ = "diverged at " + std::to_string(ss_.sys.timers.now()) + " ms: " + why;
    }
}

bool Player::step() {
    if (state_ != State::Going)
        return false;
    Record r;
    if (pending_) {
        r = *pending_;
        pending_.reset();
    } else if (!reader_.next(r)) {
        state_ = State::Unreadable;
        why_ = reader_.error().empty()
                   ? "truncated: no end mark after " + std::to_string(lastAt_) + " ms, " +
                         std::to_string(inputs_) + " inputs (exact so far)"
                   : reader_.error() + " (after " + std::to_string(lastAt_) + " ms, " +
                         std::to_string(inputs_) + " inputs)";
        return false;
    }
    // The writer hashes right after a clock input whenever a hash is due: so the hash is the
    // very next record, and it is checked before anything else is applied.
    if (hashDue_ != (r.kind == Record::Hash)) {
        diverge(hashDue_ ? "a state hash is missing" : "a state hash that is not due here");
        return false;
    }
    switch (r.kind) {
    case Record::End:
        if (r.count != inputs_)
            diverge("the file counts " + std::to_string(r.count) + " inputs, " +
                    std::to_string(inputs_) + " were read");
        else if (boxDepth_ > 0)
            diverge("a message box of this run was never answered");
        else if (RunHash(ss_, seam_, false) != r.hash)
            diverge("the game's state or its inputs at the end differ from the recording's");
        else
            state_ = State::Exact;
        return false;
    case Record::Hash:
        hashDue_ = false;
        if (r.at != ss_.sys.timers.now())
            diverge("a state hash of " + std::to_string(r.at) + " ms");
        else if ((RunHash(ss_, seam_, hashPixels_) & 0xFFFF) != r.hash)
            diverge("the game's state or its inputs differ from the recording's");
        return state_ == State::Going;
    case Record::Input:
        break;
    }
    ++inputs_;
    lastAt_ = r.at;
    const Input& in = r.input;
    if (in.kind == InputKind::BoxAnswer) {
        diverge("a message box was answered that this run did not show");
        return false;
    }
    if (in.kind != InputKind::Clock && in.at != ss_.sys.timers.now()) {
        diverge("an input of " + std::to_string(in.at) + " ms came at " +
                std::to_string(ss_.sys.timers.now()) + " ms");
        return false;
    }
    seam_.input(in);
    // The same question the recorder asks after the same clock input; a yes makes step insist on a
    // hash as the next record.
    if (in.kind == InputKind::Clock)
        hashDue_ = schedule_.due(ss_.sys.timers.now(), hashPixels_);
    return state_ == State::Going;
}

Player::State Player::playUntil(std::int64_t t, std::uint64_t budget) {
    // Hashes and the end mark use up budget as inputs do.
    for (; state_ == State::Going && budget > 0; --budget) {
        if (!pending_) {
            Record r;
            if (!reader_.next(r)) {
                step(); // reports the end of the bytes or the error
                break;
            }
            pending_ = r;
        }
        if (pending_->kind == Record::Input && pending_->at > t)
            break;
        step();
    }
    return state_;
}

plat::MsgAnswer Player::answerBox() {
    // Above 0 while a box waits: an end mark read meanwhile means the recording holds no answer
    // for it.
    ++boxDepth_;
    plat::MsgAnswer answer = plat::MsgAnswer::Cancel;
    while (state_ == State::Going) {
        if (!pending_) {
            Record r;
            if (!reader_.next(r)) {
                step();
                break;
            }
            pending_ = r;
        }
        // Other records, clock inputs included, go through step, so the game's timers go on behind
        // the box as they did when recorded.
        if (!hashDue_ && pending_->kind == Record::Input &&
            pending_->input.kind == InputKind::BoxAnswer) {
            if (pending_->at != ss_.sys.timers.now()) {
                diverge("a message box answered at " + std::to_string(pending_->at) + " ms");
                break;
            }
            ++inputs_;
            lastAt_ = pending_->at;
            answer = pending_->input.answer;
            seam_.input(pending_->input); // applies nothing; counts in the inputs' digest
            pending_.reset();
            break;
        }
        step();
    }
    --boxDepth_;
    return answer;
}

// ---- Recorder ----

Recorder::Recorder(GameWindow& ss, Seam& seam, Writer& w) : ss_(ss), seam_(seam) {
    // The hooks refer to w and to this recorder, so both must live as long as the hooks are set;
    // the destructor takes them off.
    seam_.onInput = [&w](const Input& in) { w.input(in); };
    seam_.afterClock = [this, &w] {
        if (w.stopped())
            return;
        bool pixels = false;
        std::int64_t now = ss_.sys.timers.now();
        if (schedule_.due(now, pixels))
            w.hash(now, RunHash(ss_, seam_, pixels));
    };
}

Recorder::~Recorder() {
    seam_.onInput = nullptr;
    seam_.afterClock = nullptr;
}

// ---- The file recording ----

FileRecording::FileRecording(int fd, std::string name, GameWindow& ss, Seam& seam,
                             std::uint32_t seed, std::function<void(const std::string&)> failed)
    : fd_(fd), name_(std::move(name)), failed_(std::move(failed)), ss_(ss), seam_(seam),
      writer_(Header{GameVersion(), AssetHash(), seed}, [this](std::string_view b) { write(b); }),
      recorder_(std::make_unique<Recorder>(ss, seam, writer_)) {}

// The writer's sink. It first runs while the writer is being built, for the header, so fd_, name_
// and failed_ must be set before writer_.
void FileRecording::write(std::string_view b) {
    // Straight to the file, no buffer in between: after a failed write nothing more goes, so
    // the file holds no gap, only an end where it stopped.
    while (!b.empty()) {
        // May take fewer bytes than asked; the loop sends the rest, and a call interrupted by a
        // signal is made again.
        ssize_t n = ::write(fd_, b.data(), b.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO is reported for it.
            const int err = n < 0 ? errno : EIO;
            writer_.stop();
            if (failed_)
                failed_("cannot write " + name_ + ": " + std::strerror(err) +
                        "; recording stopped, the game goes on");
            return;
        }
        b.remove_prefix(static_cast<std::size_t>(n));
    }
}

FileRecording::~FileRecording() {
    // Takes the hooks off first, so nothing can be recorded after the end mark. The window and the
    // seam must still exist here, as the closing hash reads them.
    recorder_.reset();
    writer_.end(RunHash(ss_, seam_, false));
    ::close(fd_);
}

// Returns 0 for an exact replay, 1 for one that diverged and 2 for bytes that cannot be read to
// their end mark; line gets the sentence to show.
int CheckReplay(std::string_view bytes, std::string& line) {
    Reader reader(bytes);
    if (!reader.header({GameVersion(), AssetHash(), 0})) {
        line = reader.error();
        return 2;
    }
    plat::TimerQueue timers;
    plat::FixedSeedRandom random(reader.read().seed);
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    ReplayMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<GameWindow> ss =
        LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    Seam seam(*ss, reader.read().seed);
    Player player(*ss, seam, reader);
    // The window needs the dialogs before the player can exist, so the link is made afterwards;
    // until then a box is answered Cancel.
    dialogs.player = &player;
    // The reader refuses times past kMaxTimeMs, so this bound holds nothing back and the run goes
    // on to its end mark, a fault or a divergence.
    Player::State s = player.playUntil(kMaxTimeMs);
    switch (s) {
    case Player::State::Exact:
        line = "exact: " + std::to_string(player.lastAt()) + " ms, " +
               std::to_string(player.inputs()) + " inputs";
        return 0;
    case Player::State::Diverged:
        line = player.why();
        return 1;
    default:
        line = player.why();
        return 2;
    }
}

} // namespace q2::replay
