// What a host does besides waiting on its socket: announcing the match on this network (when
// listed), asking the home router to forward its port (when asked to) and opening a room on
// the rendezvous under a code (when one is set). All end with it.
#pragma once

#include "adapters/net/DataChannel.h"
#include "adapters/net/IcePath.h"
#include "adapters/net/LanLink.h"
#include "adapters/net/MatchLink.h"
#include "adapters/net/Rendezvous.h"
#include "adapters/net/RouterPort.h"
#include "app/NetNews.h"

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
        qtv::IceServers ice{};              // what a room's path may use (STUN, TURN)
        qtv::MatchLink* link = nullptr;     // the match's link, which carries that path too
    };
    // `say` tells the player what the router and the rendezvous answered.
    Hosting(quint16 port, const Asked& asked, std::function<void(const NetNews&)> say);
    ~Hosting() override;
    // A match is on (the announcement and the room say so) or not.
    void setBusy(bool busy);
    // The room's code while its room is open ("K3VQ-7HXM"), else empty.
    QString roomCode() const { return room_ && shown_ ? QString::fromStdString(code_) : QString(); }

  private:
    // The room on the rendezvous `lobby`, under a code of its own, its path using `ice`, carried
    // by `link` (the match's) beside its socket.
    void openOn(const qtv::LobbyUrl& lobby, const qtv::IceServers& ice, qtv::MatchLink* link);
    void askRouter(); // the home router, to forward the port
    void offer();
    void openRoom();             // once this side's path is gathered (or has waited long enough)
    void makePath();             // this side's path for the next joiner, gathered
    void makeChannel();          // ... and a data channel's offer, for a page that joins
    void pathGathered();         // one of the two is: the room opens once both are
    void renewPath();            // after an attempt that failed or went quiet: a fresh one
    void tell(const NetNews& n); // said, or held while a match is on
    qtv::IceServers servers_;    // what a room's path may use
    quint16 port_;
    std::unique_ptr<qtv::LanAnnouncer> announcer_;
    std::unique_ptr<qtv::RouterPort> router_;
    std::unique_ptr<qtv::IcePath> ice_; // declared first: the room goes before it
    std::unique_ptr<qtv::DataChannel> channel_;
    bool channelFailed_ = false;
    bool channelAnswered_ = false; // the joiner is a page: the channel, not the path, is checked
    std::unique_ptr<qtv::Rendezvous> room_;
    qtv::MatchLink* link_ = nullptr;
    bool answered_ = false; // a joiner's path is being checked (one at a time)
    bool opened_ = false;   // the room is asked to open
    bool shown_ = false;    // ... and its word is on the rendezvous: its code is shown
    // This side's path could not be gathered: why.
    std::optional<q2::net::Failure> gatherFailed_;
    // How long the room waits for this side's path to be gathered (a STUN server's answer).
    static constexpr int kGatherMs = 3000;
    std::string code_;
    q2::net::RoomWord word_; // what the room says: where this host is reached
    QString outside_;        // the router's address for it, once it forwards
    bool busy_ = false;
    std::function<void(const NetNews&)> say_;
    std::optional<NetNews> held_; // the router's last word while a match was on
};

} // namespace app
