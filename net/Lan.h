// Matches on this network: a host that is listed says so once a second on the local link
// (IPv4 multicast with TTL 1 and IPv6 link-local multicast, the game's own small datagram);
// a finder listens and keeps a short list. A host answers nothing, so no one can make it send
// more than it does anyway. What arrives is untrusted: sizes bounded, names made plain text,
// the list bounded and forgetting what went quiet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q2::net {

constexpr std::uint16_t kLanPort = 47522;
constexpr const char* kLanGroup4 = "239.255.47.52"; // organisation-local scope, TTL 1
constexpr const char* kLanGroup6 = "ff02::4752:2";  // link-local scope
constexpr std::int64_t kAnnounceEveryMs = 1000;
constexpr std::int64_t kForgetAfterMs = 3500; // three announcements missed
constexpr std::size_t kMaxListed = 64;
constexpr std::size_t kMaxPerAddress = 4; // hosts one address may list (a flood from one sender)
constexpr std::size_t kMaxLanName = 40;   // bytes of UTF-8
constexpr std::size_t kMaxAnnouncement = 128; // a larger datagram is no announcement

struct Announcement {
    std::uint64_t id = 0;    // a random number of the hosting program: one host, one entry
    std::string name;        // plain text, at most kMaxLanName bytes
    std::uint16_t port = 0;  // the game's UDP port
    bool busy = false;       // in a match
    std::string gameVersion; // at most 32 bytes
    bool operator==(const Announcement&) const = default;
};

std::string EncodeAnnouncement(const Announcement& a);
// Nothing when the bytes are not a well-formed announcement of this protocol.
std::optional<Announcement> DecodeAnnouncement(std::string_view bytes);

// A name as it may be shown: valid UTF-8 only (a bad byte becomes "?"), no control or
// formatting characters (a line break or a direction override becomes a space), cut to
// kMaxLanName bytes at a character's start, trimmed.
std::string PlainName(std::string_view text);

struct Listed {
    std::string address; // the sender's, as "192.0.2.7" or "fe80::1%eth0"
    Announcement a;
    std::int64_t lastMs = 0;  // when last heard (as of the list's last change, once shown)
    std::int64_t firstMs = 0; // when this address first said it
    // What a player types to join it: "192.0.2.7:47521", "[fe80::1%eth0]:47521".
    std::string joinText() const;
};

// An entry heard for this long is steady: while newcomers are being turned away from a full
// list, its silences are forgiven for longer (the burst may be what swallowed its word).
constexpr std::int64_t kSteadyMs = 3000;
constexpr std::int64_t kForgetSteadyMs = 10000;

class LanList {
  public:
    // A datagram from `address` at `nowMs`: true when the list shown changed. What one
    // address says never changes what another said: each address's word is an entry of its
    // own, and a host's number, name or port said from elsewhere is another entry beside it.
    // A host heard over IPv4 and IPv6 is shown once, by its IPv4 address.
    bool heard(const std::string& address, std::string_view bytes, std::int64_t nowMs);
    // Forgets hosts not heard for kForgetAfterMs: true when the list shown changed.
    bool expire(std::int64_t nowMs);
    // The hosts to show, in the order first heard.
    const std::vector<Listed>& entries() const { return shown_; }

  private:
    bool show();
    std::vector<Listed> heard_; // every address's word, in the order first heard
    std::vector<Listed> shown_;
    std::int64_t turnedAwayMs_ = -kForgetSteadyMs - 1; // a newcomer last found the list full
};

} // namespace q2::net
