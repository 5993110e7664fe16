/*
 * Encodes integers as bytes and decodes them again. Multi-byte values pass through u8 one byte at
 * a time in both directions, so the reader's bounds are checked there and in take. Failures are
 * noted by stop, after which u8 and take refuse.
 */
#include "common/Bytes.h"

namespace q2 {

std::uint64_t ZigZag(std::int64_t v) {
    // The sign moves to bit 0, so small negatives stay short: -3 gives -6 ^ -1 = 5.
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t UnZigZag(std::uint64_t u) {
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

void ByteWriter::little(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::varint(std::uint64_t v) {
    // 300 goes out as 0xAC 0x02, low seven bits first, the top bit meaning more follow.
    while (v >= 0x80) {
        u8(static_cast<std::uint8_t>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    u8(static_cast<std::uint8_t>(v));
}

bool ByteReader::stop(Fault f) {
    if (fault_ == Fault::None)
        fault_ = f;
    return false;
}

bool ByteReader::u8(std::uint8_t& v) {
    if (fault_ != Fault::None)
        return false;
    if (at_ >= s_.size())
        return stop(Fault::Short);
    v = static_cast<std::uint8_t>(s_[at_++]);
    return true;
}

bool ByteReader::little(std::uint64_t& v, int bytes) {
    // A failed read leaves a partial value in v.
    v = 0;
    for (int i = 0; i < bytes; ++i) {
        std::uint8_t b;
        if (!u8(b))
            return false;
        v |= static_cast<std::uint64_t>(b) << (8 * i);
    }
    return true;
}

bool ByteReader::varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b;
        if (!u8(b))
            return false;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return true;
    }
    // Ten bytes, at shifts 0 to 63, all announced another.
    return stop(Fault::Overlong);
}

bool ByteReader::zigzag(std::int64_t& v) {
    std::uint64_t u;
    if (!varint(u))
        return false;
    v = UnZigZag(u);
    return true;
}

bool ByteReader::take(std::size_t n, std::string_view& out) {
    if (fault_ != Fault::None)
        return false;
    if (left() < n)
        return stop(Fault::Short);
    out = s_.substr(at_, n);
    at_ += n;
    return true;
}

} // namespace q2
