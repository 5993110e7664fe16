// The byte codec of the recordings and the packets: what is written reads back the same, in
// the bytes the format promises, and reading stops cleanly at a short or overlong value.
#include "common/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace q2 {
namespace {

// Each case is written by a fresh ByteWriter and read back from the same string, so a row checks
// the encoding and the decoding apart. A varint carries seven bits a byte, lowest group first,
// with the top bit set while more follow: 300 gives 0x2C with that bit, 0xAC, then 2. Zigzag maps
// -1 to 1 and 1 to 2 before that, so the smallest number takes all ten bytes.
TEST(Bytes, NumbersRoundTripInTheirPromisedBytes) {
    enum Kind { Varint, Zigzag, Little4, Little8 };
    struct Case {
        const char* what;
        Kind kind;
        std::uint64_t value; // a zigzag's as its two's complement
        std::string bytes;
    } cases[] = {
        {"varint 0", Varint, 0, std::string(1, '\0')},
        {"varint 127", Varint, 127, "\x7F"},
        {"varint 300", Varint, 300, "\xAC\x02"},
        {"varint max", Varint, UINT64_MAX, std::string(9, '\xFF') + "\x01"},
        {"zigzag -1", Zigzag, static_cast<std::uint64_t>(-1), "\x01"},
        {"zigzag 1", Zigzag, 1, "\x02"},
        {"zigzag min", Zigzag, static_cast<std::uint64_t>(INT64_MIN),
         std::string(9, '\xFF') + "\x01"},
        {"little 4", Little4, 0x12345678, "\x78\x56\x34\x12"},
        {"little 8", Little8, 0x0102030405060708ull, "\x08\x07\x06\x05\x04\x03\x02\x01"},
    };
    for (const Case& c : cases) {
        std::string out;
        ByteWriter w(out);
        // Only the two little kinds use the width; for the others the 8 is ignored.
        const int width = c.kind == Little4 ? 4 : 8;
        if (c.kind == Varint)
            w.varint(c.value);
        else if (c.kind == Zigzag)
            w.zigzag(static_cast<std::int64_t>(c.value));
        else
            w.little(c.value, width);
        ByteReader r(out);
        std::uint64_t u = 0;
        std::int64_t z = 0;
        bool read = false;
        if (c.kind == Varint) {
            read = r.varint(u);
        } else if (c.kind == Zigzag) {
            read = r.zigzag(z);
            // Back to two's complement, the form the table holds, so one comparison serves every
            // kind.
            u = static_cast<std::uint64_t>(z);
        } else {
            read = r.little(u, width);
        }
        // Comparing the bytes as well catches a writer and reader that agree with each other but
        // not with the format.
        EXPECT_EQ(out, c.bytes) << c.what;
        EXPECT_TRUE(read) << c.what;
        EXPECT_EQ(u, c.value) << c.what;
        EXPECT_EQ(r.left(), 0u) << c.what;
        EXPECT_EQ(r.fault(), ByteReader::Fault::None) << c.what;
    }
}

TEST(Bytes, ReadingStopsAtTheFirstFaultAndSaysWhich) {
    std::uint64_t v = 0;
    std::string_view t;
    ByteReader cut("\x80\x80", 0); // a varint whose last byte never comes
    EXPECT_FALSE(cut.varint(v));
    EXPECT_EQ(cut.fault(), ByteReader::Fault::Short);
    // Ten bytes are the most 64 bits need (nine times seven, plus one), so the reader must give up
    // on length before it runs out of input.
    const std::string eleven(11, '\x80');
    ByteReader overlong(eleven);
    EXPECT_FALSE(overlong.varint(v));
    EXPECT_EQ(overlong.fault(), ByteReader::Fault::Overlong);
    ByteReader shortText("abc");
    EXPECT_FALSE(shortText.take(4, t));
    EXPECT_EQ(shortText.fault(), ByteReader::Fault::Short);
    std::uint8_t b = 0;
    EXPECT_FALSE(shortText.u8(b)) << "nothing is read after a fault";
    // A new reader, since the fault in the last one stays.
    ByteReader text("abcd");
    ASSERT_TRUE(text.take(3, t));
    EXPECT_EQ(t, "abc");
    EXPECT_EQ(text.left(), 1u);
}

} // namespace
} // namespace q2
