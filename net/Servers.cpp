#include "net/Servers.h"

#include "net/Address.h"

#include <cstdint>

namespace q2::net {

namespace {

// A name or an address and a port, as a player types them anywhere.
bool AddressAndPort(std::string_view text, std::string& host, int& port) {
    HostPort hp;
    std::string why;
    if (!ParseHostPort(std::string(text), static_cast<std::uint16_t>(port), hp, why))
        return false;
    host = hp.host;
    port = hp.port;
    return true;
}

} // namespace

std::optional<LobbyUrl> ParseLobbyUrl(std::string_view text) {
    LobbyUrl u;
    if (text.rfind("mqtt://", 0) == 0) {
        text.remove_prefix(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        text.remove_prefix(8);
        u.tls = true;
        u.port = 8883;
    } else {
        return std::nullopt;
    }
    if (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    // The host and port as a player types them anywhere else.
    HostPort hp;
    std::string why;
    if (!ParseHostPort(std::string(text), static_cast<std::uint16_t>(u.port), hp, why))
        return std::nullopt;
    u.host = hp.host;
    u.port = hp.port;
    return u;
}

std::string LobbyText(const LobbyUrl& u) {
    std::string s = u.tls ? "mqtts://" : "mqtt://";
    s += HostText(u.host);
    if (u.port != (u.tls ? 8883 : 1883))
        s += ":" + std::to_string(u.port);
    return s;
}

std::optional<IceServers> ParseStun(std::string_view text) {
    IceServers s;
    if (text.rfind("stun:", 0) == 0)
        text.remove_prefix(5);
    if (!AddressAndPort(text, s.stunHost, s.stunPort))
        return std::nullopt;
    return s;
}

std::optional<IceServers> ParseTurn(std::string_view text, std::string_view password) {
    constexpr std::string_view kScheme = "turn://";
    if (text.rfind(kScheme, 0) != 0)
        return std::nullopt;
    text.remove_prefix(kScheme.size());
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    std::string_view user = text.substr(0, at);
    std::string_view pass = password;
    if (const std::size_t colon = user.find(':'); colon != std::string_view::npos) {
        pass = user.substr(colon + 1);
        user = user.substr(0, colon);
    }
    // What a relay's user and password may hold here: printable, no spaces (they go into
    // STUN attributes, and a player types them).
    auto plain = [](std::string_view t) {
        if (t.empty() || t.size() > 128)
            return false;
        for (const char c : t)
            if (c <= ' ' || c > '~')
                return false;
        return true;
    };
    if (!plain(user) || !plain(pass))
        return std::nullopt;
    IceServers s;
    if (!AddressAndPort(text.substr(at + 1), s.turnHost, s.turnPort))
        return std::nullopt;
    s.turnUser = std::string(user);
    s.turnPassword = std::string(pass);
    return s;
}

std::string TurnText(const IceServers& servers) {
    if (!servers.relay())
        return {};
    return "turn://" + servers.turnUser + "@" + HostPortText(servers.turnHost, servers.turnPort);
}

std::string StunText(const IceServers& servers) {
    if (servers.stunHost.empty())
        return {};
    return HostPortText(servers.stunHost, servers.stunPort);
}

} // namespace q2::net
