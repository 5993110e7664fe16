#include "app/Hosting.h"

#include "app/DeleteLater.h"

#include "adapters/net/Entropy.h"
#include "adapters/net/MatchLink.h"
#include "net/Address.h"

#include <QTimer>

namespace app {

namespace {

QString WithPort(const QString& address, quint16 port) {
    return QString::fromStdString(q2::net::HostPortText(address.toStdString(), port));
}

// Where a player of this machine's own network reaches it: a router seldom answers its own
// outside address from inside.
QString NearbyAddress(quint16 port) {
    const QStringList mine = qtv::ReachableAddresses();
    return mine.isEmpty() ? QString() : WithPort(mine.first(), port);
}

} // namespace

Hosting::Hosting(quint16 port, const Asked& asked, std::function<void(const NetNews&)> say)
    : port_(port), say_(std::move(say)) {
    if (asked.listed)
        announcer_ = std::make_unique<qtv::LanAnnouncer>(
            asked.name.isEmpty() ? qtv::MachineName() : asked.name, port);
    if (asked.lobby)
        openOn(*asked.lobby, asked.ice, asked.link);
    // Over the internet the router must forward the port: asked for, on a thread of its own.
    if (asked.router)
        askRouter();
}

void Hosting::openOn(const qtv::LobbyUrl& lobby, const qtv::IceServers& ice, qtv::MatchLink* link) {
    // A code of its own for this room: 40 random bits.
    code_ = q2::net::RoomCodeOf(qtv::Entropy64());
    word_.room = qtv::Entropy64();
    link_ = link;
    room_ = std::make_unique<qtv::Rendezvous>(lobby);
    // A joiner that no path reaches plays through the room's rendezvous itself.
    if (link_)
        link_->carry(qtv::kRendezvousLink, room_.get());
    connect(room_.get(), &qtv::Rendezvous::failed, this,
            [this, server = QString::fromStdString(qtv::LobbyText(lobby))](
                qtv::Rendezvous::Failure, const q2::net::Failure& why) {
                DeleteLater(room_); // not under its own signal
                tell({.kind = NetNews::LobbyUnreachable, .why = {why}, .server = server});
            });
    // A broker that restarts or a network that blinks: the room waits for it and reopens
    // under its code. A match under way does not need the room, and says nothing of it.
    connect(room_.get(), &qtv::Rendezvous::lost, this,
            [this,
             server = QString::fromStdString(qtv::LobbyText(lobby))](const q2::net::Failure& why) {
                if (!busy_)
                    say_({.kind = NetNews::LobbyLost, .why = {why}, .server = server});
            });
    // The code is shown once the room can be found by it, not before.
    connect(room_.get(), &qtv::Rendezvous::opened, this, [this] {
        shown_ = true;
        say_({.kind = NetNews::RoomOpened, .code = QString::fromStdString(code_)});
        if (gatherFailed_)
            tell({.kind = NetNews::NoPath, .why = {*gatherFailed_}});
    });
    connect(room_.get(), &qtv::Rendezvous::reopened, this, [this] {
        if (!busy_)
            say_({.kind = NetNews::RoomReopened, .code = QString::fromStdString(code_)});
    });
    // A joiner's word: its path's description; the checks begin (one joiner at a time).
    connect(room_.get(), &qtv::Rendezvous::answered, this, [this](const q2::net::RoomWord& w) {
        // A page answers the data channel's offer.
        if (!answered_ && channel_ && w.ice.empty() && !w.sdp.empty()) {
            answered_ = channelAnswered_ = true;
            if (link_)
                link_->carry(qtv::kChannelLink, channel_.get());
            // An answer that cannot be read frees the room for the next joiner.
            if (!channel_->setRemote(w.sdp)) {
                tell({.kind = NetNews::NoPath, .why = {{q2::net::Fault::RemoteUnreadable}}});
                QTimer::singleShot(0, this, &Hosting::renewPath);
            }
            return;
        }
        if (answered_ || !ice_ || w.ice.empty())
            return;
        answered_ = true;
        if (link_)
            link_->carry(qtv::kPathLink, ice_.get());
        ice_->setRemote(w.ice);
    });
    servers_ = ice;
    makeChannel(); // first: a path gathered at once waits for it
    makePath();
    // The room opens with this side's path, or without it if gathering takes too long.
    QTimer::singleShot(kGatherMs, this, &Hosting::openRoom);
}

void Hosting::askRouter() {
    router_ = std::make_unique<qtv::RouterPort>(port_);
    connect(router_.get(), &qtv::RouterPort::opened, this,
            [this](const QString& address, const QString&, bool again) {
                outside_ = address;
                offer();
                tell({.kind = again ? NetNews::RouterAgain : NetNews::RouterOpened,
                      .port = port_,
                      .address = address,
                      .nearby = NearbyAddress(port_)});
            });
    connect(router_.get(), &qtv::RouterPort::notOpened, this, [this](const q2::net::Why& why) {
        tell({.kind = NetNews::RouterRefused, .why = why});
    });
    connect(router_.get(), &qtv::RouterPort::lost, this, [this](const q2::net::Why& why) {
        outside_.clear();
        offer();
        tell({.kind = NetNews::RouterLost, .why = why});
    });
    connect(router_.get(), &qtv::RouterPort::behindAnotherNat, this,
            [this] { tell({.kind = NetNews::RouterBehindNat}); });
}

Hosting::~Hosting() {
    // The path may be what is telling us the match ended: it goes once that has returned.
    DeleteLater(ice_);
    DeleteLater(channel_);
}

// The router is asked again while a match is on; what it answers then is said after the
// match: the status line is the match's.
void Hosting::tell(const NetNews& n) {
    if (busy_)
        held_ = n;
    else
        say_(n);
}

void Hosting::makePath() {
    ice_ = std::make_unique<qtv::IcePath>(false, servers_);
    connect(ice_.get(), &qtv::IcePath::gathered, this, &Hosting::pathGathered);
    connect(ice_.get(), &qtv::IcePath::opened, this,
            [this](qtv::IcePath::Kind kind, const QString& pair) {
                tell({.kind = NetNews::PathOpened, .path = PathOf(kind), .address = pair});
            });
    connect(ice_.get(), &qtv::IcePath::failed, this, [this](const q2::net::Failure& why) {
        // This side's addresses could not be gathered (no joiner yet): the room opens without
        // a path, offering the addresses alone, and says so once it is open; gathering again
        // would fail again.
        if (!answered_) {
            gatherFailed_ = why;
            if (shown_)
                tell({.kind = NetNews::NoPath, .why = {why}});
            pathGathered();
            return;
        }
        if (channelAnswered_)
            return; // a page's joiner: this path was not the one checked
        // The path of a match under way is the match's (its silence ends it), and a match
        // that no path carried is the rendezvous's: nothing to say of it then.
        if (busy_)
            return;
        tell({.kind = NetNews::NoPath, .why = {why}});
        // A joiner's attempt that failed, or went quiet during the checks, frees the room for
        // the next: a fresh agent (fresh credentials) and the room's word anew.
        QTimer::singleShot(0, this, &Hosting::renewPath); // not under the path's signal
    });
    TellPathNews(*ice_, this, [this](const NetNews& n) { tell(n); });
    ice_->gather();
}

void Hosting::makeChannel() {
    channel_ = std::make_unique<qtv::DataChannel>(true, servers_);
    channelFailed_ = false;
    connect(channel_.get(), &qtv::DataChannel::described, this, &Hosting::pathGathered);
    connect(channel_.get(), &qtv::DataChannel::opened, this, [this] {
        tell({.kind = NetNews::PathOpened,
              .path = NetNews::Path::Channel,
              .address = QStringLiteral("WebRTC")});
    });
    connect(channel_.get(), &qtv::DataChannel::failed, this, [this](const q2::net::Failure& why) {
        channelFailed_ = true;
        if (!channelAnswered_) {
            if (!answered_)
                pathGathered(); // the room opens without it
            return;
        }
        if (busy_)
            return; // the match's: its silence ends it
        tell({.kind = NetNews::NoPath, .why = {why}});
        QTimer::singleShot(0, this, &Hosting::renewPath); // not under the channel's signal
    });
    channel_->start();
}

// Gathered: the room opens once the path and the channel both are (or have failed), or (made
// anew) says where this host is reached now.
void Hosting::pathGathered() {
    if (opened_) {
        offer();
        return;
    }
    const bool path = !ice_ || !ice_->local().empty() || gatherFailed_;
    const bool channel = !channel_ || !channel_->local().empty() || channelFailed_;
    if (path && channel)
        openRoom();
}

void Hosting::renewPath() {
    if (busy_ || !room_)
        return;
    DeleteLater(ice_);
    DeleteLater(channel_);
    answered_ = channelAnswered_ = false;
    makeChannel();
    makePath();
}

void Hosting::openRoom() {
    if (!room_ || opened_)
        return;
    opened_ = true;
    offer();
}

// What the room says of where this host is reached: the router's outside address first, then
// this machine's own (for a joiner of the same network).
void Hosting::offer() {
    if (!room_ || !opened_)
        return;
    word_.ice = ice_ ? ice_->local() : std::string();
    word_.sdp = channel_ ? channel_->local() : std::string();
    word_.addresses.clear();
    if (!outside_.isEmpty())
        word_.addresses.push_back(outside_.toStdString());
    for (const QString& a : qtv::ReachableAddresses()) {
        if (word_.addresses.size() >= q2::net::kMaxRoomAddresses)
            break;
        word_.addresses.push_back(WithPort(a, port_).toStdString());
    }
    room_->open(code_, word_);
}

void Hosting::setBusy(bool busy) {
    if (busy && !busy_ && room_)
        room_->take(); // a code is good for one match
    busy_ = busy;
    if (!busy && held_) {
        say_(*held_);
        held_.reset();
    }
    if (announcer_)
        announcer_->setBusy(busy);
}

} // namespace app
