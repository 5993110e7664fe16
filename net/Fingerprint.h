// How this build computes the game, in one number: the state hash after a short fixed run
// (a fixed seed, scripted keys, a few thousand ticks, headless). Two builds that round or
// contract the game's arithmetic differently get different numbers, so a match between them
// is refused at the greeting instead of splitting in the middle.
#pragma once

#include <cstdint>

namespace q2::net {

std::uint32_t BuildFingerprint();

} // namespace q2::net
