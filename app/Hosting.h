// What a host does besides waiting on its socket: announcing the match on this network (when
// listed), asking the home router to forward its port (when asked to) and opening a room on
// the rendezvous under a code (when one is set). All end with it.
#pragma once

#include "app/NetNews.h"
#include "platform/qt/LanLink.h"
#include "platform/qt/Rendezvous.h"
#include "platform/qt/RouterPort.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

class Hosting : public QObject {
    Q_OBJECT
  public:
    struct Asked {
        bool listed = true;
        QString name;                       // announced on this network (empty: the machine's)
        bool router = true;                 // ask the router to forward the port
        std::optional<qtv::LobbyUrl> lobby; // the rendezvous of a room code (none: no room)
    };
    // `say` tells the player what the router and the rendezvous answered.
    Hosting(quint16 port, const Asked& asked, std::function<void(const NetNews&)> say);
    // A match is on (the announcement and the room say so) or not.
    void setBusy(bool busy);
    // The room's code while its room is open ("K3VQ-7HXM"), else empty.
    QString roomCode() const { return room_ ? QString::fromStdString(code_) : QString(); }

  private:
    void offer();
    quint16 port_;
    std::unique_ptr<qtv::LanAnnouncer> announcer_;
    std::unique_ptr<qtv::RouterPort> router_;
    std::unique_ptr<qtv::Rendezvous> room_;
    std::string code_;
    q2::net::RoomWord word_; // what the room says: where this host is reached
    QString outside_;        // the router's address for it, once it forwards
    bool busy_ = false;
    std::function<void(const NetNews&)> say_;
    std::optional<NetNews> held_; // the router's last word while a match was on
};

} // namespace app
