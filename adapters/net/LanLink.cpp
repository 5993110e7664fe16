#include "adapters/net/LanLink.h"

#include "adapters/net/Entropy.h"
#include "adapters/net/UdpLink.h"

#include "replay/Format.h"

#include <QHostInfo>

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QVariant>

namespace qtv {

namespace {

// Interfaces that are up and can multicast (the loopback too: a finder on this machine).
QList<QNetworkInterface> MulticastInterfaces() {
    QList<QNetworkInterface> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if ((f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning) &&
            ((f & QNetworkInterface::CanMulticast) || (f & QNetworkInterface::IsLoopBack)))
            out << i;
    }
    return out;
}

// A datagram's sender as the list names it: IPv4 as IPv4, IPv6 with its interface's scope.
std::string SenderText(const QHostAddress& a) {
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return (v4 ? QHostAddress(ip4) : a).toString().toStdString();
}

// Reads at most this many datagrams an arrival: a flood waits in the socket, and the
// socket's own buffer bounds it.
constexpr int kMaxReads = 256;

} // namespace

QString MachineName() {
    return QHostInfo::localHostName();
}

LanAnnouncer::LanAnnouncer(const QString& name, quint16 port, QObject* parent) : QObject(parent) {
    a_.name = name.toStdString();
    a_.id = Entropy64();
    a_.port = port;
    a_.gameVersion = q2::replay::GameVersion();
    v4_.bind(QHostAddress::AnyIPv4, 0);
    v6_.bind(QHostAddress::AnyIPv6, 0);
    // The local link only: routers pass none of it on.
    v4_.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(1));
    v6_.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(1));
    v4_.setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
    v6_.setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
    connect(&timer_, &QTimer::timeout, this, &LanAnnouncer::announce);
    timer_.start(static_cast<int>(q2::net::kAnnounceEveryMs));
    announce();
}

void LanAnnouncer::setBusy(bool busy) {
    if (a_.busy == busy)
        return;
    a_.busy = busy;
    announce();
}

void LanAnnouncer::announce() {
    const QByteArray bytes = QByteArray::fromStdString(q2::net::EncodeAnnouncement(a_));
    const QHostAddress g4(QString::fromLatin1(q2::net::kLanGroup4));
    const QHostAddress g6(QString::fromLatin1(q2::net::kLanGroup6));
    for (const QNetworkInterface& i : MulticastInterfaces()) {
        bool has4 = false, has6 = false;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            (e.ip().protocol() == QAbstractSocket::IPv4Protocol ? has4 : has6) = true;
        if (has4 && v4_.state() == QAbstractSocket::BoundState) {
            v4_.setMulticastInterface(i);
            v4_.writeDatagram(bytes, g4, q2::net::kLanPort);
        }
        if (has6 && v6_.state() == QAbstractSocket::BoundState) {
            QHostAddress scoped = g6;
            scoped.setScopeId(i.name());
            v6_.setMulticastInterface(i);
            v6_.writeDatagram(bytes, scoped, q2::net::kLanPort);
        }
    }
}

LanFinder::LanFinder(QObject* parent) : QObject(parent) {
    clock_.start();
    connect(&v4_, &QUdpSocket::readyRead, this, [this] { read(v4_); });
    connect(&v6_, &QUdpSocket::readyRead, this, [this] { read(v6_); });
    connect(&expiry_, &QTimer::timeout, this, [this] {
        if (list_.expire(clock_.elapsed()))
            emit changed();
    });
}

bool LanFinder::start(QString& why) {
    // Shared: several finders and players on one machine all hear the announcements.
    const auto share = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    const QHostAddress g4(QString::fromLatin1(q2::net::kLanGroup4));
    const QHostAddress g6(QString::fromLatin1(q2::net::kLanGroup6));
    bool any = false;
    if (v4_.bind(QHostAddress::AnyIPv4, q2::net::kLanPort, share)) {
        for (const QNetworkInterface& i : MulticastInterfaces())
            any |= v4_.joinMulticastGroup(g4, i);
    } else {
        why = v4_.errorString();
    }
    if (v6_.bind(QHostAddress::AnyIPv6, q2::net::kLanPort, share)) {
        for (const QNetworkInterface& i : MulticastInterfaces())
            any |= v6_.joinMulticastGroup(g6, i);
    } else if (!any) {
        why = v6_.errorString();
    }
    // Both sockets bound, but no interface to hear on: say so, not an empty reason (--find
    // prints it, in English as its other lines).
    if (!any && why.isEmpty())
        why = QStringLiteral("no network that can receive multicast is up");
    expiry_.start(500);
    return any;
}

void LanFinder::heard(const std::string& address, std::string_view bytes) {
    if (list_.heard(address, bytes, clock_.elapsed()))
        emit changed();
}

void LanFinder::read(QUdpSocket& s) {
    bool changedNow = false;
    for (int n = 0; n < kMaxReads; ++n) {
        QNetworkDatagram d = NextDatagram(s, q2::net::kMaxAnnouncement + 1);
        if (!d.isValid())
            break;
        const QByteArray b = d.data();
        changedNow |= list_.heard(
            SenderText(d.senderAddress()),
            std::string_view(b.constData(), static_cast<std::size_t>(b.size())), clock_.elapsed());
    }
    if (s.hasPendingDatagrams())
        QTimer::singleShot(0, this, [this, &s] { read(s); });
    if (changedNow)
        emit changed();
}

} // namespace qtv
