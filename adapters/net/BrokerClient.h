// The rendezvous's own client of the broker (libmosquitto), for adapters/net/Rendezvous.cpp
// alone: what runs on the client's thread, and how it reaches the rendezvous's.
#pragma once

#include "adapters/net/Rendezvous.h"

#include <QMetaObject>
#include <QString>

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qtv {

// Why a connection to the broker failed or ended, from libmosquitto's code and the socket's
// errno.
inline q2::net::Failure ConnectionFailure(int rc, int e) {
    using q2::net::Fault;
    return rc == MOSQ_ERR_CONN_LOST   ? q2::net::Failure{Fault::ConnectionLost}
           : rc == MOSQ_ERR_KEEPALIVE ? q2::net::Failure{Fault::TimedOut}
           : rc != MOSQ_ERR_ERRNO ? q2::net::Failure{Fault::Other, rc, 0, mosquitto_strerror(rc)}
           : e == ECONNREFUSED    ? q2::net::Failure{Fault::ConnectionRefused}
           : e == ETIMEDOUT       ? q2::net::Failure{Fault::TimedOut}
           : e == EHOSTUNREACH || e == ENETUNREACH ? q2::net::Failure{Fault::NoRoute}
                                                   : q2::net::Failure{Fault::ConnectFailed, e};
}

// The broker's client and the thread that derives the key and connects (a name's lookup may
// take a while): the game's thread never waits for either. The client's callbacks run on
// libmosquitto's thread and hand what they hear to the owner's thread, while there is one:
// the client outlives its owner to clear the room (see ~Rendezvous).
struct Rendezvous::Client {
    std::mutex ownerLock;
    Rendezvous* owner = nullptr;
    mosquitto* m = nullptr;
    std::thread worker;
    std::atomic<int> clearMid{-1};    // the host's clearing word
    std::atomic<bool> cleared{false}; // ... acknowledged by the broker
    bool host = false;                // a host connects again when the broker is lost
    // The room's key, made before the client's thread starts: what is said to this side alone
    // is opened there first, so that a flood of junk on it costs the game's thread nothing.
    std::optional<RoomKey> key;

    ~Client() {
        if (worker.joinable())
            worker.join();
        if (m) {
            mosquitto_disconnect(m);
            mosquitto_loop_stop(m, false);
            mosquitto_destroy(m);
        }
    }

    // `f` runs on the owner's thread, with the owner, unless the owner has gone.
    template <class F> void post(F f) {
        std::lock_guard<std::mutex> lock(ownerLock);
        if (Rendezvous* r = owner)
            QMetaObject::invokeMethod(
                r, [r, f] { f(r); }, Qt::QueuedConnection);
    }
    void leave() {
        std::lock_guard<std::mutex> lock(ownerLock);
        owner = nullptr;
    }

    static void onConnect(mosquitto* m, void* self, int rc) {
        auto* c = static_cast<Client*>(self);
        // Connected once, a host's client connects again by itself when the broker is lost
        // (set here, on the client's thread, where it is read).
        if (rc == 0 && c->host)
            mosquitto_reconnect_delay_set(m, 1, 3, false);
        c->post([rc](Rendezvous* r) { r->connected(rc); });
    }
    static void onMessage(mosquitto*, void* self, const mosquitto_message* msg) {
        auto* c = static_cast<Client*>(self);
        std::string topic = msg->topic ? msg->topic : "";
        std::string payload(static_cast<const char*>(msg->payload),
                            static_cast<std::size_t>(std::max(0, msg->payloadlen)));
        // What is said to this side alone is opened here, once: junk never reaches the
        // owner's thread, and what opens goes there as plain text.
        if (c->key && topic == c->key->topic + (c->host ? "/to-host" : "/to-joiner")) {
            if (std::optional<std::string> plain = OpenWord(*c->key, payload))
                c->post([plain = std::move(*plain)](Rendezvous* r) { r->heardAlone(plain); });
            return;
        }
        c->post([topic, payload](Rendezvous* r) { r->heard(topic, payload); });
    }
    static void onSubscribe(mosquitto*, void* self, int, int, const int*) {
        static_cast<Client*>(self)->post([](Rendezvous* r) { r->subscribed(); });
    }
    static void onDisconnect(mosquitto*, void* self, int rc) {
        const int e = errno; // the socket's, on this thread
        if (rc == 0)
            return;
        const q2::net::Failure why = ConnectionFailure(rc, e);
        static_cast<Client*>(self)->post([why](Rendezvous* r) { r->dropped(why); });
    }
    static void onPublish(mosquitto*, void* self, int mid) {
        auto* c = static_cast<Client*>(self);
        if (mid == c->clearMid)
            c->cleared = true;
    }
};

} // namespace qtv
