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
constexpr std::size_t kMaxRoomSdp = 4000;   // bytes of a side's WebRTC session description
constexpr std::size_t kMaxRoomWord = 8192;  // a larger one is none
// Every word is padded with zeros to a multiple of this, so that its size (which anyone on the
// broker sees) does not tell a host with an outside address from one without, an offer from an
// answer, or an IPv6 home from a relayed one.
constexpr std::size_t kRoomWordPad = 1024;

struct RoomWord {
    enum Kind : std::uint8_t {
        Offer = 1,  // the host: here is where I wait
        Answer = 2, // a joiner: I am coming (and where I am)
        Taken = 3,  // the host: the room's match is on; anyone else is turned away
        Ask = 4,    // a joiner who heard no word it can open: say your word again
        Heard = 5,  // the host, to the joiner whose answer it heard: I am here
    } kind = Offer;
    std::uint64_t room = 0; // the host's number for this opening of the room
    std::vector<std::string> addresses;
    // The side's ICE description (its candidates and credentials, as lines of text), or
    // empty.
    std::string ice{};
    // A joiner's number for its attempt (Answer, Heard): the host's answer and the packets the
    // rendezvous carries for it name it, so two joiners are never taken for one.
    std::uint64_t joiner = 0;
    // The side's WebRTC session description (SDP, its candidates gathered: the host's offer, a
    // joiner's answer) for a path that is a data channel, as a page's is; or empty.
    std::string sdp{};
    bool operator==(const RoomWord&) const = default;
};

// This version of what is said in a room.
constexpr std::uint8_t kRoomVersion = 3;
std::string EncodeRoomWord(const RoomWord& w); // padded (kRoomWordPad)
// Nothing when the bytes are not a well-formed word of this protocol.
std::optional<RoomWord> DecodeRoomWord(std::string_view bytes);
// The version a room word says it is of, when it is one at all (the magic): a host or joiner
// of another version of the game is told as such, not as a room that is not there.
std::optional<std::uint8_t> RoomWordVersion(std::string_view bytes);

// A match's packet carried by the rendezvous itself, when no path between the two answers:
// for the opening `room` of a room, to or from its `joiner`. Sealed as the words are.
struct RelayedPacket {
    std::uint64_t room = 0;
    std::uint64_t joiner = 0;
    std::string bytes;
    bool operator==(const RelayedPacket&) const = default;
};
std::string EncodeRelayed(const RelayedPacket& p);
// Nothing unless well formed, with a packet of at most the largest a link carries.
std::optional<RelayedPacket> DecodeRelayed(std::string_view bytes);

} // namespace q2::net
