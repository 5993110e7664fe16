#include "adapters/net/UdpLink.h"

#include "net/Address.h"
#include "net/Wire.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace qtv {

UdpLink::UdpLink(QObject* parent) : QObject(parent) {
    connect(&socket_, &QUdpSocket::readyRead, this, &UdpLink::arrived);
}

namespace {

q2::net::Failure SocketFailure(QAbstractSocket::SocketError e, const QString& words) {
    using q2::net::Fault;
    switch (e) {
    case QAbstractSocket::AddressInUseError:
        return {Fault::AddressInUse};
    case QAbstractSocket::SocketAccessError:
        return {Fault::PermissionDenied};
    case QAbstractSocket::SocketAddressNotAvailableError:
        return {Fault::AddressNotAvailable};
    case QAbstractSocket::SocketResourceError:
        return {Fault::OutOfResources};
    case QAbstractSocket::UnsupportedSocketOperationError:
        return {Fault::Unsupported};
    default:
        return {Fault::SocketError, static_cast<int>(e), 0, words.toStdString()};
    }
}

} // namespace

bool UdpLink::open(quint16 port, q2::net::Failure& why) {
    // Any: both IPv4 and IPv6 where the system has both.
    if (socket_.bind(QHostAddress::Any, port)) // no address reuse: one game a port
        return true;
    why = SocketFailure(socket_.error(), socket_.errorString());
    return false;
}

q2::net::Address UdpLink::addressOf(const QHostAddress& host, quint16 port) {
    QHostAddress h = host;
    bool v4 = false;
    quint32 ip4 = h.toIPv4Address(&v4);
    if (v4)
        h = QHostAddress(ip4);
    return q2::net::HostPortText(h.toString().toStdString(), port);
}

void UdpLink::send(const q2::net::Address& to, std::string_view bytes) {
    // The address back from its own text (only ever one this link wrote), with the one parser
    // of host and port; a port is always written.
    q2::net::HostPort hp;
    std::string why;
    if (!q2::net::ParseHostPort(to, 0, hp, why) || hp.port == 0)
        return;
    const QHostAddress address(QString::fromStdString(hp.host));
    if (address.isNull())
        return;
    socket_.writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()), address, hp.port);
}

std::optional<q2::net::Datagram> UdpLink::receive() {
    // One byte over the largest packet: an oversized datagram reads as oversized.
    QNetworkDatagram d = NextDatagram(socket_, q2::net::kMaxPacket + 1);
    if (!d.isValid())
        return std::nullopt;
    q2::net::Datagram out;
    out.from = addressOf(d.senderAddress(), static_cast<quint16>(d.senderPort()));
    out.bytes = d.data().toStdString();
    return out;
}

QNetworkDatagram NextDatagram(QUdpSocket& s, qint64 maxSize) {
    // Bounded: a socket that keeps saying "pending" but yields nothing cannot hold us.
    for (int tries = 0; tries < 64; ++tries) {
        const bool pending = s.hasPendingDatagrams();
        QNetworkDatagram d = s.receiveDatagram(maxSize);
        if (d.isValid() || !pending)
            return d;
    }
    return {};
}

QStringList ReachableAddresses() {
    QStringList v4, v6;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.isLinkLocal() || a.isMulticast())
            continue;
        (a.protocol() == QAbstractSocket::IPv4Protocol ? v4 : v6) << a.toString();
    }
    return v4 + v6;
}

} // namespace qtv
