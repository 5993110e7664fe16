// What a match says: one news at a time, derived from the session's state, and its two
// texts. The screen shows the game's Japanese text through the translation; the output line
// is English whatever the window's language, for scripts and logs.
#pragma once

#include "net/FrameEffects.h"
#include "net/Runner.h"
#include "net/Session.h"

#include <QString>

#include <optional>
#include <string>

namespace app {

// A room's path: 0 direct, 1 through NAT, 2 relayed (TURN), or this, the rendezvous itself.
constexpr int kThroughRendezvous = 3;

struct NetNews {
    enum Kind {
        None,
        Waiting,        // number: the port; text: the addresses to give out
        WaitingAgain,   // the joiner went quiet before the start; number, text: as Waiting
        CannotWait,     // number: the port; text: why
        CannotOpen,     // a joiner's socket; text: why
        NotAnAddress,   // text: what was typed
        Connecting,     // text: the host as typed
        LookingForRoom, // text: the room's code
        CannotFind,     // text: the name
        Playing,        // side, number: the input delay in frames; text: the other's address
        PlayingOn,      // the same, after a wait or a pause
        Late,           // side: the one waited for
        PausedBy,       // side
        Away,           // this player looked away; the match goes on; side: the other
        Left,
        Lost,
        Stalled,       // the other side's game stopped going on
        Unanswered,    // the other side never acknowledged our inputs
        Uncorrectable, // a correction found no saved state: the match ended
        Apart,         // number: the frame; text: the match's recording, if any
        StoodStill,    // this machine stood still: number: for how many seconds
        NoAnswer,      // text: the host as typed
        OtherVersion,
        Busy,
        OtherBuild,
        GaveUp,
        RouterOpened,  // number: the port; text: the address to hand out; nearby: this
                       // machine's on its own network
        RouterAgain,   // the router had lost the forwarding and forwards again: as RouterOpened
        RouterRefused, // text: why
        RouterLost,    // the forwarding went and the router does not make it again; text: why
        RouterBehindNat,
        RoomOpened,        // text: the room's code, to give the other player (shown above)
        LobbyUnreachable,  // the rendezvous cannot be reached; text: why; number: a waiting
                           // host's port (0: a joiner), nearby: its addresses
        LobbyLost,         // a waiting host's rendezvous went; it is tried again; text: why
        RoomReopened,      // ... and is back, the room open again; text: the room's code
        NoSuchRoom,        // text: the code
        NoLobby,           // a code was typed, and no rendezvous is set
        PathOpened,        // number: a path's kind (below); text: the pair
        NoPath,            // the room's other side answered, and no path works; text: why
        ThroughRendezvous, // no path works, and the rendezvous carries the match; text: why
        NoRelay,           // the TURN relay gave no address; text: its address; number: why
                           // (IcePath's RelayFailure: 0 untold, 1 refused, 2 silent)
        NoStun,            // the STUN server did not answer; text: its address
    } kind = None;
    q2::net::Side side = q2::net::Side::White;
    long long number = 0;
    QString text;
    bool lockstep = false; // Playing: the match waits for both players' keys (no rollback)
    // The English of `text` where the screen's is translated (output lines are English).
    std::string english{};
    QString nearby{}; // RouterOpened, RouterAgain: the address on this machine's own network
    // Playing over a room's path: its kind (as PathOpened's number; -1: the plain link) and
    // the round trip measured before the start.
    int pathKind = -1;
    int roundTripMs = 0;
    QString room{};   // a waiting host's: its room's code (the view shows it on its own)
    QString server{}; // LobbyUnreachable, LobbyLost: the rendezvous, as the player gave it
    QString before{}; // a host waiting again: what ended its last match, as the screen said it
    bool operator==(const NetNews&) const = default;
};
QString ScreenText(const NetNews& n);
std::string OutputLine(const NetNews& n);

// How a match that has begun is told: its side, delay and way of playing, and the other side's
// address; over a room's path (`pathKind` as PathOpened's number, -1: the plain link), that
// path's other end `pathRemote` and the round trip measured before the start.
NetNews NewsOfStart(const q2::net::Session& s, int pathKind, const QString& pathRemote);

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
