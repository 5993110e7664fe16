// What a match says: one news at a time, derived from the session's state, and its two
// texts. The screen shows the game's Japanese text through the translation; the output line
// is English whatever the window's language, for scripts and logs.
#pragma once

#include "adapters/net/IcePath.h"
#include "adapters/net/Rendezvous.h"
#include "net/Failure.h"
#include "net/FrameEffects.h"
#include "net/Runner.h"
#include "net/Session.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace app {

struct NetNews {
    // Each kind names the fields it reads; the others stay as they are made.
    enum Kind {
        None,
        Waiting,        // port; address: the addresses to give out
        WaitingAgain,   // the joiner went quiet before the start; as Waiting
        CannotWait,     // port, why
        CannotOpen,     // a joiner's socket: why
        NotAnAddress,   // typed
        Connecting,     // typed: the host
        LookingForRoom, // code
        CannotFind,     // typed: the name
        Playing,        // side (this player's), delay, lockstep, address: the other's; path
                        // and roundTripMs over a room's path
        PlayingOn,      // side, delay: after a wait or a pause
        Late,           // side: the one waited for
        PausedBy,       // side
        Away,           // this player looked away; the match goes on; side: the other
        Left,
        Lost,
        Stalled,       // the other side's game stopped going on
        Unanswered,    // the other side never acknowledged our inputs
        Uncorrectable, // a correction found no saved state: the match ended
        Apart,         // frame; recording: the match's, if any
        StoodStill,    // this machine stood still: seconds
        NoAnswer,      // typed: the host
        OtherVersion,
        Busy,
        OtherBuild,
        GaveUp,
        RouterOpened,  // port (this machine's); address: to hand out; nearby: this machine's
                       // own on its network
        RouterAgain,   // the router had lost the forwarding and forwards again: as RouterOpened
        RouterRefused, // why
        RouterLost,    // the forwarding went and the router does not make it again: why
        RouterBehindNat,
        RoomOpened,        // code: to give the other player (shown above)
        LobbyUnreachable,  // the rendezvous cannot be reached: server, why; a waiting host's
                           // port (0: a joiner) and nearby: its addresses
        LobbyLost,         // a waiting host's rendezvous went; it is tried again: server, why
        RoomReopened,      // ... and is back, the room open again: code
        NoSuchRoom,        // code
        NoLobby,           // a code was typed, and no rendezvous is set
        PathOpened,        // path, address: the pair
        NoPath,            // the room's other side answered, and no path works: why
        ThroughRendezvous, // no path works, and the rendezvous carries the match: why
        NoRelay,           // the TURN relay gave no address: address (the relay's), relay
        NoStun,            // the STUN server did not answer: address (the server's)
    };
    // How the match's packets go: the plain link (to an address), or over a room's path.
    enum class Path { Plain, Direct, ThroughNat, Relayed, Rendezvous, Channel };
    // Why a relay gave no address, where it was told: it refused the user or password, or it
    // does not answer at all.
    enum class Relay { Untold, Refused, Silent };

    Kind kind = None;
    q2::net::Side side = q2::net::Side::White;
    int port = 0;
    int delay = 0;         // frames
    bool lockstep = false; // the match waits for both players' keys (no rollback)
    Path path = Path::Plain;
    int roundTripMs = 0; // measured before the start
    QString address{};
    QString nearby{};
    QString typed{}; // as the player typed it
    QString code{};  // a room's
    q2::net::Why why{};
    Relay relay = Relay::Untold;
    std::int64_t frame = 0;
    int seconds = 0;
    QString recording{};
    QString server{}; // the rendezvous, as the player gave it
    // On any news of a waiting host: its room's code (the view shows it on its own), and what
    // ended its last match, as the screen said it.
    QString room{};
    QString before{};
    bool operator==(const NetNews&) const = default;
};
// The news as the screen says it (the player's language) and as the output line does (English):
// both from one table, a row for each kind.
QString ScreenText(const NetNews& n);
std::string OutputLine(const NetNews& n);
// Whether the table has a row for `k` (every kind but None has one).
bool Told(NetNews::Kind k);

// A room's path as the news names it.
NetNews::Path PathOf(qtv::IcePath::Kind k);
// Why a relay gave no address, as the news tells it.
NetNews::Relay RelayOf(qtv::IcePath::RelayFailure f);

// What a room's path says on its way, told as news through `tell` while `context` lives: a
// relay that gave no address, a STUN server that did not answer, a server's name not found.
void TellPathNews(qtv::IcePath& path, QObject* context,
                  const std::function<void(const NetNews&)>& tell);

// How a match that has begun is told: its side, delay and way of playing, and the other side's
// address; over a room's path, that path's other end `pathRemote` and the round trip measured
// before the start.
NetNews NewsOfStart(const q2::net::Session& s, NetNews::Path path = NetNews::Path::Plain,
                    const QString& pathRemote = {});

// The same, told by what carries the match: a room's path (its kind, the other end), a page's
// data channel, the rendezvous itself (`lobby`), or the plain socket.
NetNews NewsOfStartOver(const q2::net::Session& s, const q2::net::Link& carrier,
                        const std::optional<qtv::LobbyUrl>& lobby);

// What a match under way says now, given what the line shows (`shown`), or nothing new: the
// other side waited for (past a moment), a pause, this player looking away, or playing on.
struct WhilePlaying {
    q2::net::Side me = q2::net::Side::White;
    bool late = false; // the other side's input has been late long enough to say so
    bool paused = false;
    q2::net::Side pausedBy = q2::net::Side::White;
    bool away = false; // this player's window is not the active one
    std::uint8_t delay = 0;
};
std::optional<NetNews> NewsWhilePlaying(const WhilePlaying& now, NetNews::Kind shown);

// How a session that has ended is told: `played` when its match had begun; `peer` the host as
// typed; `recording` the match's recording, if any.
NetNews NewsOfEnd(const q2::net::Session& s, bool played, const QString& peer,
                  const std::string& recording);

// A match's report at its end, for anyone who wonders (and the bench): its pace (game time
// against the time it was played; a long wait's time is lost, not made up), and what the
// players saw of corrections.
std::string PaceLine(std::int64_t frames, std::int64_t playedMs, std::int64_t waitedMs);
std::string CorrectionsLine(const q2::net::Runner::Stats& r, const q2::net::FrameEffects::Stats& e);

// The status line's word when a recording had to stop: its file could not be written.
QString RecordingStoppedText(const std::string& path);

} // namespace app
