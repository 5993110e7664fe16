#include "adapters/net/Rendezvous.h"

#include "adapters/net/Background.h"
#include "adapters/net/BrokerClient.h"
#include "adapters/net/Entropy.h"

#include "net/Address.h"
#include "net/Wire.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qtv {

namespace {

constexpr const char* kCaFolder = "/etc/ssl/certs";
constexpr int kKeepAliveS = 30;

bool LibrariesReady() {
    static const bool ready = [] {
        mosquitto_lib_init();
        return true;
    }();
    return ready;
}

} // namespace

Rendezvous::Rendezvous(LobbyUrl url, QObject* parent)
    : QObject(parent), url_(std::move(url)), joiner_(Entropy64()) {
    LibrariesReady(); // once, on this thread: the libraries' set-up is not thread-safe
    heardWait_.setSingleShot(true);
    connect(&heardWait_, &QTimer::timeout, this, [this] {
        if (!hostHeard_)
            emit failed(Failure::NoRoom, {}); // a word whose host is gone
    });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (!connected_)
            fail(Failure::Unreachable, {q2::net::Fault::NoAnswerWithin, kDeadlineMs / 1000});
        else if (!hosting_ && !asked_)
            ask(); // no word that opens: someone may have put another in its place
        else if (!hosting_)
            fail(Failure::NoRoom, {});
    });
    reconnect_.setSingleShot(true);
    connect(&reconnect_, &QTimer::timeout, this, [this] {
        if (!connected_)
            fail(Failure::Unreachable, {q2::net::Fault::ConnectionLost});
    });
    restore_.setSingleShot(true);
    connect(&restore_, &QTimer::timeout, this, [this] {
        if (restoreDue_)
            publishOffer();
    });
}

Rendezvous::~Rendezvous() {
    if (!client_)
        return;
    client_->leave(); // nothing more is told to this object
    // A host's room is cleared from the broker by an empty retained word, waited for a moment
    // so that it goes before the connection does; the worker is joined, the client closed:
    // all of it after this object has gone, off the game's thread.
    std::string clear;
    if (hosting_ && connected_ && key_)
        clear = key_->topic + "/host";
    FinishInBackground([c = std::move(client_), clear] {
        if (c->worker.joinable())
            c->worker.join();
        int mid = -1;
        if (!clear.empty() && c->m &&
            mosquitto_publish(c->m, &mid, clear.c_str(), 0, nullptr, 1, true) == MOSQ_ERR_SUCCESS) {
            c->clearMid = mid;
            for (int i = 0; i < 100 && !c->cleared; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

void Rendezvous::open(const std::string& code, const q2::net::RoomWord& offer) {
    word_ = offer;
    if (client_ && code == code_) {
        publishOffer();
        return;
    }
    hosting_ = true;
    code_ = code;
    start();
}

void Rendezvous::take() {
    taken_ = true;
    publishOffer();
    // Nobody's answer or ask can change anything now: the broker stops sending them (a flood of
    // them would cost the match time). The room's word, which now says the match is on, is still
    // watched and put back if replaced, so that it stays.
    if (client_ && client_->m && key_)
        mosquitto_unsubscribe(client_->m, nullptr, (key_->topic + "/join").c_str());
}

void Rendezvous::join(const std::string& code) {
    hosting_ = false;
    code_ = code;
    start();
}

void Rendezvous::start() {
    client_ = std::make_shared<Client>();
    client_->owner = this;
    client_->host = hosting_;
    Client* c = client_.get();
    c->worker = std::thread([c, code = code_, url = url_] {
        std::optional<RoomKey> key = DeriveRoomKey(code);
        mosquitto* m = key ? mosquitto_new(nullptr, true, c) : nullptr;
        if (m) {
            mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
            // A match's packets may ride on this connection: none waits for the next.
            mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
            mosquitto_connect_callback_set(m, &Client::onConnect);
            mosquitto_message_callback_set(m, &Client::onMessage);
            mosquitto_publish_callback_set(m, &Client::onPublish);
            mosquitto_disconnect_callback_set(m, &Client::onDisconnect);
            mosquitto_subscribe_callback_set(m, &Client::onSubscribe);
            if (url.tls)
                mosquitto_tls_set(m, nullptr, kCaFolder, nullptr, nullptr, nullptr);
            // Tried once: a broker that does not answer is told by the deadline.
            mosquitto_reconnect_delay_set(m, 60, 60, false);
        }
        c->m = m;
        c->key = key;
        // The key first: the connection's news comes after it.
        c->post([key](Rendezvous* r) { r->keyed(key); });
        if (!m)
            return;
        if (mosquitto_loop_start(m) != MOSQ_ERR_SUCCESS) {
            c->post([](Rendezvous* r) { r->connected(-1); });
            return;
        }
        // A connection that fails at once (no network at all) says why.
        const int rc = mosquitto_connect_async(m, url.host.c_str(), url.port, kKeepAliveS);
        const int e = errno;
        if (rc != MOSQ_ERR_SUCCESS) {
            const q2::net::Failure why = ConnectionFailure(rc, e);
            c->post([why](Rendezvous* r) { r->dropped(why); });
        }
    });
}

void Rendezvous::keyed(std::optional<RoomKey> k) {
    if (!k) {
        fail(Failure::Unreachable, {q2::net::Fault::NoRoomKey});
        return;
    }
    key_ = std::move(k);
    // The deadline is the broker's: the key's making (slow on purpose, slower on a loaded
    // machine) is not counted.
    deadline_.start(kDeadlineMs);
}

void Rendezvous::connected(int rc) {
    if (!client_ || !client_->m || !key_ || done_)
        return;
    if (rc != 0) {
        fail(Failure::Unreachable,
             rc < 0 ? q2::net::Failure{q2::net::Fault::CannotConnect}
                    : q2::net::Failure{q2::net::Fault::Other, rc, 0, mosquitto_connack_string(rc)});
        return;
    }
    connected_ = true;
    // A room whose match is on listens to no one on it (see take()).
    if (!taken_) {
        const std::string listen = key_->topic + (hosting_ ? "/join" : "/host");
        mosquitto_subscribe(client_->m, nullptr, listen.c_str(), 1);
    }
    // What is said to this side alone: the host's word that it heard a joiner, and the packets
    // of a match the broker carries (a relayed match's host listens on while it plays).
    const std::string mine = key_->topic + (hosting_ ? "/to-host" : "/to-joiner");
    mosquitto_subscribe(client_->m, nullptr, mine.c_str(), 0);
    // The host listens to its own word too: one that anyone else put in its place is put back.
    if (hosting_)
        mosquitto_subscribe(client_->m, nullptr, (key_->topic + "/host").c_str(), 1);
    if (hosting_) {
        deadline_.stop();
        reconnect_.stop();
        // Said again: a broker that restarted has forgotten it.
        publishOffer();
        if (!announced_) {
            announced_ = true;
            emit opened();
        } else if (reconnecting_) {
            emit reopened();
        }
        reconnecting_ = false;
    }
}

void Rendezvous::subscribed() {
    // A room's word is kept by the broker and comes with the subscription: a joiner who has
    // heard none soon after has the wrong code (or the host is gone).
    if (!hosting_ && !done_)
        deadline_.start(kRetainedMs);
}

void Rendezvous::dropped(const q2::net::Failure& why) {
    // A host's broker that was reached and is lost: the client tries again (backing off) and
    // the room reopens under its code when the broker is back.
    if (hosting_ && connected_ && !done_) {
        connected_ = false;
        reconnecting_ = true;
        reconnect_.start(kReconnectMs);
        emit lost(why);
        return;
    }
    // Never reached, or a joiner's lost: either way the room cannot be found any more.
    fail(Failure::Unreachable, connected_ ? q2::net::Failure{q2::net::Fault::ConnectionLost} : why);
}

void Rendezvous::publishOffer() {
    if (!hosting_ || !client_ || !client_->m || !key_)
        return;
    q2::net::RoomWord w = word_;
    w.kind = taken_ ? q2::net::RoomWord::Taken : q2::net::RoomWord::Offer;
    lastSealed_ = SealWord(*key_, q2::net::EncodeRoomWord(w));
    const std::string topic = key_->topic + "/host";
    mosquitto_publish(client_->m, nullptr, topic.c_str(), static_cast<int>(lastSealed_.size()),
                      lastSealed_.data(), 1, true);
    restore_.start(kRestoreMs); // nothing said again before this
    restoreDue_ = false;
}

void Rendezvous::publish(const std::string& topic, const std::string& plain, int qos, bool retain) {
    if (!client_ || !client_->m || !key_)
        return;
    const std::string sealed = SealWord(*key_, plain);
    const std::string to = key_->topic + topic;
    mosquitto_publish(client_->m, nullptr, to.c_str(), static_cast<int>(sealed.size()),
                      sealed.data(), qos, retain);
}

void Rendezvous::sayHeard(std::uint64_t joiner) {
    // Once a joiner: an answer that anyone replays is not answered again.
    if (std::find(heardOf_.begin(), heardOf_.end(), joiner) != heardOf_.end())
        return;
    if (heardOf_.size() >= kHeardKept)
        heardOf_.erase(heardOf_.begin());
    heardOf_.push_back(joiner);
    publish("/to-joiner",
            q2::net::EncodeRoomWord({q2::net::RoomWord::Heard, word_.room, {}, {}, joiner}), 1,
            false);
}

namespace {

// A host's joiner as the link names it: its number in sixteen hexadecimal digits.
q2::net::Address JoinerAddress(std::uint64_t joiner) {
    static constexpr char kHex[] = "0123456789abcdef";
    q2::net::Address a;
    for (int shift = 60; shift >= 0; shift -= 4)
        a.push_back(kHex[(joiner >> shift) & 15]);
    return a;
}

} // namespace

void Rendezvous::send(const q2::net::Address& to, std::string_view bytes) {
    if (!connected_)
        return;
    std::uint64_t joiner = joiner_;
    if (hosting_) { // only ever an address this link wrote
        if (to.size() != 16 || to.find_first_not_of("0123456789abcdef") != std::string::npos)
            return;
        joiner = std::stoull(to, nullptr, 16);
    } else if (!to.empty()) {
        return;
    }
    const q2::net::RelayedPacket p{hosting_ ? word_.room : room_, joiner, std::string(bytes)};
    publish(hosting_ ? "/to-joiner" : "/to-host", q2::net::EncodeRelayed(p), 0, false);
}

std::optional<q2::net::Datagram> Rendezvous::receive() {
    if (relayed_.empty())
        return std::nullopt;
    q2::net::Datagram d = std::move(relayed_.front());
    relayed_.pop_front();
    return d;
}

void Rendezvous::restoreSoon() {
    // At once, unless the word was said within kRestoreMs: then when that time is up.
    if (restore_.isActive())
        restoreDue_ = true;
    else
        publishOffer();
}

void Rendezvous::ask() {
    if (!client_ || !client_->m || !key_)
        return;
    asked_ = true;
    q2::net::RoomWord a;
    a.kind = q2::net::RoomWord::Ask;
    publish("/join", q2::net::EncodeRoomWord(a), 1, false);
    deadline_.start(kAskMs);
}

// What is said to this side alone, opened on the client's thread: packets of a match the broker
// carries, and a host's word that it heard this joiner; for this opening of the room and this
// joiner only.
void Rendezvous::heardAlone(const std::string& plain) {
    if (!key_)
        return;
    const std::uint64_t room = hosting_ ? word_.room : room_;
    if (const std::optional<q2::net::RelayedPacket> p = q2::net::DecodeRelayed(plain)) {
        // A flood the session has not caught up with costs only itself.
        if (p->room == room && (hosting_ || p->joiner == joiner_) &&
            relayed_.size() < kRelayedKept && p->bytes.size() <= q2::net::kMaxPacket) {
            relayed_.push_back({hosting_ ? JoinerAddress(p->joiner) : "", p->bytes});
            emit arrived();
        }
    } else if (const std::optional<q2::net::RoomWord> w = q2::net::DecodeRoomWord(plain);
               w && !hosting_ && w->kind == q2::net::RoomWord::Heard && w->room == room &&
               w->joiner == joiner_ && answered_ && !hostHeard_) {
        hostHeard_ = true;
        heardWait_.stop();
        emit answerHeard();
    }
}

void Rendezvous::heard(const std::string& topic, const std::string& payload) {
    if (!key_)
        return;
    if (done_)
        return;
    // The host's own word, as the broker keeps it: anything else there was put by someone
    // else (junk, nothing, an old word) and is replaced with the word again.
    if (hosting_ && topic == key_->topic + "/host") {
        if (payload != lastSealed_ && !lastSealed_.empty())
            restoreSoon();
        return;
    }
    // Whatever the broker hands us: opened with the key, or dropped.
    std::optional<std::string> plain = OpenWord(*key_, payload);
    std::optional<q2::net::RoomWord> w = plain ? q2::net::DecodeRoomWord(*plain) : std::nullopt;
    if (!w) {
        // Sealed with the room's key, and of another version of the game: its host's.
        if (!hosting_ && plain && topic == key_->topic + "/host" &&
            q2::net::RoomWordVersion(*plain).value_or(q2::net::kRoomVersion) !=
                q2::net::kRoomVersion)
            fail(Failure::OtherVersion, {});
        return;
    }
    if (hosting_) {
        if (taken_)
            return; // anything on the room that came before the broker stopped sending it
        if (topic == key_->topic + "/join" && w->kind == q2::net::RoomWord::Answer &&
            w->room == word_.room) {
            sayHeard(w->joiner);
            emit answered(*w);
        } else if (topic == key_->topic + "/join" && w->kind == q2::net::RoomWord::Ask) {
            restoreSoon(); // a joiner heard no word it could open (or asks are replayed)
        }
        return;
    }
    if (topic != key_->topic + "/host")
        return;
    if (w->kind == q2::net::RoomWord::Taken) {
        fail(Failure::Busy, {});
        return;
    }
    if (w->kind != q2::net::RoomWord::Offer)
        return;
    done_ = true;
    deadline_.stop();
    room_ = w->room;
    emit offered(*w);
}

void Rendezvous::answer(const q2::net::RoomWord& word) {
    if (hosting_ || !key_ || !client_ || !client_->m || !done_ || answered_)
        return;
    q2::net::RoomWord a = word;
    a.kind = q2::net::RoomWord::Answer;
    a.room = room_;
    a.joiner = joiner_;
    answered_ = true;
    publish("/join", q2::net::EncodeRoomWord(a), 1, false);
    heardWait_.start(kHeardMs);
}

void Rendezvous::fail(Failure why, const q2::net::Failure& detail) {
    if (done_)
        return;
    done_ = true;
    deadline_.stop();
    emit failed(why, detail);
}

} // namespace qtv
