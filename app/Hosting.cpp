#include "app/Hosting.h"

#include "platform/qt/UdpLink.h"

namespace app {

namespace {

// Where a player of this machine's own network reaches it: a router seldom answers its own
// outside address from inside.
QString NearbyAddress(quint16 port) {
    const QStringList mine = qtv::ReachableAddresses();
    if (mine.isEmpty())
        return {};
    const QString a = mine.first();
    return (a.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
        .arg(a)
        .arg(port);
}

} // namespace

Hosting::Hosting(quint16 port, bool listed, const QString& name, bool useRouter,
                 std::function<void(const NetNews&)> say) {
    if (listed)
        announcer_ =
            std::make_unique<qtv::LanAnnouncer>(name.isEmpty() ? qtv::MachineName() : name, port);
    // Over the internet the router must forward the port: asked for, on a thread of its own.
    if (!useRouter)
        return;
    router_ = std::make_unique<qtv::RouterPort>(port);
    // The router is asked again while a match is on; what it answers then is said after the
    // match: the status line is the match's.
    say_ = say;
    say = [this](const NetNews& n) {
        if (busy_)
            held_ = n;
        else
            say_(n);
    };
    connect(router_.get(), &qtv::RouterPort::opened, this,
            [say, port](const QString& address, const QString&, bool again) {
                NetNews n{again ? NetNews::RouterAgain : NetNews::RouterOpened, {}, port, address};
                n.nearby = NearbyAddress(port);
                say(n);
            });
    connect(router_.get(), &qtv::RouterPort::notOpened, this, [say](const QString& why) {
        say({NetNews::RouterRefused, {}, 0, why});
    });
    connect(router_.get(), &qtv::RouterPort::lost, this, [say](const QString& why) {
        say({NetNews::RouterLost, {}, 0, why});
    });
    connect(router_.get(), &qtv::RouterPort::behindAnotherNat, this, [say] {
        say({NetNews::RouterBehindNat, {}, 0, {}});
    });
}

void Hosting::setBusy(bool busy) {
    busy_ = busy;
    if (!busy && held_) {
        say_(*held_);
        held_.reset();
    }
    if (announcer_)
        announcer_->setBusy(busy);
}

} // namespace app
