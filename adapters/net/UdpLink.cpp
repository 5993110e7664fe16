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
    return q2::net::HostPortText(h.toString().toStdString(), port);
}

void UdpLink::attach(IcePath* path) {
    if (ice_)
        ice_->disconnect(this);
    ice_ = path;
    if (path)
        connect(path, &IcePath::arrived, this, &UdpLink::arrived);
}

namespace {

// A host's joiner through the rendezvous: "rendezvous/" and its number in hexadecimal.
q2::net::Address RelayedFrom(std::uint64_t joiner) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string a = std::string(UdpLink::kRelayAddress) + '/';
    for (int shift = 60; shift >= 0; shift -= 4)
        a.push_back(kHex[(joiner >> shift) & 15]);
    return a;
}

} // namespace

bool UdpLink::ThroughRendezvous(const q2::net::Address& a) {
    const std::string_view prefix = kRelayAddress;
    return a.compare(0, prefix.size(), prefix) == 0 &&
           (a.size() == prefix.size() || a[prefix.size()] == '/');
}

void UdpLink::attach(Rendezvous* room) {
    if (room_)
        room_->disconnect(this);
    room_ = room;
    relayed_.clear();
    if (!room)
        return;
    connect(room, &Rendezvous::relayed, this, [this](quint64 joiner, const std::string& bytes) {
        if (!room_ || relayed_.size() >= kRelayedKept || bytes.size() > q2::net::kMaxPacket)
            return; // a flood the session has not caught up with costs only itself
        relayed_.push_back({room_->hosting() ? RelayedFrom(joiner) : kRelayAddress, bytes});
        emit arrived();
    });
}

void UdpLink::send(const q2::net::Address& to, std::string_view bytes) {
    if (to == kIceAddress) {
        if (ice_)
            ice_->send(bytes);
        return;
    }
    if (ThroughRendezvous(to)) {
        if (!room_)
            return;
        if (to.size() == std::string_view(kRelayAddress).size()) {
            room_->relay(0, bytes);
            return;
        }
        // A host's joiner, by the number this link wrote.
        const std::string hex = to.substr(std::string_view(kRelayAddress).size() + 1);
        if (hex.size() == 16 && hex.find_first_not_of("0123456789abcdef") == std::string::npos)
            room_->relay(std::stoull(hex, nullptr, 16), bytes);
        return;
    }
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
    if (!d.isValid()) {
        if (std::optional<std::string> b = ice_ ? ice_->receive() : std::nullopt)
            return q2::net::Datagram{kIceAddress, std::move(*b)};
        if (!relayed_.empty()) {
            q2::net::Datagram r = std::move(relayed_.front());
            relayed_.pop_front();
            return r;
        }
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
