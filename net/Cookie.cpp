/*
 * Hashes bytes with SipHash-2-4 and builds the joiner's cookies on it. Making and checking both
 * reduce the clock to a period number and hash it with the address and nonce under the jar's two
 * key halves. Checking is recomputing, so the keys must stay the same between the two calls.
 */
#include "net/Cookie.h"

#include <string>

namespace q2::net {

namespace {

constexpr std::uint64_t Rotl(std::uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = Rotl(v1, 13);
        v1 ^= v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotl(v1, 17);
        v1 ^= v2;
        v2 = Rotl(v2, 32);
    }
    void block(std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

void PutLittle(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

} // namespace

std::uint64_t SipHash24(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
    SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
               k1 ^ 0x7465646279746573ull};
    const std::size_t n = bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        std::uint64_t m = 0;
        for (int i = 0; i < 8; ++i)
            m |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        s.block(m);
    }
    // The closing block holds the 0 to 7 leftover bytes, with the length modulo 256 on top. For 11
    // bytes, one full block goes in first, then three bytes under 0x0B.
    std::uint64_t last = std::uint64_t(n & 0xFF) << 56;
    for (std::size_t i = 0; at + i < n; ++i)
        last |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    s.block(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t CookieJar::forPeriod(std::string_view address, std::uint64_t nonce,
                                   std::int64_t period) const {
    // The nonce and period take a fixed 16 bytes at the end, so different inputs can't run
    // together into the same message.
    std::string m(address);
    PutLittle(m, nonce);
    PutLittle(m, static_cast<std::uint64_t>(period));
    // Never 0: a greeting's 0 means "no cookie yet".
    return SipHash24(k0, k1, m) | 1;
}

std::uint64_t CookieJar::make(std::string_view address, std::uint64_t nonce,
                              std::int64_t nowMs) const {
    return forPeriod(address, nonce, nowMs / kCookiePeriodMs);
}

bool CookieJar::good(std::string_view address, std::uint64_t nonce, std::uint64_t cookie,
                     std::int64_t nowMs) const {
    // A cookie made at 7900 ms belongs to period 1 and passes through 11999 ms; at 12000 the
    // period is 3 and it fails.
    const std::int64_t period = nowMs / kCookiePeriodMs;
    return cookie != 0 && (cookie == forPeriod(address, nonce, period) ||
                           cookie == forPeriod(address, nonce, period - 1));
}

} // namespace q2::net
