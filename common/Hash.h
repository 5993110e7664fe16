// The game's hashes, in one place: the same bits on every machine (bytes are read
// little-endian whatever the machine's order).
#pragma once

#include <cstdint>
#include <string_view>

namespace q2 {

// FNV-1a over the eight little-endian bytes of each number: the running digest of inputs.
struct ByteHasher {
    std::uint64_t h = 1469598103934665603ull;
    void num(std::int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
};

// A word at a time, with a shift to spread the high bits down: the game state is hashed ten
// times a second, so each word costs one multiply.
struct WordHasher {
    std::uint64_t h = 1469598103934665603ull;
    void num(std::int64_t v) {
        h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    // The length, then the bytes eight at a time as little-endian words.
    void str(std::string_view s) {
        num(static_cast<std::int64_t>(s.size()));
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8)
            num(static_cast<std::int64_t>(Word(s, i, 8)));
        num(static_cast<std::int64_t>(Word(s, i, s.size() - i)));
    }

  private:
    static std::uint64_t Word(std::string_view s, std::size_t at, std::size_t n) {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < n; ++k)
            w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
        return w;
    }
};

// 64 bits folded to the 32 a packet or an end mark carries.
constexpr std::uint32_t Fold32(std::uint64_t h) {
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

} // namespace q2
