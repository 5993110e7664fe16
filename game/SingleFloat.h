// Single-precision products and quotients, rounded to nearest (ties to even) in integer
// arithmetic. The game's few float formulas (the random column and row, the opponents' odds,
// the small ball's steps) give the same bits on every machine this way: a compiler that keeps
// floats in wider registers (x87) or fuses a multiply and add cannot change them. For finite
// values whose results are normal floats, which is all the game uses.
#pragma once

namespace q2 {

float MulF(float a, float b);
float DivF(float a, float b);

} // namespace q2
