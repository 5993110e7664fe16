// A room on a rendezvous that both players reach: the host opens it under a short code that
// one player reads to the other, and the two say there where they can be reached. What is
// said travels sealed with a key only the code gives (see the rendezvous in adapters/net); this
// is the code and the plain words, both untrusted when read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q2::net {

// Eight symbols of base 32 without look-alikes (no I, L, O or U; read without regard to case,
// O as 0 and I or L as 1): 40 bits, shown as "XXXX-XXXX".
constexpr int kRoomCodeBits = 40;
std::string RoomCodeOf(std::uint64_t bits); // the low 40 bits
// The canonical code of what a player typed ("k3vq-7hxm", " K3VQ-7HXM "), or nothing when it
// is none (an address, a name).
std::optional<std::string> ParseRoomCode(std::string_view typed);

constexpr std::size_t kMaxRoomAddresses = 8;
constexpr std::size_t kMaxRoomAddress = 64; // bytes, "[v6%scope]:port" at most
constexpr std::size_t kMaxRoomIce = 3000;   // bytes of a side's ICE description
constexpr std::size_t kMaxRoomWord = 4096;  // a larger one is none

struct RoomWord {
    enum Kind : std::uint8_t {
        Offer = 1,  // the host: here is where I wait
        Answer = 2, // a joiner: I am coming (and where I am)
        Taken = 3,  // the host: the room's match is on; anyone else is turned away
        Ask = 4,    // a joiner who heard no word it can open: say your word again
    } kind = Offer;
    std::uint64_t room = 0; // the host's number for this opening of the room
    std::vector<std::string> addresses;
    // The side's ICE description (its candidates and credentials, as lines of text), or
    // empty.
    std::string ice{};
    bool operator==(const RoomWord&) const = default;
};

std::string EncodeRoomWord(const RoomWord& w);
// Nothing when the bytes are not a well-formed word of this protocol.
std::optional<RoomWord> DecodeRoomWord(std::string_view bytes);

} // namespace q2::net
