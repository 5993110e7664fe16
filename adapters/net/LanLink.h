// Matches on this network over real sockets: a listed host's announcer, and a finder that
// keeps the list of hosts heard (net/Lan.h says what travels and why).
#pragma once

#include "net/Lan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace qtv {

// Says once a second, on every interface that can multicast, that a game is hosted here.
class LanAnnouncer : public QObject {
    Q_OBJECT
  public:
    LanAnnouncer(const QString& name, quint16 port, QObject* parent = nullptr);
    void setBusy(bool busy);

  private:
    void announce();
    q2::net::Announcement a_;
    QUdpSocket v4_, v6_;
    QTimer timer_;
};

// Listens for announcements on every interface that can multicast.
class LanFinder : public QObject {
    Q_OBJECT
  public:
    explicit LanFinder(QObject* parent = nullptr);
    // False when neither IPv4 nor IPv6 could listen (the reason in `why`).
    bool start(QString& why);
    const std::vector<q2::net::Listed>& entries() const { return list_.entries(); }
    // A datagram from `address` (what the sockets read comes here).
    void heard(const std::string& address, std::string_view bytes);

  signals:
    void changed();

  private:
    void read(QUdpSocket& s);
    q2::net::LanList list_;
    QUdpSocket v4_, v6_;
    QTimer expiry_;
    QElapsedTimer clock_;
};

// A host's name to announce: the machine's name.
QString MachineName();

} // namespace qtv
