// A match's link as the session sees it: its UDP socket, and the links a room finds carried
// beside it (the path through the routers, the rendezvous itself). Each is a link of its own;
// this one only says which carried a packet, and wakes the game when any has something.
#pragma once

#include "adapters/net/UdpLink.h"
#include "net/Links.h"

#include <QObject>

#include <string>

namespace qtv {

// The names the carried links go by: the session's peer on one reads as its name.
inline const std::string kPathLink = "ice";
inline const std::string kRendezvousLink = "rendezvous";
inline const std::string kChannelLink = "channel";

class MatchLink : public QObject, public q2::net::Link {
    Q_OBJECT
  public:
    explicit MatchLink(QObject* parent = nullptr) : QObject(parent) {
        connect(&socket_, &UdpLink::arrived, this, &MatchLink::arrived);
    }
    // The socket: see UdpLink::open.
    bool open(quint16 port, q2::net::Failure& why) { return socket_.open(port, why); }
    quint16 port() const { return socket_.port(); }

    // Carries `link` (a Qt object with an arrived() signal) under `name` until it goes.
    template <class L> void carry(const std::string& name, L* link) {
        links_.carry(name, *link);
        connect(link, &L::arrived, this, &MatchLink::arrived, Qt::UniqueConnection);
        // Only its address is used once it has gone: to forget it.
        const q2::net::Link* gone = link;
        connect(link, &QObject::destroyed, this, [this, gone] { links_.drop(*gone); });
    }
    // What carries packets to `peer`: a carried link, or the socket.
    const q2::net::Link& carrier(const q2::net::Address& peer) { return links_.carrier(peer); }

    void send(const q2::net::Address& to, std::string_view bytes) override {
        links_.send(to, bytes);
    }
    std::optional<q2::net::Datagram> receive() override { return links_.receive(); }

  signals:
    void arrived();

  private:
    UdpLink socket_;
    q2::net::Links links_{socket_};
};

} // namespace qtv
