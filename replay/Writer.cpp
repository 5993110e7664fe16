// The recording's writer.
#include "replay/Format.h"

#include "common/Bytes.h"
#include "replay/FormatCodes.h"

#include <cstring>

namespace q2::replay {

using namespace codes;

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

// Writes a mark with the time since the last one. A pending clock run has not moved last_ yet, so
// callers flush the run first; `at` must not lie before last_, because the difference goes out
// unsigned.
void Writer::tag(int kind, std::int64_t at) {
    std::int64_t d = at - last_;
    last_ = at;
    small(kind, static_cast<std::uint64_t>(d));
}

// Packs the kind in the low four bits and the value in the high four: 14 fits in the one byte,
// while 15 and up set the high bits to 15 and follow as a varint. A kind above 15 would run into
// the value.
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
    // Catches last_ up with the counted clocks: three of them move it by 3 * kStep.
    last_ += static_cast<std::int64_t>(run_) * kStep;
    run_ = 0;
}

void Writer::input(const Input& in) {
    if (stopped_)
        return;
    ++inputs_;
    if (in.kind == InputKind::Clock) {
        // last_ stays put while a run grows, so the latest clock's time is last_ + run_ * kStep,
        // and a clock exactly one kStep later only adds to the count. One at another distance, or
        // past kMaxRun, ends the run and is written with its own time.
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
        // A move that differs from the event before it only in time and place can leave out the
        // rest. Keys become lastEvent_ too, so the first move after a key is written in full.
        const bool likeLast = haveEvent_ && in.event == plat::Event::MouseMove &&
                              lastEvent_.event == in.event && lastEvent_.control == in.control &&
                              lastEvent_.button == in.button && lastEvent_.shift == in.shift &&
                              lastEvent_.keyCode == in.keyCode &&
                              lastEvent_.keyAscii == in.keyAscii;
        // The short key form holds no position, so it leaves lastX_ and lastY_ at the last written
        // place.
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
            // From (100, 50), a move to (103, 50) is kMoveX and 3; one to (103, 48) is kMoveXY, 3
            // and -2.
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
        // The event number has the low three bits, so one above 7 would run into the flags. A
        // field whose flag is clear is not written: it is 0, or the place is unchanged.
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
    // Each clock folded into a run counts as one input here, not the run as a whole.
    ByteWriter(buf_).varint(inputs_);
    ByteWriter(buf_).little(finalHash, 4);
    flush();
}

// Without a sink the bytes are dropped, so buf_ does not grow.
void Writer::flush() {
    if (buf_.empty() || stopped_)
        return;
    if (sink_)
        sink_(buf_);
    buf_.clear();
}

} // namespace q2::replay
