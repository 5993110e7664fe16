#include "adapters/net/UdpLink.h"

#include "net/Wire.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace qtv {

UdpLink::UdpLink(QObject* parent) : QObject(parent) {
    connect(&socket_, &QUdpSocket::readyRead, this, &UdpLink::arrived);
}

namespace {

// The toolkit's own text is translated with the rest of it.
std::string EnglishSocketError(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::AddressInUseError:
        return "the address is already in use";
    case QAbstractSocket::SocketAccessError:
        return "permission denied";
    case QAbstractSocket::SocketAddressNotAvailableError:
        return "the address is not available on this machine";
    case QAbstractSocket::SocketResourceError:
        return "out of resources (too many open files?)";
    case QAbstractSocket::UnsupportedSocketOperationError:
        return "this system does not support the operation";
    default:
        return "socket error " + std::to_string(static_cast<int>(e));
    }
}

} // namespace

bool UdpLink::open(quint16 port, QString& why, std::string& english) {
    // Any: both IPv4 and IPv6 where the system has both.
    if (socket_.bind(QHostAddress::Any, port)) // no address reuse: one game a port
        return true;
    why = socket_.errorString();
    english = EnglishSocketError(socket_.error());
    return false;
}

q2::net::Address UdpLink::addressOf(const QHostAddress& host, quint16 port) {
    QHostAddress h = host;
    bool v4 = false;
    quint32 ip4 = h.toIPv4Address(&v4);
    if (v4)
        h = QHostAddress(ip4);
    // Built by appending: GCC 12 at -O3 warns falsely on "[" + std::string.
    const bool v6 = h.protocol() == QAbstractSocket::IPv6Protocol;
    std::string name;
    if (v6)
        name += '[';
    name += h.toString().toStdString();
    if (v6)
        name += ']';
    name += ':';
    name += std::to_string(port);
    return name;
}

void UdpLink::attach(IcePath* path) {
    if (ice_)
        ice_->disconnect(this);
    ice_ = path;
    if (path)
        connect(path, &IcePath::arrived, this, &UdpLink::arrived);
}

void UdpLink::send(const q2::net::Address& to, std::string_view bytes) {
    if (to == kIceAddress) {
        if (ice_)
            ice_->send(bytes);
        return;
    }
    // The address back from its own text (only ever one this link wrote).
    const QString text = QString::fromStdString(to);
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    QHostAddress address(host);
    if (!ok || port == 0 || port > 65535 || address.isNull())
        return;
    socket_.writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()), address,
                          static_cast<quint16>(port));
}

std::optional<q2::net::Datagram> UdpLink::receive() {
    // One byte over the largest packet: an oversized datagram reads as oversized.
    QNetworkDatagram d = NextDatagram(socket_, q2::net::kMaxPacket + 1);
    if (!d.isValid()) {
        if (std::optional<std::string> b = ice_ ? ice_->receive() : std::nullopt)
            return q2::net::Datagram{kIceAddress, std::move(*b)};
        return std::nullopt;
    }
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
