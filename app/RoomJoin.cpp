#include "app/RoomJoin.h"

#include "app/DeleteLater.h"
#include "net/Address.h"
#include "net/Wire.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace app {

// Nothing when none reads as an address; the router's outside address is first among those
// a host gives, when its router forwards.
std::optional<std::pair<QString, quint16>> ChooseAddress(const std::vector<std::string>& given) {
    std::optional<std::pair<QString, quint16>> first;
    for (const std::string& text : given) {
        q2::net::HostPort hp;
        std::string why;
        QHostAddress a;
        if (!q2::net::ParseHostPort(text, q2::net::kDefaultPort, hp, why) ||
            !a.setAddress(QString::fromStdString(hp.host)))
            continue; // a name is never looked up for a room: only addresses count
        const std::pair<QString, quint16> at{a.toString(), hp.port};
        if (!first)
            first = at;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& e : i.addressEntries())
                if (!e.ip().isLoopback() && a.isInSubnet(e.ip(), e.prefixLength()))
                    return at;
    }
    return first;
}

RoomJoin::RoomJoin(const qtv::LobbyUrl& lobby, const qtv::IceServers& ice, QString typed)
    : lobby_(lobby), typed_(std::move(typed)), room_(std::make_unique<qtv::Rendezvous>(lobby)),
      path_(std::make_unique<qtv::IcePath>(true, ice)), servers_(ice) {
    connect(path_.get(), &qtv::IcePath::gathered, this, &RoomJoin::answer);
    connect(path_.get(), &qtv::IcePath::opened, this,
            [this](qtv::IcePath::Kind kind, const QString& pair) {
                if (over_)
                    return;
                over_ = true;
                opened_ =
                    NetNews{.kind = NetNews::PathOpened, .path = PathOf(kind), .address = pair};
                // A relay that failed is told first (what is said once the match is on goes
                // unseen): its asking ends within two seconds.
                if (!path_->probing())
                    pathOpened();
            });
    connect(path_.get(), &qtv::IcePath::failed, this, [this](const q2::net::Failure& why) {
        pathFailed_ = why;
        if (hostWord_)
            answer();
    });
    connect(room_.get(), &qtv::Rendezvous::answerHeard, this, [this] {
        hostHeard_ = true;
        if (pathFailed_ && hostWord_ && !hostWord_->ice.empty())
            relayOrWait();
    });
    TellPathNews(*path_, this, [this](const NetNews& n) { emit said(n); });
    // A match's path waits for a relay's word (see opened): said now, it goes on.
    connect(path_.get(), &qtv::IcePath::relayRefused, this, [this] {
        if (opened_)
            pathOpened();
    });
    connect(room_.get(), &qtv::Rendezvous::offered, this, [this](const q2::net::RoomWord& w) {
        hostWord_ = w;
        answer();
    });
    connect(room_.get(), &qtv::Rendezvous::failed, this,
            [this](qtv::Rendezvous::Failure why, const q2::net::Failure& detail) {
                if (why == qtv::Rendezvous::Failure::NoRoom) {
                    fail({.kind = NetNews::NoSuchRoom, .code = typed_});
                } else if (why == qtv::Rendezvous::Failure::Busy) {
                    fail({.kind = NetNews::Busy});
                } else if (why == qtv::Rendezvous::Failure::OtherVersion) {
                    fail({.kind = NetNews::OtherVersion});
                } else {
                    fail({.kind = NetNews::LobbyUnreachable,
                          .why = {detail},
                          .server = QString::fromStdString(qtv::LobbyText(lobby_))});
                }
            });
}

RoomJoin::~RoomJoin() {
    // Either may be what is telling us something now.
    DeleteLater(room_);
    DeleteLater(path_);
    DeleteLater(channel_);
}

std::unique_ptr<qtv::IcePath> RoomJoin::takePath() {
    if (path_)
        path_->disconnect(this);
    return std::move(path_);
}

std::unique_ptr<qtv::DataChannel> RoomJoin::takeChannel() {
    if (channel_)
        channel_->disconnect(this);
    return std::move(channel_);
}

// A page's room offers a data channel alone: this side answers it, and plays over it once it
// opens.
void RoomJoin::answerChannel() {
    if (channel_ || answered_)
        return;
    channel_ = std::make_unique<qtv::DataChannel>(false, servers_);
    connect(channel_.get(), &qtv::DataChannel::described, this, [this] {
        answered_ = true;
        room_->answer({q2::net::RoomWord::Answer, 0, {}, {}, 0, channel_->local()});
    });
    connect(channel_.get(), &qtv::DataChannel::opened, this, [this] {
        if (over_)
            return;
        over_ = true;
        emit said({.kind = NetNews::PathOpened,
                   .path = NetNews::Path::Channel,
                   .address = QStringLiteral("WebRTC")});
        emit channelReady();
    });
    connect(channel_.get(), &qtv::DataChannel::failed, this,
            [this](const q2::net::Failure& why) { fail({.kind = NetNews::NoPath, .why = {why}}); });
    if (!channel_->setRemote(hostWord_->sdp))
        fail({.kind = NetNews::NoPath, .why = {{q2::net::Fault::RemoteUnreadable}}});
}

std::unique_ptr<qtv::Rendezvous> RoomJoin::takeRoom() {
    if (room_)
        room_->disconnect(this);
    return std::move(room_);
}

void RoomJoin::start(const std::string& code) {
    room_->join(code);
    path_->gather();
}

void RoomJoin::pathOpened() {
    const NetNews n = *opened_;
    opened_.reset();
    emit said(n);
    emit pathReady();
}

void RoomJoin::fail(const NetNews& why) {
    if (over_)
        return;
    over_ = true;
    emit failed(why);
}

void RoomJoin::relayOrWait() {
    // The host must be there first: an old word of a host that has gone is no room (the
    // rendezvous says so when the host does not answer in time).
    if (over_ || !hostHeard_)
        return;
    over_ = true;
    emit said({.kind = NetNews::ThroughRendezvous, .why = {*pathFailed_}});
    emit throughRendezvous();
}

void RoomJoin::answer() {
    if (!over_ && hostWord_ && hostWord_->ice.empty() && !hostWord_->sdp.empty()) {
        answerChannel();
        return;
    }
    if (over_ || !hostWord_ || (path_->local().empty() && !pathFailed_))
        return;
    // Said once, with this side's path if it has one: the host says it heard it (so the room is
    // live) even when no path of this side's is to be checked.
    if (!answered_) {
        answered_ = true;
        room_->answer(
            {q2::net::RoomWord::Answer, 0, {}, pathFailed_ ? std::string() : path_->local()});
    }
    // A path that failed matters only to a host that offers one (else its addresses serve):
    // the rendezvous carries the match instead.
    if (pathFailed_ && !hostWord_->ice.empty()) {
        relayOrWait();
        return;
    }
    if (!hostWord_->ice.empty()) {
        path_->setRemote(hostWord_->ice); // the checks begin; opened() or failed() ends them
        return;
    }
    // A host with no path of its own: one of the addresses it gives.
    if (const std::optional<std::pair<QString, quint16>> at = ChooseAddress(hostWord_->addresses)) {
        over_ = true;
        emit atAddress(at->first, at->second);
    } else {
        fail({.kind = NetNews::NoSuchRoom, .code = typed_});
    }
}

} // namespace app
