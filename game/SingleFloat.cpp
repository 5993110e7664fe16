#include "game/SingleFloat.h"

#include <cmath>
#include <cstdint>

namespace q2 {

namespace {

// A finite float as sign * m * 2^e with m a 24-bit integer (0 for zero). frexp and ldexp are
// exact: they only move the exponent.
struct Parts {
    bool negative;
    std::uint64_t m;
    int e;
};

Parts Split(float v) {
    int e = 0;
    const double f = std::frexp(static_cast<double>(v), &e); // |f| in [0.5, 1)
    const double m = std::ldexp(std::fabs(f), 24);
    return {v < 0, static_cast<std::uint64_t>(m), e - 24};
}

// The float nearest to (q + a sticky part below its last bit) * 2^e, ties to even.
float Round(bool negative, std::uint64_t q, bool sticky, int e) {
    if (q == 0)
        return negative ? -0.0f : 0.0f;
    int bits = 0;
    for (std::uint64_t t = q; t; t >>= 1)
        ++bits;
    if (bits > 24) {
        const int s = bits - 24;
        const std::uint64_t rest = q & ((std::uint64_t(1) << s) - 1);
        const std::uint64_t half = std::uint64_t(1) << (s - 1);
        q >>= s;
        e += s;
        if (rest > half || (rest == half && (sticky || (q & 1))))
            ++q; // 2^24 after a carry is still exact
    }
    const float r = static_cast<float>(std::ldexp(static_cast<double>(q), e));
    return negative ? -r : r;
}

} // namespace

float MulF(float a, float b) {
    const Parts x = Split(a), y = Split(b);
    return Round(x.negative != y.negative, x.m * y.m, false, x.e + y.e);
}

float DivF(float a, float b) {
    const Parts x = Split(a), y = Split(b);
    // 40 more bits than the dividend: the quotient has 40 or 41, beyond the 24 kept.
    const std::uint64_t n = x.m << 40;
    return Round(x.negative != y.negative, n / y.m, n % y.m != 0, x.e - y.e - 40);
}

} // namespace q2
