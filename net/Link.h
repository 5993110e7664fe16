// Where the session's datagrams go: a real UDP socket in the program, a simulated network in
// the tests. An address is the link's own text for a sender ("127.0.0.1:47521",
// "[::1]:47521"); the session only compares addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace q2::net {

using Address = std::string;

struct Datagram {
    Address from;
    std::string bytes;
};

class Link {
  public:
    virtual ~Link() = default;
    virtual void send(const Address& to, std::string_view bytes) = 0;
    // The next datagram that has arrived, without waiting.
    virtual std::optional<Datagram> receive() = 0;
};

} // namespace q2::net
