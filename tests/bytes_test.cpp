// The byte codec of the recordings and the packets: what is written reads back the same, in
// the bytes the format promises, and reading stops cleanly at a short or overlong value.
#include "common/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace q2 {
namespace {

TEST(Bytes, NumbersRoundTripInTheirPromisedBytes) {
    struct Case {
        const char* what;
        void (*write)(ByteWriter&);
        std::string bytes;
        bool (*readsBack)(ByteReader&);
    } cases[] = {
        {"varint 0", [](ByteWriter& w) { w.varint(0); }, std::string(1, '\0'),
         [](ByteReader& r) {
             std::uint64_t v;
             return r.varint(v) && v == 0;
         }},
        {"varint 127", [](ByteWriter& w) { w.varint(127); }, "\x7F",
         [](ByteReader& r) {
             std::uint64_t v;
             return r.varint(v) && v == 127;
         }},
        {"varint 300", [](ByteWriter& w) { w.varint(300); }, "\xAC\x02",
         [](ByteReader& r) {
             std::uint64_t v;
             return r.varint(v) && v == 300;
         }},
        {"varint max", [](ByteWriter& w) { w.varint(UINT64_MAX); }, std::string(9, '\xFF') + "\x01",
         [](ByteReader& r) {
             std::uint64_t v;
             return r.varint(v) && v == UINT64_MAX;
         }},
        {"zigzag -1", [](ByteWriter& w) { w.zigzag(-1); }, "\x01",
         [](ByteReader& r) {
             std::int64_t v;
             return r.zigzag(v) && v == -1;
         }},
        {"zigzag 1", [](ByteWriter& w) { w.zigzag(1); }, "\x02",
         [](ByteReader& r) {
             std::int64_t v;
             return r.zigzag(v) && v == 1;
         }},
        {"zigzag min", [](ByteWriter& w) { w.zigzag(INT64_MIN); }, std::string(9, '\xFF') + "\x01",
         [](ByteReader& r) {
             std::int64_t v;
             return r.zigzag(v) && v == INT64_MIN;
         }},
        {"little 4", [](ByteWriter& w) { w.little(0x12345678, 4); }, "\x78\x56\x34\x12",
         [](ByteReader& r) {
             std::uint64_t v;
             return r.little(v, 4) && v == 0x12345678;
         }},
        {"little 8", [](ByteWriter& w) { w.little(0x0102030405060708ull, 8); },
         "\x08\x07\x06\x05\x04\x03\x02\x01",
         [](ByteReader& r) {
             std::uint64_t v;
             return r.little(v, 8) && v == 0x0102030405060708ull;
         }},
    };
    for (const Case& c : cases) {
        std::string out;
        ByteWriter w(out);
        c.write(w);
        EXPECT_EQ(out, c.bytes) << c.what;
        ByteReader r(out);
        EXPECT_TRUE(c.readsBack(r)) << c.what;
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
    const std::string eleven(11, '\x80');
    ByteReader overlong(eleven);
    EXPECT_FALSE(overlong.varint(v));
    EXPECT_EQ(overlong.fault(), ByteReader::Fault::Overlong);
    ByteReader shortText("abc");
    EXPECT_FALSE(shortText.take(4, t));
    EXPECT_EQ(shortText.fault(), ByteReader::Fault::Short);
    std::uint8_t b = 0;
    EXPECT_FALSE(shortText.u8(b)) << "nothing is read after a fault";
    ByteReader text("abcd");
    ASSERT_TRUE(text.take(3, t));
    EXPECT_EQ(t, "abc");
    EXPECT_EQ(text.left(), 1u);
}

} // namespace
} // namespace q2
