// One link for the session made of several: a socket, whose senders read as their own
// addresses, and links carried beside it under a name (a path through the routers, the
// rendezvous, a page's data channel). What comes over a carried link reads as from its name,
// and its own text for the sender after a slash when it has one ("rendezvous/00ab…"); what is
// sent to such an address goes over that link. Which link a packet came by is all the session
// needs to know of them.
#pragma once

#include "net/Link.h"

#include <string>
#include <vector>

namespace q2::net {

class Links final : public Link {
  public:
    explicit Links(Link& base) : base_(base) {}

    // Carries `link` under `name` (neither a slash nor a colon in it), in place of any link
    // carried by that name.
    void carry(const std::string& name, Link& link);
    // Carries it no longer (a link that goes away): nothing is sent to it or read from it.
    void drop(const Link& link);

    // The address of `sender` on the link carried by `name`.
    static Address On(const std::string& name, const Address& sender = {});
    // Whether `a` is the base's (a host and port: a colon and no slash) rather than a name's.
    static bool OnBase(const Address& a);
    // The link that carries `to`: a carried one, or the base for any other address.
    Link& carrier(const Address& to);

    void send(const Address& to, std::string_view bytes) override;
    // Each link in turn, starting after the one that gave the last packet: a flood over one
    // does not hold back the others.
    std::optional<Datagram> receive() override;

  private:
    struct Carried {
        std::string name;
        Link* link;
    };
    // The carried link `to` names, and the sender's own text on it; null for the base's.
    const Carried* find(const Address& to, Address& sender) const;
    Link& base_;
    std::vector<Carried> carried_;
    std::size_t next_ = 0; // 0: the base; i + 1: carried_[i]
};

} // namespace q2::net
