// 64 bits from the system's random source: room codes, a room's number, a match's cookie, a
// host's name on the local network. Never the game's own draws, which a recording replays.
#pragma once

#include <cstdint>
#include <random>

namespace qtv {

inline std::uint64_t Entropy64() {
    std::random_device rd; // the kernel's source on Linux
    return (std::uint64_t(rd()) << 32) ^ rd();
}

} // namespace qtv
