// What a player types to join: "host", "host:port", "192.0.2.7:port", "[2001:db8::7]:port"
// or a bare IPv6 address; the port is the default when none is given.
#pragma once

#include <cstdint>
#include <string>

namespace q2::net {

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// False, with the reason, when the text is no host and port.
bool ParseHostPort(const std::string& text, std::uint16_t defaultPort, HostPort& out,
                   std::string& why);
// The other way: "host:port", an IPv6 address in brackets ("[2001:db8::7]:port").
std::string HostPortText(const std::string& host, int port);
// A host as it stands before a port: an IPv6 address in brackets.
std::string HostText(const std::string& host);
// A port as typed: a whole number from 1 to 65535.
bool ParsePort(const std::string& text, std::uint16_t& port);

} // namespace q2::net
