// The servers a room and its path use, as a player types and sees them: the rendezvous's
// broker and the ICE servers (STUN, and a TURN relay). Plain text to plain values: both front
// ends and the command line read them alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace q2::net {

// Where the broker is: "mqtt://HOST[:PORT]" (1883 unless said) or "mqtts://HOST[:PORT]" (TLS,
// 8883, checked against the system's certificates).
struct LobbyUrl {
    std::string host;
    int port = 1883;
    bool tls = false;
    bool operator==(const LobbyUrl&) const = default;
};
std::optional<LobbyUrl> ParseLobbyUrl(std::string_view text);
// The rendezvous a player has without choosing one: a public, free broker, over TLS.
constexpr const char* kPublicLobby = "mqtts://broker.emqx.io:8883";
// The same as text again ("mqtts://broker.example.org:8884").
std::string LobbyText(const LobbyUrl& u);

// The servers a path may use, by name or address: a STUN server ("stun.example.org:3478",
// "192.0.2.1"), and a TURN relay that carries the match when no direct path works.
struct IceServers {
    std::string stunHost;
    int stunPort = 3478;
    std::string turnHost{};
    int turnPort = 3478;
    std::string turnUser{};
    std::string turnPassword{};
    bool relay() const { return !turnHost.empty(); }
    // This one's STUN server, or its relay, taken from another (the rest stays).
    void takeStun(const IceServers& from) {
        stunHost = from.stunHost;
        stunPort = from.stunPort;
    }
    void takeRelay(const IceServers& from) {
        turnHost = from.turnHost;
        turnPort = from.turnPort;
        turnUser = from.turnUser;
        turnPassword = from.turnPassword;
    }
    bool operator==(const IceServers&) const = default;
};
// Nothing when the text is none.
std::optional<IceServers> ParseStun(std::string_view text);
// The STUN server a player has without choosing one: public and free.
constexpr const char* kPublicStun = "stun.l.google.com:19302";
// A relay: "turn://USER:PASSWORD@ADDRESS[:PORT]", or "turn://USER@ADDRESS[:PORT]" with the
// password given apart (so that it need not stand where other users of the machine read a
// program's arguments). Only the relay's fields are set. Nothing when the text is none or
// there is no password.
std::optional<IceServers> ParseTurn(std::string_view text, std::string_view password = {});
// The relay as a player may see it: the password is never shown.
std::string TurnText(const IceServers& servers);
// The STUN server as ParseStun reads it; empty when none.
std::string StunText(const IceServers& servers);

} // namespace q2::net
