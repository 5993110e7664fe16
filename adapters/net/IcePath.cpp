// GLib's headers name a member "signals", a word Qt defines: they come before Qt's.
#include <agent.h>

#include "adapters/net/IcePath.h"

#include "adapters/net/RouterPort.h"

#include "net/Address.h"

#include <QHostAddress>

#include <net/if.h>
#include <netinet/in.h>

namespace qtv {

namespace {

// Whether every address of this machine in a description is one that no one outside its
// own network reaches (private, shared, unique local, link-local): such a machine is behind
// a router, and a STUN server that answers always gives it an address outside.
bool OnlyInsideAddresses(const std::string& description) {
    static const std::pair<QHostAddress, int> kInsideV6 =
        QHostAddress::parseSubnet(QStringLiteral("fc00::/7"));
    bool any = false;
    std::size_t at = 0;
    // "a=candidate:1 1 UDP 2015363327 10.2.0.2 53406 typ host"
    while ((at = description.find("a=candidate:", at)) != std::string::npos) {
        const std::size_t end = description.find('\n', at);
        const QStringList f = QString::fromStdString(description.substr(at, end - at))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        at = end;
        if (f.size() < 8 || f[7].trimmed() != QLatin1String("host"))
            continue;
        const QHostAddress a(f[4]);
        if (a.isNull())
            continue;
        any = true;
        // IPv4: the ranges a router inside another network reports (the same test).
        const bool inside = a.protocol() == QAbstractSocket::IPv4Protocol
                                ? IsUnreachableOutside(a.toString().toStdString())
                                : a.isLinkLocal() || a.isLoopback() ||
                                      a.isInSubnet(kInsideV6.first, kInsideV6.second);
        if (!inside)
            return false;
    }
    return any;
}

bool IsAddress(const std::string& host) {
    NiceAddress a;
    nice_address_init(&a);
    return nice_address_set_from_string(&a, host.c_str());
}

// An address and port as every one is written; a link-local one with its link's name (the
// zone: "[fe80::1%eth0]:40000"), without which it names no machine. The pair's two ends share
// one link: the local end's zone is both's.
std::string PathEnd(const NiceAddress& a, const NiceAddress& local) {
    char text[NICE_ADDRESS_STRING_LEN];
    nice_address_to_string(&a, text);
    std::string host = text;
    if (nice_address_ip_version(&a) == 6 && IN6_IS_ADDR_LINKLOCAL(&a.s.ip6.sin6_addr) &&
        host.find('%') == std::string::npos) {
        char zone[IF_NAMESIZE];
        if (local.s.ip6.sin6_scope_id != 0 && if_indextoname(local.s.ip6.sin6_scope_id, zone))
            host += std::string("%") + zone;
    }
    return q2::net::HostPortText(host, static_cast<int>(nice_address_get_port(&a)));
}

void DropProbe(NiceAgent* agent, unsigned stream) {
    if (stream != 0)
        nice_agent_attach_recv(agent, stream, 1, g_main_context_default(), nullptr, nullptr);
    g_object_unref(agent);
}

} // namespace

IcePath::IcePath(bool controlling, const IceServers& servers, QObject* parent)
    : QObject(parent), servers_(servers), controlling_(controlling), relayAsked_(servers.relay()) {
    makeAgent();
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (!ready_)
            fail(noPath());
    });
}

IcePath::~IcePath() {
    dropAgent();
    if (probe_) {
        g_signal_handlers_disconnect_by_data(probe_, this);
        DropProbe(probe_, probeStream_);
    }
}

void IcePath::makeAgent() {
    // No consent checks of the agent's own: one that goes unanswered for a few seconds fails
    // the pair, and a network that blinks for three seconds would end a match that its own
    // silence limit lets live. That limit is the match's consent: it stops writing to a side
    // that has not answered for five seconds. The agent keeps the pair's mappings alive.
    agent_ = nice_agent_new_full(g_main_context_default(), NICE_COMPATIBILITY_RFC5245,
                                 NICE_AGENT_OPTION_NONE);
    if (!agent_)
        return; // told when gathering
    g_object_set(agent_, "controlling-mode", controlling_ ? TRUE : FALSE, "upnp", FALSE,
                 // The match's datagrams go over UDP alone: TCP candidates would only
                 // double the pairs to check.
                 "ice-tcp", FALSE, nullptr);
    stream_ = nice_agent_add_stream(agent_, 1);
    g_signal_connect(agent_, "candidate-gathering-done", G_CALLBACK(&IcePath::onGatheringDone),
                     this);
    g_signal_connect(agent_, "component-state-changed", G_CALLBACK(&IcePath::onStateChanged), this);
    nice_agent_attach_recv(agent_, stream_, 1, g_main_context_default(), &IcePath::onReceived,
                           this);
}

void IcePath::dropAgent() {
    if (!agent_)
        return;
    g_signal_handlers_disconnect_by_data(agent_, this);
    if (stream_ != 0) {
        nice_agent_attach_recv(agent_, stream_, 1, g_main_context_default(), nullptr, nullptr);
        nice_agent_remove_stream(agent_, stream_);
    }
    g_object_unref(agent_);
    agent_ = nullptr;
}

void IcePath::gather() {
    // The agent takes the servers by address: their names are looked up first, both at once,
    // as every name is (given up after a while: a resolver may never answer). A server whose
    // name is not found is left out.
    const std::pair<std::string*, NameLookup*> servers[] = {{&servers_.stunHost, &stunLookup_},
                                                            {&servers_.turnHost, &turnLookup_}};
    for (const auto& server : servers) {
        // Named, not bound: clang 14 captures no structured binding in a lambda.
        std::string* const host = server.first;
        NameLookup* const lookup = server.second;
        if (host->empty() || IsAddress(*host))
            continue;
        ++lookups_;
        const QString name = QString::fromStdString(*host);
        lookup->start(
            name,
            [this, host](const QString& address) {
                *host = address.toStdString();
                looked();
            },
            [this, host, name] {
                host->clear();
                emit serverNotFound(name);
                looked();
            });
    }
    if (lookups_ == 0)
        startGathering();
}

void IcePath::looked() {
    if (--lookups_ == 0)
        startGathering();
}

void IcePath::startGathering() {
    if (over_)
        return;
    if (!agent_ || stream_ == 0) {
        fail({q2::net::Fault::CannotGather});
        return;
    }
    if (!servers_.stunHost.empty())
        g_object_set(agent_, "stun-server", servers_.stunHost.c_str(), "stun-server-port",
                     static_cast<guint>(servers_.stunPort), nullptr);
    if (servers_.relay())
        nice_agent_set_relay_info(agent_, stream_, 1, servers_.turnHost.c_str(),
                                  static_cast<guint>(servers_.turnPort), servers_.turnUser.c_str(),
                                  servers_.turnPassword.c_str(), NICE_RELAY_TYPE_TURN_UDP);
    if (!nice_agent_gather_candidates(agent_, stream_))
        fail({q2::net::Fault::CannotGather});
}

void IcePath::onGatheringDone(NiceAgent* agent, unsigned, void* self) {
    auto* p = static_cast<IcePath*>(self);
    gchar* sdp = nice_agent_generate_local_sdp(agent);
    p->local_ = sdp ? sdp : "";
    g_free(sdp);
    // The relay answers an allocation with an address or not at all: none means it refused
    // the user and password, or could not be reached.
    if (p->servers_.relay() && p->local_.find(" typ relay") == std::string::npos) {
        QTimer::singleShot(0, p, &IcePath::probeRelay); // said once it is known which
        // A relay that failed takes the STUN server's address with it: gathered again without
        // the relay, so that what the routers allow without one still works.
        if (!p->servers_.stunHost.empty() && p->local_.find(" typ srflx") == std::string::npos) {
            QTimer::singleShot(0, p, &IcePath::gatherWithoutRelay); // not under the agent's signal
            return;
        }
    }
    // A machine behind a router given no address outside it: its STUN server did not answer.
    if (!p->servers_.stunHost.empty() && p->local_.find(" typ srflx") == std::string::npos &&
        p->local_.find(" typ relay") == std::string::npos && OnlyInsideAddresses(p->local_)) {
        p->stunSilent_ = true;
        emit p->stunSilent(QString::fromStdString(
            q2::net::HostPortText(p->servers_.stunHost, p->servers_.stunPort)));
    }
    emit p->gathered();
}

void IcePath::probeRelay() {
    relayText_ = q2::net::HostPortText(servers_.turnHost, servers_.turnPort);
    // A relay answers a plain STUN ask as any STUN server does: one that gives this side an
    // address outside its router is there and refused the user or password; one that gives
    // none to a machine with only inside addresses (which a STUN server always maps) does not
    // answer. Anything else is not told apart. The checks do not wait for it.
    probe_ = nice_agent_new_full(g_main_context_default(), NICE_COMPATIBILITY_RFC5245,
                                 NICE_AGENT_OPTION_NONE);
    const unsigned stream = probe_ ? nice_agent_add_stream(probe_, 1) : 0;
    probeStream_ = stream;
    if (stream != 0) {
        // Asked three times in under two seconds (200, 400, 800 ms): a relay that is there
        // answers in a round trip.
        g_object_set(probe_, "upnp", FALSE, "ice-tcp", FALSE, "stun-server",
                     servers_.turnHost.c_str(), "stun-server-port",
                     static_cast<guint>(servers_.turnPort), "stun-initial-timeout", 200u,
                     "stun-max-retransmissions", 2u, nullptr);
        g_signal_connect(probe_, "candidate-gathering-done", G_CALLBACK(&IcePath::onProbed), this);
        g_signal_connect(probe_, "new-candidate-full", G_CALLBACK(&IcePath::onProbeCandidate),
                         this);
        // The agent reads its sockets (and so the relay's answer) only with a receiver.
        nice_agent_attach_recv(
            probe_, stream, 1, g_main_context_default(),
            [](NiceAgent*, guint, guint, guint, gchar*, gpointer) {}, nullptr);
        if (nice_agent_gather_candidates(probe_, stream))
            return;
    }
    // No probe to be had: said at once, untold which (and nobody waits for it).
    if (probe_) {
        g_signal_handlers_disconnect_by_data(probe_, this);
        DropProbe(probe_, probeStream_);
        probe_ = nullptr;
    }
    emit relayRefused(QString::fromStdString(relayText_), RelayFailure::Untold);
}

void IcePath::onProbed(NiceAgent* agent, unsigned, void* self) {
    auto* p = static_cast<IcePath*>(self);
    gchar* sdp = nice_agent_generate_local_sdp(agent);
    const std::string seen = sdp ? sdp : "";
    g_free(sdp);
    p->probed(seen.find(" typ srflx") != std::string::npos ? RelayFailure::Refused
              : OnlyInsideAddresses(seen)                  ? RelayFailure::Silent
                                                           : RelayFailure::Untold);
}

void IcePath::onProbeCandidate(NiceAgent*, NiceCandidate* c, void* self) {
    // The relay's answer, at once: gathering the rest may take seconds more.
    if (c->type == NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE)
        static_cast<IcePath*>(self)->probed(RelayFailure::Refused);
}

void IcePath::probed(RelayFailure why) {
    if (!probe_)
        return;
    // The probe goes once its signal has returned (whether or not this path is still there).
    g_signal_handlers_disconnect_by_data(probe_, this);
    QTimer::singleShot(0, [agent = probe_, stream = probeStream_] { DropProbe(agent, stream); });
    probe_ = nullptr;
    emit relayRefused(QString::fromStdString(relayText_), why);
}

void IcePath::gatherWithoutRelay() {
    if (over_)
        return;
    servers_.turnHost.clear();
    dropAgent();
    makeAgent();
    startGathering();
}

bool IcePath::setRemote(const std::string& description) {
    if (over_ || !agent_)
        return false;
    // The other side's words, however they came: the agent reads them and takes what is a
    // candidate; nothing else is done with them.
    if (nice_agent_parse_remote_sdp(agent_, description.c_str()) <= 0) {
        fail({q2::net::Fault::RemoteUnreadable});
        return false;
    }
    deadline_.start(kCheckMs);
    return true;
}

void IcePath::onStateChanged(NiceAgent* agent, unsigned stream, unsigned component, unsigned state,
                             void* self) {
    auto* p = static_cast<IcePath*>(self);
    if (state == NICE_COMPONENT_STATE_FAILED) {
        p->fail(p->ready_ ? q2::net::Failure{q2::net::Fault::PathStopped} : p->noPath());
        return;
    }
    // Connected: a pair answered and is chosen (nominated at once); the checks of pairs that
    // might be better go on (they fail only after their retransmissions, seconds later), and
    // the agent moves to a better one if it answers. The match need not wait for them.
    if ((state != NICE_COMPONENT_STATE_CONNECTED && state != NICE_COMPONENT_STATE_READY) ||
        p->ready_)
        return;
    NiceCandidate *local = nullptr, *remote = nullptr;
    if (!nice_agent_get_selected_pair(agent, stream, component, &local, &remote))
        return;
    p->ready_ = true;
    p->deadline_.stop();
    const bool relayed =
        local->type == NICE_CANDIDATE_TYPE_RELAYED || remote->type == NICE_CANDIDATE_TYPE_RELAYED;
    const bool hosts =
        local->type == NICE_CANDIDATE_TYPE_HOST && remote->type == NICE_CANDIDATE_TYPE_HOST;
    const Kind kind = relayed ? Kind::Relayed : hosts ? Kind::Direct : Kind::ThroughNat;
    p->kind_ = kind;
    const std::string there = PathEnd(remote->addr, local->addr);
    const QString pair = QString::fromStdString(PathEnd(local->addr, local->addr) + " - " + there);
    p->remote_ = QString::fromStdString(there);
    emit p->opened(kind, pair);
}

void IcePath::onReceived(NiceAgent*, unsigned, unsigned, unsigned len, char* buf, void* self) {
    auto* p = static_cast<IcePath*>(self);
    // Bounded: a flood waits nowhere but here, and what is over the bound is dropped.
    if (p->over_ || p->in_.size() >= 1024)
        return;
    p->in_.emplace_back(buf, len);
    emit p->arrived();
}

void IcePath::send(const q2::net::Address& to, std::string_view bytes) {
    if (to.empty() && ready_ && !over_ && agent_)
        nice_agent_send(agent_, stream_, 1, static_cast<guint>(bytes.size()), bytes.data());
}

std::optional<q2::net::Datagram> IcePath::receive() {
    if (in_.empty())
        return std::nullopt;
    q2::net::Datagram d{{}, std::move(in_.front())};
    in_.pop_front();
    return d;
}

q2::net::Failure IcePath::noPath() const {
    // With a relay, not even it joins them (one side's relay refused it, or the other side has
    // none and its router lets nothing in); without a STUN server's answer, this side's outside
    // address is unknown and the other could not reach it; otherwise both routers give another
    // outside port for every destination (symmetric NATs): only a relay both reach joins them.
    return {relayAsked_   ? q2::net::Fault::NoPathEvenRelayed
            : stunSilent_ ? q2::net::Fault::StunSilent
                          : q2::net::Fault::NoDirectPath};
}

void IcePath::fail(const q2::net::Failure& why) {
    if (over_)
        return;
    over_ = true;
    deadline_.stop();
    emit failed(why);
}

} // namespace qtv
