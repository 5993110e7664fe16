/*
 * Writes and reads the datagram in which a host announces its match, and keeps the hosts a finder
 * has heard. LanList::heard decodes a datagram, then refreshes the entry it matches or adds one to
 * heard_ within the limits; expire takes out the quiet ones. When either changes what could be
 * seen, show rebuilds shown_ from heard_ and tells whether it differs. Times come from the caller
 * and must all be of one clock.
 */
#include "net/Lan.h"

#include "common/Text.h"
#include "net/Address.h"

#include <algorithm>
#include <cstring>

namespace q2::net {

namespace {

constexpr char kLanMagic[4] = {'Q', '2', 'L', 'A'};
constexpr std::uint8_t kLanVersion = 1;
constexpr std::size_t kMaxVersion = 32;

} // namespace

std::string PlainName(std::string_view text) {
    return PlainText(text, kMaxLanName);
}

// Magic at 0, version at 4, id at 5 to 12 and port at 13 and 14 (both low byte first), busy at 15,
// then two texts, each behind a length byte. Port 47521 (0xB9A1) goes out as A1 B9.
std::string EncodeAnnouncement(const Announcement& a) {
    std::string s(kLanMagic, 4);
    s.push_back(static_cast<char>(kLanVersion));
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>(a.id >> (8 * i)));
    s.push_back(static_cast<char>(a.port & 0xFF));
    s.push_back(static_cast<char>(a.port >> 8));
    s.push_back(a.busy ? 1 : 0);
    const std::string name = PlainName(a.name);
    s.push_back(static_cast<char>(name.size()));
    s += name;
    const std::string version = a.gameVersion.substr(0, kMaxVersion);
    s.push_back(static_cast<char>(version.size()));
    s += version;
    return s;
}

std::optional<Announcement> DecodeAnnouncement(std::string_view b) {
    // 18 is the 16 fixed bytes and the length bytes of two empty texts; with the size checked
    // first, the fixed offsets read below lie inside the datagram.
    if (b.size() < 18 || b.size() > kMaxAnnouncement || std::memcmp(b.data(), kLanMagic, 4) != 0 ||
        static_cast<unsigned char>(b[4]) != kLanVersion)
        return std::nullopt;
    Announcement a;
    for (int i = 0; i < 8; ++i)
        a.id |= std::uint64_t(static_cast<unsigned char>(b[5 + i])) << (8 * i);
    a.port = static_cast<std::uint16_t>(static_cast<unsigned char>(b[13]) |
                                        static_cast<unsigned char>(b[14]) << 8);
    const auto busy = static_cast<unsigned char>(b[15]);
    if (a.port == 0 || busy > 1)
        return std::nullopt;
    a.busy = busy == 1;
    std::size_t at = 16;
    auto text = [&](std::size_t max, std::string& to) {
        if (at >= b.size())
            return false;
        const std::size_t n = static_cast<unsigned char>(b[at++]);
        if (n > max || at + n > b.size())
            return false;
        to = std::string(b.substr(at, n));
        at += n;
        return true;
    };
    // Both texts must keep to their limits and the second must end where the datagram does:
    // leftover bytes refuse it.
    if (!text(kMaxLanName, a.name) || !text(kMaxVersion, a.gameVersion) || at != b.size())
        return std::nullopt;
    // Whatever the sender wrote, it is shown as plain text.
    a.name = PlainName(a.name);
    a.gameVersion = PlainName(a.gameVersion);
    return a;
}

std::string Listed::joinText() const {
    return HostPortText(address, a.port);
}

namespace {

bool IsV6(const std::string& address) {
    return address.find(':') != std::string::npos;
}

// The same word: what one host says of itself, whatever it says of being busy.
bool SameHost(const Announcement& x, const Announcement& y) {
    return x.id == y.id && x.port == y.port && x.name == y.name && x.gameVersion == y.gameVersion;
}

} // namespace

bool LanList::heard(const std::string& address, std::string_view bytes, std::int64_t nowMs) {
    std::optional<Announcement> a = DecodeAnnouncement(bytes);
    if (!a || address.size() > 64)
        return false;
    for (Listed& e : heard_)
        if (e.address == address && SameHost(e.a, *a)) {
            // Known hosts are refreshed before the limits are looked at, so a full list still
            // hears them.
            e.lastMs = nowMs;
            if (e.a.busy == a->busy)
                return false; // the usual word: nothing shown changes
            e.a.busy = a->busy;
            return show();
        }
    expire(nowMs);
    // A flood of made-up hosts from one sender lists a few of them, and a full list takes no
    // more; hosts already listed keep their places.
    const auto fromThere = std::count_if(heard_.begin(), heard_.end(),
                                         [&](const Listed& e) { return e.address == address; });
    if (static_cast<std::size_t>(fromThere) >= kMaxPerAddress)
        return false;
    if (heard_.size() >= kMaxListed) {
        // Set by a full list, not by the limit per address; expire reads it to be more patient
        // with steady entries.
        turnedAwayMs_ = nowMs;
        return false;
    }
    heard_.push_back({address, *a, nowMs, nowMs});
    return show();
}

bool LanList::expire(std::int64_t nowMs) {
    // Say a newcomer was turned away at 20000 and an entry was heard from 10000 to 19000: it is
    // steady, so it stays through 29000. Uncontested, or heard for under 3000 ms, it would go
    // after 22500.
    const bool contested = nowMs - turnedAwayMs_ <= kForgetSteadyMs;
    const auto forgotten = std::erase_if(heard_, [&](const Listed& e) {
        const bool steady = e.lastMs - e.firstMs >= kSteadyMs;
        return nowMs - e.lastMs > (contested && steady ? kForgetSteadyMs : kForgetAfterMs);
    });
    return forgotten > 0 && show();
}

bool LanList::show() {
    std::vector<Listed> shown;
    for (const Listed& e : heard_) {
        // Over IPv6 only while the same host is not heard over IPv4.
        if (IsV6(e.address) && std::any_of(heard_.begin(), heard_.end(), [&](const Listed& o) {
                // SameHost leaves busy out, so the IPv6 entry stays hidden even while only one of
                // the two addresses has told of a change. It shows again once the IPv4 entry is
                // forgotten.
                return !IsV6(o.address) && SameHost(o.a, e.a);
            }))
            continue;
        shown.push_back(e);
    }
    // Times are not compared, and this must come before shown_ is replaced.
    const bool same = std::equal(
        shown.begin(), shown.end(), shown_.begin(), shown_.end(),
        [](const Listed& x, const Listed& y) { return x.address == y.address && x.a == y.a; });
    shown_ = std::move(shown);
    return !same;
}

} // namespace q2::net
