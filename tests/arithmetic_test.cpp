// The game's float formulas computed in integers give today's results bit for bit, for every
// one of the 2^24 values the random source can draw, and so the same on every machine.
#include "Fixture.h"
#include "game/SingleFloat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace q2::test {
namespace {

// What this machine's single-precision arithmetic gives (SSE on x86-64: each operation
// rounded once to a float). `volatile` keeps the compiler from holding a wider value.
float NativeMul(float a, float b) {
    volatile float r = a * b;
    return r;
}
float NativeDiv(float a, float b) {
    volatile float r = a / b;
    return r;
}

float Draw(std::uint32_t k) {
    return static_cast<float>(k) * (1.0f / 16777216.0f);
}

TEST(SingleFloat, EveryDrawGivesTodaysColumnRowOddsAndSteps) {
    HeadlessGame g;
    const float width = static_cast<float>(g.ss().Picture3.scaleWidth());
    const float height = static_cast<float>(g.ss().Picture3.scaleHeight());
    // The opponents' factors (the speed switch on and off, and its reciprocals and halves).
    const float factors[] = {1.0f, 3.0f, DivF(1.0f, 3.0f), 1.5f, 0.5f};
    std::uint32_t differing = 0, firstDiffering = 0;
    auto check = [&](bool same, std::uint32_t k) {
        if (!same && differing++ == 0)
            firstDiffering = k;
    };
    for (std::uint32_t k = 0; k < (1u << 24); ++k) {
        const float r = Draw(k);
        check(IntPart(MulF(r, width)) == IntPart(NativeMul(r, width)), k);
        check(IntPart(MulF(r, height)) == IntPart(NativeMul(r, height)), k);
        for (float f : factors)
            check(MulF(r, f) == NativeMul(r, f), k);
        check(MulF(MulF(-1.0f, r), 8.0f) == NativeMul(NativeMul(-1.0f, r), 8.0f), k);
    }
    EXPECT_EQ(differing, 0u) << "first at draw " << firstDiffering;
}

TEST(SingleFloat, QuotientsAndProductsRoundToNearestEven) {
    struct {
        float a, b;
    } cases[] = {{1, 2},       {2, 6},        {4, 6},           {5, 6},
                 {7, 10},      {8, 10},       {9, 10},          {1, 3.0f},
                 {0.1f, 0.3f}, {1e-3f, 7.0f}, {3, 7},           {16777215, 3},
                 {-2, 6},      {2, -6},       {0.33333334f, 3}, {1.0000001f, 0.99999994f}};
    for (auto c : cases) {
        EXPECT_EQ(DivF(c.a, c.b), NativeDiv(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(MulF(c.a, c.b), NativeMul(c.a, c.b)) << c.a << " * " << c.b;
    }
    // A tie: 2^24 + 1 is halfway between two floats; even wins.
    EXPECT_EQ(MulF(16777217.0f / 2, 2.0f), 16777216.0f);
    EXPECT_EQ(MulF(0.0f, 5.0f), 0.0f);
}

} // namespace
} // namespace q2::test
