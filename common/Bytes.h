// The one byte codec of the recordings and the network packets: fixed-size little-endian
// numbers, LEB128 varints and zigzag for signed ones. Reading never runs past its bytes and
// says why it stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace q2 {

std::uint64_t ZigZag(std::int64_t v);
std::int64_t UnZigZag(std::uint64_t u);

// Appends to a string the caller owns.
class ByteWriter {
  public:
    explicit ByteWriter(std::string& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void little(std::uint64_t v, int bytes);
    void varint(std::uint64_t v);
    void zigzag(std::int64_t v) { varint(ZigZag(v)); }
    void append(std::string_view s) { out_.append(s); }

  private:
    std::string& out_;
};

// Reads bytes the caller owns. The first fault stops it: every later read fails too.
class ByteReader {
  public:
    enum class Fault {
        None,
        Short,    // the bytes end inside a value
        Overlong, // a varint runs on past 64 bits
    };
    explicit ByteReader(std::string_view bytes, std::size_t at = 0) : s_(bytes), at_(at) {}
    bool u8(std::uint8_t& v);
    bool little(std::uint64_t& v, int bytes);
    bool varint(std::uint64_t& v);
    bool zigzag(std::int64_t& v);
    // The next n bytes, in place.
    bool take(std::size_t n, std::string_view& out);
    std::size_t at() const { return at_; }
    std::size_t left() const { return s_.size() - at_; }
    Fault fault() const { return fault_; }

  private:
    bool stop(Fault f);
    std::string_view s_;
    std::size_t at_ = 0;
    Fault fault_ = Fault::None;
};

} // namespace q2
