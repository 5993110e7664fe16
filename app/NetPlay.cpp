#include "app/NetPlay.h"

#include "app/DeleteLater.h"

#include "adapters/net/Entropy.h"

#include "frontends/qt/Language.h"
#include "game/Game.h"
#include "net/Address.h"
#include "net/Fingerprint.h"
#include "net/Room.h"
#include "wiring/Wiring.h"

#include <QApplication>
#include <QHostInfo>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace app {

using q2::net::Session;

namespace {

// What a waiting host gives out: a few of this machine's addresses.
QString AddressesToGive() {
    return qtv::ReachableAddresses().mid(0, 3).join(QStringLiteral(", "));
}

// The toolkit ends the process with exit() when its display connection breaks (the X server
// or the compositor went away): no destructor runs, but this does, and the other player hears
// the goodbye at once instead of waiting out the silence.
NetPlay* gLive = nullptr;
void GoodbyeAtExit() {
    if (gLive)
        gLive->leave();
}

} // namespace

NetPlay::NetPlay(WindowServices machine, qtv::GameView& firstView, q2::GameWindow& firstWindow,
                 std::function<void()> retireFirst)
    : services_(std::move(machine)), firstView_(firstView), firstWindow_(firstWindow),
      retireFirst_(std::move(retireFirst)), status_(firstView, [this] { return now(); }) {
    clock_.start();
    // One deadline at a time, for the session's next due moment; arrivals wake it too.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &NetPlay::tick);
    static const bool registered = std::atexit(GoodbyeAtExit) == 0;
    (void)registered;
    gLive = this;
}

NetPlay::~NetPlay() {
    if (gLive == this)
        gLive = nullptr;
    leave();
    reportMatch();
    runner_.reset();
    win_.reset();
}

const q2::net::Build& NetPlay::build() {
    // Made at the first match, not at every start: the fingerprint plays a short game.
    if (!build_)
        build_ = q2::net::Build{q2::replay::GameVersion(), q2::replay::AssetHash(),
                                q2::net::BuildFingerprint()};
    return *build_;
}

void NetPlay::leave() {
    leaving_ = true;
    stopLookup();
    // The other side hears it at once.
    if (session_)
        session_->leave();
}

void NetPlay::lookedAway(bool away) {
    if (away == away_)
        return;
    away_ = away;
    if (runner_)
        tick();
}

void NetPlay::say(const NetNews& given) {
    NetNews n = given;
    // A waiting host's room code stays in sight whatever else the line says.
    if (hosting_ && !runner_)
        n.room = hosting_->roomCode();
    // A host without its room waits on: it says where it is reached.
    if (hosting_ && !runner_ && n.kind == NetNews::LobbyUnreachable) {
        n.port = link_->port();
        n.nearby = AddressesToGive();
    }
    said_ = n.kind;
    status_.say(n);
}

void NetPlay::openLink(quint16 port, bool hosting) {
    link_ = std::make_unique<qtv::MatchLink>();
    q2::net::Failure why;
    if (!link_->open(hosting ? port : 0, why)) {
        link_.reset();
        say({.kind = hosting ? NetNews::CannotWait : NetNews::CannotOpen,
             .port = port,
             .why = {why}});
        return;
    }
    connect(link_.get(), &qtv::MatchLink::arrived, this, &NetPlay::tick);
}

bool NetPlay::host(quint16 port) {
    if (active())
        return false;
    lastEnd_.clear();
    openLink(port, true);
    if (!link_)
        return false;
    choices.lastPort = link_->port(); // what the dialog offers next time (0 asked for any port)
    hostOn();
    return true;
}

void NetPlay::hostOn() {
    q2::GameWindow& ss = window();
    q2::net::MatchOptions o;
    o.seed = static_cast<std::uint32_t>(qtv::Entropy64());
    o.winPoints =
        static_cast<std::uint8_t>(ss.winPoints >= 1 && ss.winPoints <= 5 ? ss.winPoints : 3);
    o.speedSwitch = ss.local.speedSwitch ? 1 : 0;
    session_.emplace(Session::Host(*link_, build(), qtv::Entropy64(), o, choices.wishes));
    hosting_ = std::make_unique<Hosting>(
        link_->port(),
        Hosting::Asked{choices.listed, QString::fromStdString(choices.lanName), choices.useRouter,
                       choices.lobby, choices.ice, link_.get()},
        [this](const NetNews& n) { say(n); });
    qApp->installEventFilter(this);
    sessionMade();
}

void NetPlay::sessionMade() {
    forget();
    tick();
}

bool NetPlay::join(const QString& text) {
    if (active() || lookup_.active() || roomJoin_)
        return false;
    if (std::optional<std::string> code = q2::net::ParseRoomCode(text.toStdString())) {
        // A code serves one match: the dialog offers the last address, not it.
        peerText_ = QString::fromStdString(*code);
        forget();
        if (!choices.lobby) {
            say({.kind = NetNews::NoLobby});
            return false;
        }
        joinRoom(*code);
        return true;
    }
    q2::net::HostPort hp;
    std::string why;
    if (!q2::net::ParseHostPort(text.toStdString(), q2::net::kDefaultPort, hp, why)) {
        say({.kind = NetNews::NotAnAddress, .typed = text});
        return false;
    }
    choices.lastAddress = text.toStdString();
    peerText_ = text;
    forget();
    say({.kind = NetNews::Connecting, .typed = text});
    QHostAddress literal;
    if (literal.setAddress(QString::fromStdString(hp.host))) {
        joinAt(literal.toString(), hp.port, text);
        return true;
    }
    lookUp(QString::fromStdString(hp.host), hp.port);
    return true;
}

void NetPlay::lookUp(const QString& name, quint16 port) {
    qApp->installEventFilter(this); // Escape and F4 give up
    const QString typed = peerText_;
    lookup_.start(
        name, [this, port, typed](const QString& address) { joinAt(address, port, typed); },
        [this, typed] {
            stopLookup();
            say({.kind = NetNews::CannotFind, .typed = typed});
        });
}

void NetPlay::stopLookup() {
    lookup_.stop();
    DeleteLater(roomJoin_); // perhaps under its own signal
    if (!session_)
        qApp->removeEventFilter(this);
}

void NetPlay::joinRoom(const std::string& code) {
    say({.kind = NetNews::LookingForRoom, .code = QString::fromStdString(code)});
    qApp->installEventFilter(this); // Escape and F4 give up
    roomJoin_ = std::make_unique<RoomJoin>(*choices.lobby, choices.ice, peerText_);
    connect(roomJoin_.get(), &RoomJoin::said, this, &NetPlay::say);
    connect(roomJoin_.get(), &RoomJoin::pathReady, this, [this] {
        path_ = roomJoin_->takePath();
        joinOver(qtv::kPathLink, path_);
    });
    connect(roomJoin_.get(), &RoomJoin::channelReady, this, [this] {
        channel_ = roomJoin_->takeChannel();
        joinOver(qtv::kChannelLink, channel_);
    });
    connect(roomJoin_.get(), &RoomJoin::throughRendezvous, this, [this] {
        relay_ = roomJoin_->takeRoom();
        joinRelayed();
    });
    connect(roomJoin_.get(), &RoomJoin::atAddress, this,
            [this](const QString& address, quint16 port) { joinAt(address, port, peerText_); });
    connect(roomJoin_.get(), &RoomJoin::failed, this, [this](const NetNews& why) {
        stopLookup();
        say(why);
    });
    roomJoin_->start(code);
}

template <class L> void NetPlay::joinOver(const std::string& name, std::unique_ptr<L>& carried) {
    stopLookup(); // the room has done its part: the host answered our checks
    if (!active() && carried && openJoinLink()) {
        link_->carry(name, carried.get());
        joinSession(q2::net::Links::On(name));
    }
}

void NetPlay::joinRelayed() {
    stopLookup();
    if (active() || !relay_ || !choices.lobby || !openJoinLink()) {
        DeleteLater(relay_); // its connection to the broker goes with the attempt
        return;
    }
    link_->carry(qtv::kRendezvousLink, relay_.get());
    say({.kind = NetNews::PathOpened,
         .path = NetNews::Path::Rendezvous,
         .address = QString::fromStdString(qtv::LobbyText(*choices.lobby))});
    joinSession(q2::net::Links::On(qtv::kRendezvousLink));
}

void NetPlay::joinAt(const QString& address, quint16 port, const QString& name) {
    stopLookup();
    if (active())
        return;
    QHostAddress a;
    if (address.isEmpty() || !a.setAddress(address)) {
        say({.kind = NetNews::CannotFind, .typed = name});
        return;
    }
    if (openJoinLink())
        joinSession(qtv::UdpLink::addressOf(a, port));
}

bool NetPlay::openJoinLink() {
    openLink(0, false);
    return link_ != nullptr;
}

void NetPlay::joinSession(const q2::net::Address& peer) {
    session_.emplace(Session::Join(*link_, peer, build(), qtv::Entropy64(), choices.wishes));
    qApp->installEventFilter(this);
    sessionMade();
}

void NetPlay::beginMatch() {
    // A fresh window: both machines build the same one from the host's seed.
    const bool music = window().Mbgm.checked(), effects = window().Mkoukaon.checked();
    matchRecording_.clear();
    if (!services_.recordPath.empty())
        matchRecording_ = services_.recordPath + ".net" + std::to_string(++sessions_);
    // The view lets go of the game it shows; the previous session's window goes before the
    // new one is wired to the music device.
    firstView_.unbind();
    win_.reset();
    if (!firstRetired_) {
        retireFirst_();
        firstRetired_ = true;
    }
    win_ = std::make_unique<MatchWindow>(services_, firstView_, session_->options().seed,
                                         matchRecording_);
    // The player's sound switches come along; they stay this machine's own.
    if (!music)
        win_->seam->event(win_->ss->Mbgm, plat::Event::Click, {});
    if (!effects)
        win_->seam->event(win_->ss->Mkoukaon, plat::Event::Click, {});
    std::vector<q2::replay::FrameListener*> frames = {&win_->effects};
    if (win_->recording)
        frames.push_back(&win_->recording->frames());
    runner_ =
        std::make_unique<q2::net::Runner>(*win_->ss, *win_->seam, *session_, std::move(frames));
    peerLate_ = false;
    matchBeganMs_ = session_->clock().startMs();
    runner_->onLeave = [this] { session_->leave(); };
    firstView_.mayFire = [this](const plat::Control& c, plat::Event e) { return mayEnd(c, e); };
    addMenuItem(firstView_, *win_->ss);
    firstView_.activateWindow();
    if (onWindowChanged)
        onWindowChanged(*win_->ss);
}

void NetPlay::reportMatch() {
    if (!runner_ || !session_ || !win_)
        return;
    std::cout << "quendle2: "
              << PaceLine(runner_->framesRun(), now() - matchBeganMs_, runner_->waitedMs())
              << std::endl;
    if (session_->rollback())
        std::cout << "quendle2: " << CorrectionsLine(runner_->stats(), win_->effects.stats())
                  << std::endl;
}

void NetPlay::finish() {
    const Session::End end = session_->end();
    const bool played = runner_ != nullptr;
    const NetNews news = NewsOfEnd(*session_, played, peerText_, matchRecording_);
    firstView_.mayFire = nullptr;
    reportMatch();
    runner_.reset();
    if (played && win_) {
        // The match is over here too: back to the title, as this window's own input.
        plat::Control* back = q2::net::BackToTitleAfterMatch(*win_->ss);
        if (end != Session::End::Cancelled && back)
            win_->seam->event(*back, plat::Event::Click, {});
        win_->pacer = std::make_unique<qtv::Pacer>(win_->timers);
        q2::replay::Seam* seam = win_->seam.get();
        win_->pacer->setAdvance([seam](std::int64_t t) { seam->clock(t); });
    }
    // A host waits again after a match on the same socket, unless its player went back to
    // the title during the match (one started from the command line even then), or the
    // program is ending.
    const bool again = hosting_ && played && !leaving_ && firstView_.isVisible() &&
                       (hostsUntilClosed || end != Session::End::Cancelled);
    session_.reset();
    hosting_.reset();    // the announcement, the router's forwarding and the room go with it
    DeleteLater(path_);  // perhaps under its own signal
    DeleteLater(relay_); // (a joiner's room, which carried the match)
    DeleteLater(channel_);
    timer_.stop();
    qApp->removeEventFilter(this);
    say(news);
    if (again) {
        lastEnd_ = ScreenText(news); // in sight beside the wait
        hostOn();
        return;
    }
    // The session often ends inside the socket's own arrival signal: the socket goes once
    // that has returned, never under it.
    link_->disconnect(this);
    DeleteLater(link_);
    if (news.kind == NetNews::GaveUp)
        view().setStatus({});
    else
        view().clearStatusOnPlay(); // old news in the games played alone next
}

void NetPlay::armDeadline() {
    if (!session_)
        return;
    // Waiting is idle: arrivals wake us, and otherwise only what is due (a frame packet, the
    // silence, the longest wait).
    // (The runner's includes the moment a wait becomes late, to be said.)
    const std::int64_t due = runner_ ? runner_->nextDueMs() : session_->nextDueMs();
    if (due == q2::net::kNever) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(due - now(), 0, 60000)));
}

void NetPlay::sayStarted() {
    // Over a room's path: the other side's address on it, the kind, the round trip; through the
    // rendezvous: the broker carries it, slower but playing.
    say(NewsOfStartOver(*session_, link_->carrier(session_->peer()), choices.lobby));
}

void NetPlay::tick() {
    if (!session_)
        return;
    const std::int64_t t = now();
    if (runner_)
        runner_->advance(t);
    else
        session_->update(t);
    // The other side late (the game waits for it), and back, as the runner tells it.
    while (const std::optional<q2::net::Runner::Event> e =
               runner_ ? runner_->nextEvent() : std::nullopt)
        peerLate_ = *e == q2::net::Runner::Event::PeerLate;
    // What happened since the last look, in order.
    while (const std::optional<Session::Event> e = session_->nextEvent()) {
        switch (*e) {
        case Session::Event::Taken:
            break;
        case Session::Event::Reopened:
            // With what waiting says: a second line would hide it.
            say({.kind = NetNews::WaitingAgain,
                 .port = link_->port(),
                 .address = AddressesToGive()});
            break;
        case Session::Event::Started:
            beginMatch();
            runner_->advance(t);
            sayStarted();
            break;
        case Session::Event::Ended:
            finish();
            return;
        }
    }
    switch (session_->state()) {
    case Session::State::Listening:
        if (hosting_)
            hosting_->setBusy(false);
        if (said_ == NetNews::None) {
            say({.kind = NetNews::Waiting,
                 .port = link_->port(),
                 .address = AddressesToGive(),
                 .before = lastEnd_});
        }
        break;
    case Session::State::Playing:
        if (hosting_)
            hosting_->setBusy(true);
        if (const std::optional<NetNews> n =
                NewsWhilePlaying({session_->side(), peerLate_, q2::isSet(win_->ss->paused),
                                  runner_->pausedBy(), away_, session_->options().delay},
                                 said_))
            say(*n);
        break;
    default:
        break;
    }
    armDeadline();
}

} // namespace app
