// Asks the home router to forward the game's UDP port to this machine while it hosts: UPnP IGD
// (libminiupnpc) first, then NAT-PMP (libnatpmp). The lease is renewed while hosting and the
// mapping removed when this goes (the match ends, F5, closing, a signal). The asking runs on a
// thread of its own, bounded to a second or two a method, so the window never waits for a
// router; the answer comes back on the game's thread.
#pragma once

#include "net/Failure.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qtv {

// Whether an outside IPv4 address that a router reports is one no player outside can reach:
// private, the providers' shared range (100.64.0.0/10), loopback, link-local.
bool IsUnreachableOutside(const std::string& ipv4);

class RouterPort : public QObject {
    Q_OBJECT
  public:
    explicit RouterPort(quint16 port, QObject* parent = nullptr);
    ~RouterPort() override; // removes the mapping, if any
    RouterPort(const RouterPort&) = delete;
    RouterPort& operator=(const RouterPort&) = delete;

    // How long a mapping is asked for; renewed at half of it.
    static constexpr int kLeaseS = 3600;
    // How often the router is asked again whether it still forwards the port (a router that
    // restarted forgot it, or has another outside address): far more often than the lease.
    // QUENDLE2_ROUTER_CHECK_MS sets another period (tests).
    static constexpr int kCheckMs = 60000;

  signals:
    // The address to hand out ("198.51.100.7:47522") and how ("UPnP", "NAT-PMP"): at first,
    // when it changes, and with `again` when the router had lost the forwarding and forwards
    // the port again.
    void opened(const QString& address, const QString& how, bool again);
    void notOpened(const q2::net::Why& why);
    // A forwarding that worked is gone and the router does not make it again (`why`).
    void lost(const q2::net::Why& why);
    // The router's own outside address is private or the provider's shared one: it is behind
    // another NAT, and no forwarding of its can let players outside in.
    void behindAnotherNat();

  private:
    struct Router;
    struct Outcome;
    void ask();
    void told(const Outcome& o);
    std::shared_ptr<Router> router_;
    std::shared_ptr<Outcome> last_; // what the player was last told
    bool everOpened_ = false;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> asking_;
    // Where the worker's answers go: this object, or none once it has gone.
    struct Mailbox {
        std::mutex m;
        RouterPort* to = nullptr;
    };
    std::shared_ptr<Mailbox> mailbox_;
    QTimer check_;
    quint16 port_;
};

} // namespace qtv
