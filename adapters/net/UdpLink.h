// The session's link over a real UDP socket (Qt Network), bound on every address, IPv4 and
// IPv6. A sender's address reads "192.0.2.7:47521" or "[2001:db8::7]:47521" (an IPv4
// address reached over IPv6 reads as IPv4).
#pragma once

#include "net/Failure.h"
#include "net/Link.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QUdpSocket>

#include <string>

namespace qtv {

class UdpLink : public QObject, public q2::net::Link {
    Q_OBJECT
  public:
    explicit UdpLink(QObject* parent = nullptr);
    // Binds `port` (0: any free port) on every address; false with the reason otherwise.
    bool open(quint16 port, q2::net::Failure& why);
    quint16 port() const { return socket_.localPort(); }
    // The text the session names an address by.
    static q2::net::Address addressOf(const QHostAddress& host, quint16 port);

    void send(const q2::net::Address& to, std::string_view bytes) override;
    std::optional<q2::net::Datagram> receive() override;

  signals:
    void arrived();

  private:
    QUdpSocket socket_;
};

// This machine's addresses another player could reach, for the host to give out.
QStringList ReachableAddresses();

// The next datagram waiting on `s` (at most `maxSize` bytes of it), or an invalid one when
// none is. It always reads once: a wake-up for a datagram the kernel then drops (a bad
// checksum) finds nothing pending, and Qt watches the socket again only after a read.
QNetworkDatagram NextDatagram(QUdpSocket& s, qint64 maxSize);

} // namespace qtv
