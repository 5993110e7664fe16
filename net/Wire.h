// What two games say to each other over the network, and how it is written in a datagram.
// Every packet after the greeting carries the session's token; every field read from a peer
// is range-checked here, so the session only ever sees well-formed packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q2::net {

// 2: a greeting carries the build's fingerprint and the echoed cookie; the host proves a
// joiner's address with a cookie before it commits. 3: a greeting carries the joiner's wishes
// (input delay, rollback) and the start says whether the match rolls back. 4: a frame packet
// carries how far ahead of the other side its sender thinks it runs.
constexpr std::uint8_t kProtocolVersion = 4;
constexpr std::uint8_t kMaxDelay = 12;
// A wish for the input delay that leaves it to the round trip.
constexpr std::uint8_t kAutoDelay = 255;
constexpr std::uint16_t kDefaultPort = 47521;
// A frame's length: both sides run one every 10 virtual ms.
constexpr std::int64_t kFrameMs = 10;
// Bounds a packet must keep; a datagram over the size is dropped unread.
constexpr std::size_t kMaxPacket = 1200;
constexpr std::size_t kMaxEventsPerPacket = 160;
constexpr std::size_t kMaxVersionText = 32;
constexpr std::int64_t kMaxFrame = std::int64_t(1) << 40;
constexpr std::int32_t kMaxPointer = 100000;
constexpr std::uint16_t kMaxRttMs = 60000;
// How far ahead of the other side a frame packet's sender may say it runs, either way (ms).
constexpr std::int32_t kMaxAdvantageMs = 30000;

enum class Side : std::uint8_t { White, Red };

// The keys a player has, the same for both sides: each side's machine maps them to its
// paddle's own keys by name. Count bounds what the wire accepts.
enum class PaddleKey : std::uint8_t { Left, Right, Push, Draw, Enter, Count };

// What one side did in a frame.
enum class ActionKind : std::uint8_t { KeyDown, KeyUp, PointerMove, PointerDown, Command, Count };
struct Action {
    ActionKind kind = ActionKind::KeyDown;
    // KeyDown/KeyUp: a PaddleKey. PointerMove: the control (0 the court, 1 the blind).
    // PointerDown: control | (button - 1) << 1. Command: the shared control's number.
    std::uint8_t arg = 0;
    std::int32_t x = 0; // PointerMove
    bool operator==(const Action&) const = default;
};
// How many shared controls a Command may name (the game's list is checked against it).
constexpr std::uint8_t kCommandCount = 24;

struct FrameAction {
    std::int64_t frame = 0;
    Action action;
    bool operator==(const FrameAction&) const = default;
};

enum class Refusal : std::uint8_t { Protocol = 1, GameVersion, Assets, Busy, Computes };
// CannotCorrect: a correction found no saved state to go back to.
enum class ByeReason : std::uint8_t { Left = 0, ApartAt = 1, CannotCorrect = 2 };

struct MatchOptions {
    std::uint32_t seed = 0;
    std::uint8_t winPoints = 3;   // 1..5
    std::uint8_t speedSwitch = 0; // the speed switch as the host left it (0 or 1)
    std::uint8_t delay = 2;       // input delay in frames, 0..12 (lockstep: 2..12)
    std::uint16_t rttMs = 0;      // the round trip the host measured
    std::uint8_t rollback = 1;    // 1: each side runs at once and corrects; 0: lockstep
    bool operator==(const MatchOptions&) const = default;
};

enum class PacketType : std::uint8_t {
    Hello = 1, // joiner -> host: who I am
    Welcome,   // host -> joiner: the session's token
    Refuse,    // host -> joiner: why not
    Ping,      // host -> joiner, answered by Pong
    Pong,
    Start, // host -> joiner: the match's options, answered by StartAck
    StartAck,
    Frame, // both ways: inputs, acknowledgement, the latest state hash
    Bye,
    Cookie, // host -> an unproven joiner: echo this in your greeting
};

struct Packet {
    PacketType type = PacketType::Hello;
    // Hello, Welcome
    std::uint8_t protocol = kProtocolVersion;
    std::string gameVersion;
    std::uint64_t assetHash = 0;
    std::uint32_t fingerprint = 0;       // Hello: how this build computes the game
    std::uint64_t nonce = 0;             // the joiner's, echoed by Welcome, Refuse and Cookie
    std::uint64_t cookie = 0;            // Hello (0: none yet), Cookie
    std::uint8_t delayWish = kAutoDelay; // Hello: the joiner's input delay, or kAutoDelay
    std::uint8_t rollbackWish = 1;       // Hello: 0 when the joiner wants lockstep
    std::uint64_t token = 0;             // every packet from Ping on
    Refusal refusal = Refusal::Protocol;
    std::uint8_t seq = 0; // Ping, Pong; Start and StartAck: the attempt
    MatchOptions options; // Start
    // Frame
    std::int64_t have = -1;  // the sender has the other side's inputs through this frame
    std::int64_t known = -1; // the sender's own inputs are fixed through this frame
    std::vector<FrameAction> events;
    bool hasHash = false;
    std::int64_t hashFrame = 0;
    std::uint32_t hash = 0;
    std::int32_t advantageMs = 0; // how far ahead of the other side the sender runs
    // Bye
    ByeReason reason = ByeReason::Left;
    std::int64_t byeFrame = 0;
    bool operator==(const Packet&) const = default;
};

std::string Encode(const Packet& p);
// Nothing when the bytes are not a well-formed packet.
std::optional<Packet> Decode(std::string_view bytes);

} // namespace q2::net
