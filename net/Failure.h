// Why something of the network did not work, in one shape whichever library said it: what
// happened, as the game can tell it in either language, a number where it has one (an error
// code, seconds, a port), and the library's own words where the game has none of its own. A
// reason may have several parts (the router was asked two ways): each is told, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace q2::net {

enum class Fault : std::uint8_t {
    Other, // only the library's words tell it
    // The home router (UPnP IGD, NAT-PMP)
    NoUpnpRouter,
    UpnpNotConnected,
    UpnpNoOutsideAddress,
    UpnpRefused,    // words: the library's
    UpnpPortsTaken, // number .. through: the router's ports tried
    NatPmpNoGateway,
    NatPmpNoPublicAddress,
    NoNatPmpRouter,
    NatPmpRefused, // number: the router's result code
    // A connection (the rendezvous's broker)
    ConnectionRefused,
    ConnectionLost,
    TimedOut,
    NoRoute,
    ConnectFailed, // number: the system's error number
    CannotConnect,
    NoAnswerWithin, // number: seconds
    NoRoomKey,      // the room's key could not be derived from its code
    // A path through the routers (ICE)
    NoDirectPath, // both routers symmetric: only a relay joins them
    NoPathEvenRelayed,
    StunSilent,
    CannotGather,
    RemoteUnreadable,
    PathStopped,
    // This machine's socket
    AddressInUse,
    PermissionDenied,
    AddressNotAvailable,
    OutOfResources,
    Unsupported,
    SocketError, // number: the toolkit's code
};

struct Failure {
    Fault fault = Fault::Other;
    int number = 0;
    int through = 0;
    std::string words{};
    bool operator==(const Failure&) const = default;
};

using Why = std::vector<Failure>;

} // namespace q2::net
