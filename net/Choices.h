// What a player chose for network matches, as one value: the command line and the kept settings
// make it, the network dialog shows and changes it, and every match reads it.
#pragma once

#include "net/Servers.h"
#include "net/Session.h"
#include "net/Wire.h"

#include <cstdint>
#include <optional>
#include <string>

namespace q2::net {

struct NetChoices {
    Wishes wishes{};               // what the next match is asked for: an input delay, lockstep
    bool listed = true;            // a hosted match is announced on this network ...
    std::string lanName{};         // ... by this name (empty: the machine's)
    bool useRouter = true;         // hosting asks the home router to forward the port
    std::optional<LobbyUrl> lobby; // the rendezvous of room codes (none: codes are not used)
    IceServers ice{};              // what a room's path may use: a STUN server, a TURN relay
    std::string turnKept{};        // the relay as kept: its address and user, never its password
    // What the dialog offers next: the port last hosted on, the address last joined (a room's
    // code serves one match, and is never offered again).
    std::uint16_t lastPort = kDefaultPort;
    std::string lastAddress{};
};

} // namespace q2::net
