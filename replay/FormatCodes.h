// What the recording's writer and reader share: the magic and the record codes (not for
// anyone else: the file format's one description is Format.h).
#pragma once

#include <cstdint>

namespace q2::replay::codes {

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

} // namespace q2::replay::codes
