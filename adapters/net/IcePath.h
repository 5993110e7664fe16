// A path to the other player through whatever routers lie between (ICE, RFC 8445, with
// libnice): each side gathers its addresses (its own, and the one a STUN server sees), the two
// exchange them through the room, both check every pair at once so that each router opens its
// own door, and the best pair that answers carries the match. The agent runs on the GLib main
// context that Qt's event loop turns on Linux. What arrives is untrusted, as any datagram is.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

typedef struct _NiceAgent NiceAgent;

namespace qtv {

// The servers a path may use, by name or address: a STUN server ("stun.example.org:3478",
// "192.0.2.1"), and a TURN relay that carries the match when no direct path works.
struct IceServers {
    std::string stunHost;
    int stunPort = 3478;
    std::string turnHost{};
    int turnPort = 3478;
    std::string turnUser{};
    std::string turnPassword{};
    bool relay() const { return !turnHost.empty(); }
    // This one's STUN server, or its relay, taken from another (the rest stays).
    void takeStun(const IceServers& from) {
        stunHost = from.stunHost;
        stunPort = from.stunPort;
    }
    void takeRelay(const IceServers& from) {
        turnHost = from.turnHost;
        turnPort = from.turnPort;
        turnUser = from.turnUser;
        turnPassword = from.turnPassword;
    }
    bool operator==(const IceServers&) const = default;
};
// Nothing when the text is none.
std::optional<IceServers> ParseStun(std::string_view text);
// The STUN server a player has without choosing one: public and free.
constexpr const char* kPublicStun = "stun.l.google.com:19302";
// A relay: "turn://USER:PASSWORD@ADDRESS[:PORT]", or "turn://USER@ADDRESS[:PORT]" with the
// password given apart (so that it need not stand where other users of the machine read a
// program's arguments). Only the relay's fields are set. Nothing when the text is none or
// there is no password.
std::optional<IceServers> ParseTurn(std::string_view text, std::string_view password = {});
// The relay as a player may see it: the password is never shown.
std::string TurnText(const IceServers& servers);
// The STUN server as ParseStun reads it; empty when none.
std::string StunText(const IceServers& servers);

class IcePath : public QObject {
    Q_OBJECT
  public:
    enum class Kind { Direct, ThroughNat, Relayed };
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
    // Once ready: the kind of path, and the other side's address on it ("203.0.113.12:40000").
    Kind kind() const { return kind_; }
    const QString& remote() const { return remote_; }
    void send(std::string_view bytes);
    std::optional<std::string> receive();

  signals:
    void gathered();
    void opened(qtv::IcePath::Kind kind, const QString& pair);
    void failed(const QString& why);
    void arrived();
    // A relay was given and gave this side no address: the checks go on without it.
    void relayRefused(const QString& relay);
    // A server's name was not found: the path is gathered without that server.
    void serverNotFound(const QString& name);

  private:
    static void onReceived(NiceAgent*, unsigned stream, unsigned component, unsigned len, char* buf,
                           void* self);
    static void onGatheringDone(NiceAgent*, unsigned stream, void* self);
    static void onStateChanged(NiceAgent*, unsigned stream, unsigned component, unsigned state,
                               void* self);
    void fail(const QString& why);
    void startGathering();
    QString noPath() const;
    int lookups_ = 0;
    IceServers servers_;
    NiceAgent* agent_ = nullptr;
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
