/*
 * Joins several links into one by the text of the address: receive puts a carried link's name
 * before the sender, and send uses find to take it off again, so a reply goes back the way its
 * packet came. Links are held by pointer and not owned; one must be dropped before it is
 * destroyed.
 */
#include "net/Links.h"

#include <algorithm>

namespace q2::net {

void Links::carry(const std::string& name, Link& link) {
    for (Carried& c : carried_)
        if (c.name == name) {
            c.link = &link;
            return;
        }
    carried_.push_back({name, &link});
}

void Links::drop(const Link& link) {
    std::erase_if(carried_, [&](const Carried& c) { return c.link == &link; });
    // Erasing shifts the places next_ counts by, so the turn starts again at the base.
    next_ = 0;
}

bool Links::OnBase(const Address& a) {
    return a.find('/') == Address::npos && a.find(':') != Address::npos;
}

Address Links::On(const std::string& name, const Address& sender) {
    return sender.empty() ? name : name + '/' + sender;
}

const Links::Carried* Links::find(const Address& to, Address& sender) const {
    // "rendezvous/00ab" gives the name "rendezvous" and the sender "00ab"; without a slash the
    // whole text is the name and the sender is empty.
    const std::size_t slash = to.find('/');
    const std::string_view name = std::string_view(to).substr(0, slash);
    for (const Carried& c : carried_)
        if (c.name == name) {
            sender = slash == Address::npos ? Address() : to.substr(slash + 1);
            return &c;
        }
    return nullptr;
}

Link& Links::carrier(const Address& to) {
    Address sender;
    const Carried* c = find(to, sender);
    // Unlike send, this gives the base even for a name no longer carried.
    return c ? *c->link : base_;
}

void Links::send(const Address& to, std::string_view bytes) {
    Address sender;
    if (const Carried* c = find(to, sender))
        c->link->send(sender, bytes);
    else if (OnBase(to)) // otherwise a link's that is carried no longer: nowhere
        base_.send(to, bytes);
}

std::optional<Datagram> Links::receive() {
    const std::size_t count = carried_.size() + 1;
    for (std::size_t tried = 0; tried < count; ++tried) {
        const std::size_t i = (next_ + tried) % count;
        Link& link = i == 0 ? base_ : *carried_[i - 1].link;
        std::optional<Datagram> d = link.receive();
        if (!d)
            continue;
        if (i > 0)
            d->from = On(carried_[i - 1].name, d->from);
        // With two carried links, a packet from place 1 makes the next call try 2, 0, 1.
        next_ = (i + 1) % count;
        return d;
    }
    return std::nullopt;
}

} // namespace q2::net
