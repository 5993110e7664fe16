// Every hash of the game's state, in one place: what a save keeps (the replay's checks, the
// rollback's tests), what a recording keeps every 100 ms, and what the two machines of a
// network match compare.
#pragma once

#include "game/GameWindow.h"

#include <cstdint>

namespace q2::replay {

class Seam;

// Picture boxes by their sizes only, or by every pixel.
enum class Pixels { Sizes, Every };
// Only what both machines of a match share, or also what a player's machine keeps to itself
// (the about window, the sound switches' checks, the help file's name, the pointer's shape).
enum class Fields { Shared, All };

// The hash of exactly what a save keeps (`WalkGame`), the random generator by its position.
std::uint64_t WalkHash(GameWindow& ss, Seam* seam, Pixels pixels, Fields fields);
// The same without the seam's own part, and with `Fields::All` also the about window. The
// window is only read.
std::uint64_t StateHash(GameWindow& ss, Pixels pixels, Fields fields = Fields::All);
// What a recording keeps every 100 ms: the state's hash and the inputs' digest, in 32 bits.
std::uint32_t RunHash(GameWindow& ss, const Seam& seam, Pixels pixels);
// What the two machines of a match compare: the state both share, in 32 bits.
std::uint32_t MatchHash(GameWindow& ss);

} // namespace q2::replay
