#include "adapters/net/RouterPort.h"

#include "adapters/net/Background.h"
#include "adapters/net/RouterAsk.h"

#include <QMetaObject>
#include <QtGlobal>

#include <arpa/inet.h>

#include <cstdint>
#include <string>

namespace qtv {

bool IsUnreachableOutside(const std::string& ipv4) {
    in_addr a{};
    if (inet_pton(AF_INET, ipv4.c_str(), &a) != 1)
        return false;
    const std::uint32_t v = ntohl(a.s_addr);
    const auto in = [v](std::uint32_t net, int bits) {
        return (v >> (32 - bits)) == (net >> (32 - bits));
    };
    // Private, the providers' shared range, loopback, link-local: a router
    // whose outside address is one of them is itself inside another network.
    return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10) ||
           in(0x7F000000, 8) || in(0xA9FE0000, 16);
}

RouterPort::RouterPort(quint16 port, QObject* parent)
    : QObject(parent), router_(std::make_shared<Router>()),
      asking_(std::make_shared<std::atomic<bool>>(false)), mailbox_(std::make_shared<Mailbox>()),
      port_(port) {
    mailbox_->to = this;
    bool set = false;
    const int every = qEnvironmentVariableIntValue("QUENDLE2_ROUTER_CHECK_MS", &set);
    check_.setInterval(set && every >= 200 ? every : kCheckMs);
    connect(&check_, &QTimer::timeout, this, &RouterPort::ask);
    check_.start();
    ask();
}

RouterPort::~RouterPort() {
    check_.stop();
    {
        std::lock_guard<std::mutex> lock(mailbox_->m);
        mailbox_->to = nullptr;
    }
    // The router may take seconds to answer: the last asking is waited for, and the
    // forwarding removed, after this object has gone, off the game's thread.
    auto worker = std::make_shared<std::thread>(std::move(worker_));
    FinishInBackground([worker, router = router_, port = port_] {
        if (worker->joinable())
            worker->join();
        router->remove(port);
    });
}

void RouterPort::ask() {
    if (asking_->load())
        return; // the last asking still waits for the router
    if (worker_.joinable())
        worker_.join();
    asking_->store(true);
    worker_ = std::thread([router = router_, asking = asking_, port = port_, box = mailbox_] {
        const Outcome o = router->ensure(port);
        {
            std::lock_guard<std::mutex> lock(box->m);
            if (RouterPort* to = box->to)
                QMetaObject::invokeMethod(
                    to, [to, o] { to->told(o); }, Qt::QueuedConnection);
        }
        asking->store(false);
    });
}

void RouterPort::told(const Outcome& o) {
    const Outcome* last = last_.get();
    const bool wasOpen = last && last->kind == Outcome::Opened;
    if (o.kind == Outcome::Opened) {
        // Said again when new, moved, or made again after the router lost it.
        if (!wasOpen || last->address != o.address || o.again)
            emit opened(QString::fromStdString(o.address), o.how,
                        o.again || (last && !wasOpen && everOpened_));
        everOpened_ = true;
    } else if (!last || last->kind != o.kind || last->why != o.why) {
        if (o.kind == Outcome::BehindNat)
            emit behindAnotherNat();
        else if (wasOpen)
            emit lost(o.why);
        else
            emit notOpened(o.why);
    }
    last_ = std::make_shared<Outcome>(o);
}

} // namespace qtv
