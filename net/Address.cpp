/*
 * Turns what a player types into a host and a port, and a host and port back into text.
 * ParseHostPort cuts the text at its brackets or its single colon, checks the host's characters
 * and leaves the digits to ParsePort; HostPortText puts a port behind what HostText gives. Nothing
 * is looked up here: a host that passes has acceptable characters, no more.
 */
#include "net/Address.h"

#include <algorithm>
#include <cctype>

namespace q2::net {

std::string HostText(const std::string& host) {
    // Built by appending: GCC 12 at -O3 warns falsely on "[" + std::string.
    const bool v6 = host.find(':') != std::string::npos;
    std::string s;
    if (v6)
        s += '[';
    s += host;
    if (v6)
        s += ']';
    return s;
}

std::string HostPortText(const std::string& host, int port) {
    std::string s = HostText(host);
    s += ':';
    s += std::to_string(port);
    return s;
}

bool ParsePort(const std::string& text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    // Five digits at most keep stoul from throwing, so only the range is left to check: "00080"
    // gives 80, "65536" is refused, and port is untouched on false.
    unsigned long v = std::stoul(text);
    if (v < 1 || v > 65535)
        return false;
    port = static_cast<std::uint16_t>(v);
    return true;
}

bool ParseHostPort(const std::string& text, std::uint16_t defaultPort, HostPort& out,
                   std::string& why) {
    std::string host = text, port;
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos) {
            why = "an IPv6 address opened with [ needs its ]";
            return false;
        }
        // For "[::1]:80" close is 4: the host is the 3 characters from 1, "::1", and rest is
        // ":80".
        host = text.substr(1, close - 1);
        std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                why = "after ] comes :port";
                return false;
            }
            port = rest.substr(1);
            if (port.empty()) {
                why = "a port after :";
                return false;
            }
        }
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) {
            why = "a port after :";
            return false;
        }
    } // more than one colon without brackets: a bare IPv6 address
    if (host.empty()) {
        why = "no host given";
        return false;
    }
    // Names, IPv4 and IPv6 addresses (with a zone after %) use only these.
    auto allowed = [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '%' || c == '_';
    };
    if (host.size() > 253 || !std::all_of(host.begin(), host.end(), allowed) || host[0] == '-') {
        why = "not a host name or address";
        return false;
    }
    // Written before the port is checked, so after a refused port out holds this host with the
    // default port. An empty port skips ParsePort, which would refuse it.
    out.host = host;
    out.port = defaultPort;
    if (!port.empty() && !ParsePort(port, out.port)) {
        why = "the port is a whole number from 1 to 65535";
        return false;
    }
    return true;
}

} // namespace q2::net
