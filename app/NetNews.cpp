/*
 * Turns what a match's session, its carrier and a room's path report into NetNews values, and
 * formats the report lines printed at its end. The functions keep no state: all they need comes in
 * as arguments, so the caller holds what was last said. NetPlay asks for the start's news on the
 * session's Started event, for news of play on later ticks, and for the end's news before it
 * resets the session, which is still read here.
 */
#include "app/NetNews.h"

#include "adapters/net/DataChannel.h"

#include "frontends/qt/Language.h"

#include <cstdio>

namespace app {

// Any kind that is neither direct nor through a NAT is told as relayed, so a kind added to IcePath
// lands there until it gets a case.
NetNews::Path PathOf(qtv::IcePath::Kind k) {
    switch (k) {
    case qtv::IcePath::Kind::Direct:
        return NetNews::Path::Direct;
    case qtv::IcePath::Kind::ThroughNat:
        return NetNews::Path::ThroughNat;
    default:
        return NetNews::Path::Relayed;
    }
}

NetNews::Relay RelayOf(qtv::IcePath::RelayFailure f) {
    switch (f) {
    case qtv::IcePath::RelayFailure::Refused:
        return NetNews::Relay::Refused;
    case qtv::IcePath::RelayFailure::Silent:
        return NetNews::Relay::Silent;
    default:
        return NetNews::Relay::Untold;
    }
}

void TellPathNews(qtv::IcePath& path, QObject* context,
                  const std::function<void(const NetNews&)>& tell) {
    // Each connection holds its own copy of `tell`, so the caller's function object may go after
    // this returns. What that function captures must last as long as the connections, which end
    // with `path` or `context`.
    QObject::connect(&path, &qtv::IcePath::relayRefused, context,
                     [tell](const QString& relay, qtv::IcePath::RelayFailure why) {
                         tell({.kind = NetNews::NoRelay, .address = relay, .relay = RelayOf(why)});
                     });
    QObject::connect(&path, &qtv::IcePath::stunSilent, context, [tell](const QString& stun) {
        tell({.kind = NetNews::NoStun, .address = stun});
    });
    QObject::connect(&path, &qtv::IcePath::serverNotFound, context, [tell](const QString& name) {
        tell({.kind = NetNews::CannotFind, .typed = name});
    });
}

std::string PaceLine(std::int64_t frames, std::int64_t playedMs, std::int64_t waitedMs) {
    char line[160];
    // The casts to long long match %lld where std::int64_t is another type. Times arrive in
    // milliseconds: a wait of 1250 prints as 1.25 s.
    std::snprintf(
        line, sizeof line, "the match ran %lld frames (%.2f s of game) in %.2f s, waiting %.2f s",
        static_cast<long long>(frames), static_cast<double>(frames * q2::net::kFrameMs) / 1000.0,
        static_cast<double>(playedMs) / 1000.0, static_cast<double>(waitedMs) / 1000.0);
    return line;
}

std::string CorrectionsLine(const q2::net::Runner::Stats& r,
                            const q2::net::FrameEffects::Stats& e) {
    return "the match had " + std::to_string(r.rollbacks) + " corrections (" +
           std::to_string(r.framesAgain) + " frames run again); sounds played " +
           std::to_string(e.played) + ", late " + std::to_string(e.late) + ", left out " +
           std::to_string(e.dropped);
}

NetNews NewsOfStart(const q2::net::Session& s, NetNews::Path path, const QString& pathRemote) {
    NetNews n{.kind = NetNews::Playing,
              .side = s.side(),
              .delay = s.options().delay,
              .lockstep = !s.rollback(),
              .address = QString::fromStdString(s.peer())};
    // A session over a room's path may have a link's name as its peer, so the path's other end
    // replaces the address set above.
    if (path != NetNews::Path::Plain) {
        n.path = path;
        n.address = pathRemote;
        // Adding a half before the cut rounds to the nearest millisecond: 41.6 gives 42, 41.4
        // gives 41.
        n.roundTripMs = static_cast<int>(s.rttMs() + 0.5);
    }
    return n;
}

NetNews NewsOfStartOver(const q2::net::Session& s, const q2::net::Link& carrier,
                        const std::optional<qtv::LobbyUrl>& lobby) {
    // A path that is not ready is not asked for its kind or remote end; the match is then told as
    // one over the plain socket.
    if (const auto* path = dynamic_cast<const qtv::IcePath*>(&carrier); path && path->ready())
        return NewsOfStart(s, PathOf(path->kind()), path->remote());
    if (dynamic_cast<const qtv::DataChannel*>(&carrier))
        return NewsOfStart(s, NetNews::Path::Channel, QStringLiteral("WebRTC"));
    if (dynamic_cast<const qtv::Rendezvous*>(&carrier) && lobby)
        return NewsOfStart(s, NetNews::Path::Rendezvous,
                           QString::fromStdString(qtv::LobbyText(*lobby)));
    return NewsOfStart(s);
}

// The order of the checks is the priority: a match both late and paused is told as Late. Repeats
// are not filtered, so a state that lasts gives the same news on each call.
std::optional<NetNews> NewsWhilePlaying(const WhilePlaying& now, NetNews::Kind shown) {
    const q2::net::Side other =
        now.me == q2::net::Side::White ? q2::net::Side::Red : q2::net::Side::White;
    if (now.late)
        return NetNews{.kind = NetNews::Late, .side = other};
    if (now.paused)
        return NetNews{.kind = NetNews::PausedBy, .side = now.pausedBy};
    if (now.away)
        return NetNews{.kind = NetNews::Away, .side = other};
    // The match's first line (with whom, over what) stays until something else is said.
    if (shown != NetNews::Playing)
        return NetNews{.kind = NetNews::PlayingOn, .side = now.me, .delay = now.delay};
    return std::nullopt;
}

QString RecordingStoppedText(const std::string& path) {
    return qtv::Tr("%1 に書き込めないため、記録を止めました").arg(QString::fromStdString(path));
}

NetNews NewsOfEnd(const q2::net::Session& s, bool played, const QString& peer,
                  const std::string& recording) {
    using q2::net::Session;
    NetNews news;
    switch (s.end()) {
    case Session::End::Left:
        news.kind = NetNews::Left;
        break;
    case Session::End::Silent:
        news.kind = NetNews::Lost;
        break;
    case Session::End::Stalled:
        news.kind = NetNews::Stalled;
        break;
    case Session::End::Unanswered:
        news.kind = NetNews::Unanswered;
        break;
    case Session::End::StoodStill:
        // Rounded to whole seconds: 2499 ms gives 2, 2500 ms gives 3.
        news = {.kind = NetNews::StoodStill,
                .seconds = static_cast<int>((s.stoodStillMs() + 500) / 1000)};
        break;
    case Session::End::Uncorrectable:
        news.kind = NetNews::Uncorrectable;
        break;
    case Session::End::Apart:
        news = {.kind = NetNews::Apart,
                .frame = s.apartFrame(),
                .recording = QString::fromStdString(recording)};
        break;
    case Session::End::NoAnswer:
        news = {.kind = NetNews::NoAnswer, .typed = peer};
        break;
    case Session::End::Refused:
        // Any refusal other than Busy or Computes is told as a different version.
        news.kind = s.refusal() == q2::net::Refusal::Busy       ? NetNews::Busy
                    : s.refusal() == q2::net::Refusal::Computes ? NetNews::OtherBuild
                                                                : NetNews::OtherVersion;
        break;
    case Session::End::Cancelled:
        // Cancelled after play had begun leaves the kind at None, so only a match given up before
        // its start is told as GaveUp.
        if (!played)
            news.kind = NetNews::GaveUp;
        break;
    default:
        break;
    }
    return news;
}

} // namespace app
