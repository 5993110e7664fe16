// A room on an MQTT broker that both players reach (Debian's mosquitto, or any other): the host
// opens it under a short code, a joiner who has the code finds it. The broker is trusted with
// nothing: both sides meet on a topic and seal every word with a key that only the code gives
// (a slow password hash, so that trying codes against a topic is slow too), so the broker, or
// anyone reading everything on it, learns neither the code nor where the players are, and
// cannot forge a word. The client runs on a thread of libmosquitto's own; what it hears comes
// back on the game's thread. Every step has a deadline.
#pragma once

#include "net/Servers.h"

#include "adapters/net/RoomKey.h"
#include "net/Failure.h"
#include "net/Link.h"
#include "net/Room.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtv {

// The servers' texts are the core's; the desktop's adapters use them by these names.
using q2::net::kPublicLobby;
using q2::net::LobbyText;
using q2::net::LobbyUrl;
using q2::net::ParseLobbyUrl;

// When no path between the two answers, the rendezvous carries the match's packets itself, as
// a link: a joiner's host reads as the address "" there, a host's joiner as its number in
// sixteen hexadecimal digits.
class Rendezvous : public QObject, public q2::net::Link {
    Q_OBJECT
  public:
    enum class Failure {
        Unreachable,  // the broker cannot be reached (or refused us)
        NoRoom,       // no room under that code (a wrong one, or one whose host is gone)
        Busy,         // the room's match is on
        OtherVersion, // the room's host runs another version of the game
    };
    // How long a joiner looks for the room, and anyone for the broker.
    static constexpr int kDeadlineMs = 5000;
    // How long a joiner waits for the room's word once subscribed (the broker keeps it, and
    // sends it at once), and then, having asked the room for it, for the host's answer (which
    // may wait out kRestoreMs).
    static constexpr int kRetainedMs = 1000;
    static constexpr int kAskMs = 1500;
    // A host whose broker connection is lost tries again, one second later, then two, ... at
    // most three apart, for this long before it gives the room up.
    static constexpr int kReconnectMs = 60000;
    // A host says its word again at most this often (when asked, or when another's replaced it),
    // so that asks replayed by anyone on the broker cost the room one word a second.
    static constexpr int kRestoreMs = 1000;
    static_assert(kAskMs > kRestoreMs);
    // How long a joiner waits for its host to say it heard the joiner's answer: a room whose
    // word is there but whose host is not (an old word put back by anyone) is no room.
    static constexpr int kHeardMs = 3000;
    // How many joiners' answers a host remembers having said it heard (an answer replayed by
    // anyone on the broker is not answered again).
    static constexpr std::size_t kHeardKept = 16;

    explicit Rendezvous(LobbyUrl url, QObject* parent = nullptr);
    ~Rendezvous() override; // a host's room is cleared from the broker
    Rendezvous(const Rendezvous&) = delete;
    Rendezvous& operator=(const Rendezvous&) = delete;

    // The host: opens `code`'s room saying `offer` (said again, the room's word changes).
    void open(const std::string& code, const q2::net::RoomWord& offer);
    // The host: the room's match is on; others looking for it are told so.
    void take();
    // A joiner: looks for `code`'s room (offered() with the host's word, or failed()).
    void join(const std::string& code);
    // A joiner whose room was found: tells its host it is coming (and how it is reached); its
    // host says it heard (answerHeard()) or the room is none (failed()).
    void answer(const q2::net::RoomWord& word);
    bool hosting() const { return hosting_; }
    // The match's packets through the broker itself, sealed as the words are: a joiner's to its
    // host, a host's to a joiner. At most once (a lost one is the session's to repeat).
    void send(const q2::net::Address& to, std::string_view bytes) override;
    std::optional<q2::net::Datagram> receive() override;
    // How many packets the broker may have brought that the session has not read yet.
    static constexpr std::size_t kRelayedKept = 256;

  signals:
    void answered(const q2::net::RoomWord& joiner); // the host: a joiner is coming
    void offered(const q2::net::RoomWord& host);    // a joiner: the host's word
    // `detail`: why the broker cannot be reached (Unreachable).
    void failed(qtv::Rendezvous::Failure why, const q2::net::Failure& detail);
    void opened(); // the host: the room's word is on the broker, to be found
    // The host: the broker is gone; the room reopens when it is back.
    void lost(const q2::net::Failure& why);
    void reopened();    // the host: ... and it is back, the room's word said again
    void answerHeard(); // a joiner: its host heard its answer (the room is live)
    void arrived();     // a packet the broker carried, to receive()

  private:
    struct Client;
    std::deque<q2::net::Datagram> relayed_;
    void start();
    void keyed(std::optional<RoomKey> k);
    void connected(int rc);
    void dropped(const q2::net::Failure& why);
    void subscribed();
    void heard(const std::string& topic, const std::string& payload);
    void heardAlone(const std::string& plain); // opened already (see BrokerClient)
    void fail(Failure why, const q2::net::Failure& detail = {});
    void publishOffer();
    void ask();
    void restoreSoon();
    void publish(const std::string& topic, const std::string& plain, int qos, bool retain);
    void sayHeard(std::uint64_t joiner);
    LobbyUrl url_;
    bool hosting_ = false;
    bool taken_ = false;
    bool connected_ = false;
    bool reconnecting_ = false; // the host: the broker was lost, and is tried again
    bool announced_ = false;    // the host: opened() was said
    bool done_ = false;         // a joiner's look ended (found, or failed)
    bool asked_ = false;        // a joiner asked the room for its word
    std::string code_;
    std::uint64_t room_ = 0;             // a joiner: the room's number, from its host's word
    std::uint64_t joiner_;               // a joiner: its number for this attempt
    bool answered_ = false;              // a joiner: its answer is said ...
    bool hostHeard_ = false;             // ... and its host said it heard it
    QTimer heardWait_;                   // a joiner: how long its host has to say so
    std::vector<std::uint64_t> heardOf_; // the host: the joiners it said it heard, newest last
    q2::net::RoomWord word_;             // what this side says
    std::optional<RoomKey> key_;
    std::shared_ptr<Client> client_;
    QTimer deadline_;
    QTimer reconnect_;        // the host: how long the broker is tried again
    QTimer restore_;          // the host: its word said again, not more often than kRestoreMs
    std::string lastSealed_;  // the host: its word as last said
    bool restoreDue_ = false; // the host: its word is to be said again when restore_ ends
};

} // namespace qtv
