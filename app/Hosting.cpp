#include "app/Hosting.h"

namespace app {

Hosting::Hosting(quint16 port, bool listed, const QString& name, bool useRouter,
                 std::function<void(const NetNews&)> say) {
    if (listed)
        announcer_ =
            std::make_unique<qtv::LanAnnouncer>(name.isEmpty() ? qtv::MachineName() : name, port);
    // Over the internet the router must forward the port: asked for, on a thread of its own.
    if (!useRouter)
        return;
    router_ = std::make_unique<qtv::RouterPort>(port);
    connect(router_.get(), &qtv::RouterPort::opened, this, [say, port](const QString& address) {
        say({NetNews::RouterOpened, {}, port, address});
    });
    connect(router_.get(), &qtv::RouterPort::notOpened, this, [say](const QString& why) {
        say({NetNews::RouterRefused, {}, 0, why});
    });
    connect(router_.get(), &qtv::RouterPort::behindAnotherNat, this, [say] {
        say({NetNews::RouterBehindNat, {}, 0, {}});
    });
}

void Hosting::setBusy(bool busy) {
    if (announcer_)
        announcer_->setBusy(busy);
}

} // namespace app
