// A path to the other player through whatever routers lie between (ICE, RFC 8445, with
// libnice): each side gathers its addresses (its own, and the one a STUN server sees), the two
// exchange them through the room, both check every pair at once so that each router opens its
// own door, and the best pair that answers carries the match. The agent runs on the GLib main
// context that Qt's event loop turns on Linux. What arrives is untrusted, as any datagram is.
#pragma once

#include "adapters/net/NameLookup.h"
#include "net/Failure.h"
#include "net/Link.h"
#include "net/Servers.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

typedef struct _NiceAgent NiceAgent;
typedef struct _NiceCandidate NiceCandidate;

namespace qtv {

// The servers' texts are the core's; the desktop's adapters use them by these names.
using q2::net::IceServers;
using q2::net::kPublicStun;
using q2::net::ParseStun;
using q2::net::ParseTurn;
using q2::net::StunText;
using q2::net::TurnText;

// Once open, the path is a link to its one other side, whose address on it is "".
class IcePath : public QObject, public q2::net::Link {
    Q_OBJECT
  public:
    enum class Kind { Direct, ThroughNat, Relayed };
    // Why a relay gave this side no address, where it can be told: it answered (so it refused
    // the user or password), or it did not answer at all.
    enum class RelayFailure { Untold, Refused, Silent };
    // How long the checks may take before the path is given up.
    static constexpr int kCheckMs = 8000;

    // The controlling side chooses the pair (the joiner).
    IcePath(bool controlling, const IceServers& servers, QObject* parent = nullptr);
    ~IcePath() override;
    IcePath(const IcePath&) = delete;
    IcePath& operator=(const IcePath&) = delete;

    // Gathers this side's candidates; gathered() with its description once done.
    void gather();
    const std::string& local() const { return local_; }
    // The other side's description: the checks begin.
    bool setRemote(const std::string& description);
    bool ready() const { return ready_; }
    // A relay that gave no address is being asked whether it answers at all (relayRefused()
    // ends it).
    bool probing() const { return probe_ != nullptr; }
    // Once ready: the kind of path, and the other side's address on it ("203.0.113.12:40000").
    Kind kind() const { return kind_; }
    const QString& remote() const { return remote_; }
    void send(const q2::net::Address& to, std::string_view bytes) override;
    std::optional<q2::net::Datagram> receive() override;

  signals:
    void gathered();
    void opened(qtv::IcePath::Kind kind, const QString& pair);
    void failed(const q2::net::Failure& why);
    void arrived();
    // A relay was given and gave this side no address: the checks go on without it.
    void relayRefused(const QString& relay, qtv::IcePath::RelayFailure why);
    // A server's name was not found: the path is gathered without that server.
    void serverNotFound(const QString& name);
    // The STUN server did not answer: this side's address outside its router is unknown.
    void stunSilent(const QString& server);

  private:
    static void onReceived(NiceAgent*, unsigned stream, unsigned component, unsigned len, char* buf,
                           void* self);
    static void onGatheringDone(NiceAgent*, unsigned stream, void* self);
    static void onStateChanged(NiceAgent*, unsigned stream, unsigned component, unsigned state,
                               void* self);
    void fail(const q2::net::Failure& why);
    void makeAgent();
    void dropAgent();
    void startGathering();
    void gatherWithoutRelay();
    void probeRelay();
    static void onProbed(NiceAgent*, unsigned stream, void* self);
    static void onProbeCandidate(NiceAgent*, NiceCandidate* c, void* self);
    void probed(RelayFailure why);
    q2::net::Failure noPath() const;
    void looked(); // a server's name was looked up (found or not)
    int lookups_ = 0;
    NameLookup stunLookup_, turnLookup_;
    IceServers servers_;
    bool controlling_ = false;
    bool relayAsked_ = false; // a relay was given (it may have been left out since)
    bool stunSilent_ = false; // the STUN server gave this side no address
    NiceAgent* agent_ = nullptr;
    // A relay that gave no address, asked only whether it answers at all (a plain STUN ask).
    NiceAgent* probe_ = nullptr;
    unsigned probeStream_ = 0;
    std::string relayText_;
    unsigned stream_ = 0;
    bool ready_ = false;
    Kind kind_ = Kind::Direct;
    QString remote_;
    bool over_ = false;
    std::string local_;
    std::deque<std::string> in_;
    QTimer deadline_;
};

} // namespace qtv
