// A joiner's way into a room by its code: the room is looked for on the rendezvous while this
// side's path is gathered; the host's word and the path together give the way in. It ends once,
// with a path that works, the rendezvous itself to carry the match (no path answers, and the
// host is there), an address to join at (a host with no path of its own), or the news of why
// not.
#pragma once

#include "adapters/net/DataChannel.h"
#include "adapters/net/IcePath.h"
#include "adapters/net/Rendezvous.h"
#include "app/NetNews.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace app {

class RoomJoin : public QObject {
    Q_OBJECT
  public:
    // `typed`: the code as the news says it.
    RoomJoin(const qtv::LobbyUrl& lobby, const qtv::IceServers& ice, QString typed);
    ~RoomJoin() override;
    void start(const std::string& code);
    // After pathReady(): the path, the match's now.
    std::unique_ptr<qtv::IcePath> takePath();
    // After throughRendezvous(): the room's rendezvous, which carries the match now.
    std::unique_ptr<qtv::Rendezvous> takeRoom();
    // After channelReady(): the data channel to a page's room, the match's now.
    std::unique_ptr<qtv::DataChannel> takeChannel();

  signals:
    void said(const app::NetNews& n); // on the way: the path's kind, a relay refused, …
    void pathReady();
    void channelReady();
    void throughRendezvous();
    void atAddress(const QString& address, quint16 port);
    void failed(const app::NetNews& why);

  private:
    void answer(); // the host's word and this side's path both at hand: answer, check
    void fail(const NetNews& why);
    void relayOrWait();   // no path: through the rendezvous, once the host is known to be there
    void pathOpened();    // the path works: said, and taken
    void answerChannel(); // a page's room: its data channel answered, opened
    qtv::LobbyUrl lobby_;
    QString typed_;
    bool over_ = false;
    std::unique_ptr<qtv::Rendezvous> room_;
    std::unique_ptr<qtv::IcePath> path_;
    std::unique_ptr<qtv::DataChannel> channel_;
    qtv::IceServers servers_;
    std::optional<q2::net::RoomWord> hostWord_;
    bool answered_ = false;         // this side's answer is said
    bool hostHeard_ = false;        // ... and the host heard it: the room is live
    std::optional<NetNews> opened_; // the path works, and waits for a relay's failure to be told
    // This side's path failed before the room was found: said once the room has answered (an
    // offline player hears first that the rendezvous cannot be reached).
    std::optional<q2::net::Failure> pathFailed_;
};

// Of the addresses a host's room gives, the one to join: one of this machine's own networks
// first (a router seldom answers its own outside address from inside), else the first.
std::optional<std::pair<QString, quint16>> ChooseAddress(const std::vector<std::string>& given);

} // namespace app
