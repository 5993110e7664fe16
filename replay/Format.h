// The recording format: a header (format, game version, a hash of the embedded assets, the
// seed), then every input through the seam as a compact record, delta-coded in time and
// pointer position, and every 100 virtual ms a hash of the game state (with the court's pixels
// once a second). `Writer` writes it, `Reader` reads it back with every field checked.
#pragma once

#include "common/Bytes.h"
#include "replay/Input.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace q2::replay {

// 2: the state hash walks the whole state that a save keeps (1 hashed a chosen part).
constexpr std::uint16_t kFormatVersion = 2;

// Bounds on what a file may ask for, checked before anything is allocated or applied.
// A hash is written every 100 ms of play, which ends a run of 10 ms clock steps: a longer run
// is no recording's, and the bound keeps the work a file can ask for in step with its size.
constexpr std::uint64_t kMaxRun = 100;
constexpr std::int64_t kMaxTimeMs = std::int64_t(1) << 40; // about 35 years
// Inputs other than the clock cost work (a court paint is a whole redraw): each virtual
// millisecond allows a few, with a burst of a thousand at one moment. Real play makes far
// fewer (a pointer moved as fast as the desktop reports it: one a millisecond), so only a
// made-up file meets the bound, and the work any file can ask for stays in step with its time.
constexpr std::uint64_t kInputsPerMs = 4;
constexpr std::uint64_t kInputBurst = 1024;

struct Header {
    std::string gameVersion;
    std::uint64_t assetHash = 0;
    std::uint32_t seed = 0;
};

// The game's own version and the hash of the assets built into it.
std::string GameVersion();
std::uint64_t AssetHash();

// When a state hash is due: every 100 virtual ms, with pixels once a second. The writer and
// the player keep the same schedule.
struct HashSchedule {
    std::int64_t next = 0;
    std::int64_t pixelSecond = -1;
    // Whether a hash is due at `now`, and whether it covers the pixels.
    bool due(std::int64_t now, bool& pixels);
};

class Writer {
  public:
    // sink receives the bytes as they are written; flush makes them durable.
    Writer(const Header& h, std::function<void(std::string_view)> sink);
    // Nothing more reaches the sink, not even the end mark: for a file that cannot be
    // written, which then reads as truncated where it stopped.
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }
    void input(const Input& in);
    void hash(std::int64_t at, std::uint32_t value);
    // The end mark, with the final state's hash: inputs after the last timed hash count too.
    void end(std::uint32_t finalHash);
    std::uint64_t inputs() const { return inputs_; }

  private:
    void tag(int kind, std::int64_t at);
    void small(int kind, std::uint64_t v);
    void flushRun();
    void put(std::string_view s);
    void flush();
    std::function<void(std::string_view)> sink_;
    std::string buf_;
    std::int64_t last_ = 0;
    std::int32_t lastX_ = 0, lastY_ = 0;
    std::uint64_t run_ = 0; // clock steps of exactly 10 ms not yet written
    std::uint64_t inputs_ = 0;
    Input lastEvent_; // the last event written, for pointer moves written in short
    bool haveEvent_ = false;
    bool stopped_ = false;
};

// One record read back.
struct Record {
    enum Kind { Input, Hash, End } kind = Input;
    replay::Input input;
    std::int64_t at = 0;
    std::uint32_t hash = 0;
    std::uint64_t count = 0; // End: the inputs written
};

class Reader {
  public:
    // The bytes stay the caller's, and must outlive the reader.
    explicit Reader(std::string_view bytes);
    // Reads the header; false with `error()` set when the file is not a readable recording of
    // this game (empty, truncated, foreign, another format or game version, other assets).
    bool header(const Header& mine);
    const Header& read() const { return header_; }
    // The next record; false at the end of the bytes or on an error (then `error()` says).
    bool next(Record& r);
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& why);
    bool faulted();
    bool byte(std::uint8_t& b);
    bool varint(std::uint64_t& v);
    bool zigzag(std::int64_t& v);
    bool little(std::uint64_t& v, int bytes); // a fixed-size little-endian number
    // A record's fields by its kind, and the parts several kinds share.
    bool body(int code, std::uint64_t d, Record& r);
    bool event(Record& r);
    bool text(Record& r);
    bool control(Record& r);
    bool small(std::int16_t& out);                    // a key or button value
    bool pointerBy(std::int64_t dx, std::int64_t dy); // the pointer moved, within its bounds
    std::string_view bytes_;
    ByteReader in_;
    Header header_;
    std::string error_;
    std::int64_t last_ = 0;
    std::int32_t lastX_ = 0, lastY_ = 0;
    std::uint64_t run_ = 0;   // clock steps still to hand out
    replay::Input lastEvent_; // the last event read
    bool haveEvent_ = false;
    std::uint64_t allowance_ = kInputBurst; // inputs other than the clock still allowed
};

} // namespace q2::replay
