// The small dialog the settings menu opens: host a network match on a port, or join one at
// an address.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace qtv {

struct NetChoice {
    bool host = true;
    quint16 port = 0;
    QString address;     // join: "host", "host:port", "[IPv6]:port"
    int inputDelay = -1; // frames 0..12; -1: from the round trip
    bool rollback = true;
    bool listed = true;     // host: announced on this network
    QString lobby{};        // the rendezvous of room codes ("mqtt://HOST[:PORT]"); empty: none
    QString stun{};         // a room's STUN server ("ADDRESS[:PORT]"); empty: none
    QString turn{};         // a room's relay ("turn://USER[:PASSWORD]@ADDRESS[:PORT]"); empty: none
    QString turnPassword{}; // the relay's password when the address holds none (never kept)
};

class LanFinder;

// Why the dialog's fields as typed cannot be taken (a rendezvous, STUN server or relay that does
// not read, a room's code with no rendezvous), in the player's language; empty when they can.
QString NetChoiceProblem(const NetChoice& typed);

// The player's choice, or nothing when cancelled. `last` is what is offered: the port for
// hosting, the address last joined (or a room's code), the input delay, the rollback and the
// rendezvous. With `lan`, the matches
// it hears on this network are listed live; choosing one joins it.
std::optional<NetChoice> AskNetworkMatch(QWidget* parent, const NetChoice& last,
                                         LanFinder* lan = nullptr);

} // namespace qtv
