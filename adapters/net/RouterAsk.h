// The asking of the home router itself, for adapters/net/RouterPort.cpp alone: UPnP IGD
// (miniupnpc) and NAT-PMP (natpmp), on the forwarding's own thread, and what they found.
#pragma once

#include "adapters/net/RouterPort.h"

#include "net/Address.h"

#include <QString>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qtv {

inline constexpr int kDiscoverMs = 1000; // UPnP: how long routers may take to answer the search
inline constexpr int kNatPmpMs = 1000;   // NAT-PMP: how long the router may take, each request
inline constexpr const char* kDescription = "Quendle 2";
inline constexpr unsigned kPortsToTry = 8; // outside ports asked for, from our own up

// What the asking found, for the player.
struct RouterPort::Outcome {
    enum Kind { Opened, Refused, BehindNat } kind = Refused;
    std::string address; // Opened: the outside address and port
    QString how;         // Opened: "UPnP", "NAT-PMP"
    q2::net::Why why;    // Refused
    bool again = false;  // Opened: the router had lost the forwarding and made it again
};

// Whether anything answers at the host and port of an http:// URL within half a second: a
// router's UPnP daemon that restarted listens elsewhere, and the library, asked at the old
// place, prints its failure to our standard error.
// Whether this machine has a route to the local network's UPnP group at all (connecting a
// datagram socket only looks the route up). Without one the library's search fails, and says
// so on standard error itself.
inline bool CanSearch() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(1900);
    inet_pton(AF_INET, "239.255.255.250", &group.sin_addr);
    const bool routed = ::connect(s, reinterpret_cast<sockaddr*>(&group), sizeof group) == 0;
    ::close(s);
    return routed;
}

inline bool Answers(const char* url) {
    const std::string u = url ? url : "";
    if (u.rfind("http://", 0) != 0)
        return false;
    const std::string rest = u.substr(7);
    q2::net::HostPort hp;
    std::string why;
    if (!q2::net::ParseHostPort(rest.substr(0, rest.find('/')), 80, hp, why))
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(hp.port);
    if (inet_pton(AF_INET, hp.host.c_str(), &to.sin_addr) != 1)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        ok = poll(&p, 1, 500) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
             error == 0;
    }
    close(fd);
    return ok;
}

// What is mapped, by which method: kept for the checks, the renewal and the removal. Used on
// the asking thread only (and by the removal, once that thread has ended).
struct RouterPort::Router {
    enum { None, Upnp, NatPmp } method = None;
    UPNPUrls urls{};
    IGDdatas data{};
    char lan[64] = {};
    bool haveUrls = false;
    bool behindNat = false; // the router's own outside address is not a public one
    quint16 outside = 0;    // the router's port that forwards to ours
    std::chrono::steady_clock::time_point mappedAt{};
    std::uint32_t epoch = 0; // NAT-PMP: the router's seconds since its start, when last asked
    std::chrono::steady_clock::time_point epochAt{};

    ~Router() { forget(); }

    void forget() {
        if (haveUrls)
            FreeUPNPUrls(&urls);
        haveUrls = false;
    }

    // UPnP: finds the router (again when the one known stopped answering).
    bool discover(q2::net::Why& why) {
        if (haveUrls && !Answers(urls.controlURL))
            forget();
        if (haveUrls)
            return true;
        if (!CanSearch()) {
            why = {{q2::net::Fault::NoUpnpRouter}};
            return false;
        }
        int error = 0;
        // One search, for a gateway only: searching every kind of device waits the delay
        // once a kind.
        UPNPDev* devices =
            upnpDiscoverDevice("urn:schemas-upnp-org:device:InternetGatewayDevice:1", kDiscoverMs,
                               nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
        if (!devices) {
            why = {{q2::net::Fault::NoUpnpRouter}};
            return false;
        }
#if MINIUPNPC_API_VERSION >= 18
        // 1: connected; 2: connected, with a reserved outside address; 3: not connected.
        char wan[64] = {};
        const int found = UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof lan, wan, sizeof wan);
        const bool reserved = found == 2;
        const bool connected = found == 1 || found == 2;
#else
        // 1: connected; 2: not connected.
        const int found = UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof lan);
        const bool reserved = false;
        const bool connected = found == 1;
#endif
        freeUPNPDevlist(devices);
        if (found == 0) {
            why = {{q2::net::Fault::NoUpnpRouter}};
            return false;
        }
        haveUrls = true;
        if (reserved) {
            behindNat = true;
            return false;
        }
        if (!connected) {
            // A router behind the provider's NAT may call itself not connected, yet tell its
            // outside address.
            char ext[40] = {};
            if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, ext) ==
                    UPNPCOMMAND_SUCCESS &&
                IsUnreachableOutside(ext))
                behindNat = true;
            else
                why = {{q2::net::Fault::UpnpNotConnected}};
            return false;
        }
        return true;
    }

    // Whether the router forwards its port `outside` to our `port`.
    bool upnpOurs(quint16 outside, quint16 port) {
        const std::string e = std::to_string(outside);
        char client[64] = {}, intPort[8] = {}, desc[80] = {}, enabled[8] = {}, lease[16] = {};
        return UPNP_GetSpecificPortMappingEntry(urls.controlURL, data.first.servicetype, e.c_str(),
                                                "UDP", nullptr, client, intPort, desc, enabled,
                                                lease) == UPNPCOMMAND_SUCCESS &&
               std::strcmp(client, lan) == 0 && std::atoi(intPort) == port;
    }

    // Maps our `port` from the first outside port, `from` up, that the router gives us:
    // another machine of the home may hold one (a second host).
    bool upnpMap(quint16 port, quint16 from, q2::net::Why& why) {
        const std::string p = std::to_string(port), lease = std::to_string(kLeaseS);
        for (unsigned e = from; e < from + kPortsToTry && e <= 65535; ++e) {
            const std::string ext = std::to_string(e);
            const int r =
                UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, ext.c_str(), p.c_str(),
                                    lan, kDescription, "UDP", nullptr, lease.c_str());
            // 718, ConflictInMappingEntry: taken, unless by us (a run before).
            if (r == UPNPCOMMAND_SUCCESS || (r == 718 && upnpOurs(static_cast<quint16>(e), port))) {
                outside = static_cast<quint16>(e);
                mappedAt = std::chrono::steady_clock::now();
                return true;
            }
            if (r != 718) {
                why = {{q2::net::Fault::UpnpRefused, r, 0, strupnperror(r)}};
                return false;
            }
        }
        why = {{q2::net::Fault::UpnpPortsTaken, from,
                static_cast<int>(std::min(65535u, from + kPortsToTry - 1u))}};
        return false;
    }

    // UPnP: makes sure the port is forwarded (`known`: it was, by UPnP).
    Outcome upnp(quint16 port, bool known) {
        Outcome o;
        if (!discover(o.why)) {
            o.kind = behindNat ? Outcome::BehindNat : Outcome::Refused;
            return o;
        }
        // The outside address first: behind another NAT, a forwarding would serve nobody.
        char ext[40] = {};
        const int r = UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, ext);
        if (r == UPNPCOMMAND_SUCCESS && IsUnreachableOutside(ext)) {
            behindNat = true;
            o.kind = Outcome::BehindNat;
            return o;
        }
        if (r != UPNPCOMMAND_SUCCESS || !ext[0] || std::strcmp(ext, "0.0.0.0") == 0) {
            o.why = {{q2::net::Fault::UpnpNoOutsideAddress}};
            return o;
        }
        if (known && upnpOurs(outside, port)) {
            // Still forwarded: renewed at half the lease.
            if (std::chrono::steady_clock::now() - mappedAt >= std::chrono::seconds(kLeaseS / 2))
                upnpMap(port, outside, o.why);
        } else if (upnpMap(port, known ? outside : port, o.why)) {
            o.again = known;
        } else {
            return o;
        }
        method = Upnp;
        o.kind = Outcome::Opened;
        o.how = QStringLiteral("UPnP");
        o.address = std::string(ext) + ":" + std::to_string(outside);
        return o;
    }

    // One NAT-PMP request and its answer, within kNatPmpMs.
    static int natpmpAsk(natpmp_t& n, natpmpresp_t& out) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kNatPmpMs);
        int r = NATPMP_TRYAGAIN;
        while (r == NATPMP_TRYAGAIN && std::chrono::steady_clock::now() < deadline) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(n.s, &fds);
            timeval timeout{};
            getnatpmprequesttimeout(&n, &timeout);
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break;
            if (timeout.tv_sec * 1000000 + timeout.tv_usec > left) {
                timeout.tv_sec = static_cast<time_t>(left / 1000000);
                timeout.tv_usec = static_cast<suseconds_t>(left % 1000000);
            }
            select(n.s + 1, &fds, nullptr, nullptr, &timeout);
            r = readnatpmpresponseorretry(&n, &out);
        }
        return r;
    }

    // NAT-PMP: asks for the mapping for `lifetime` seconds (0 removes it); `known`: it was
    // mapped by NAT-PMP. Asked again at every check: the router's epoch tells whether it
    // restarted (and forgot it) since.
    Outcome natpmp(quint16 port, std::uint32_t lifetime, bool known) {
        Outcome o;
        natpmp_t n;
        if (initnatpmp(&n, 0, 0) < 0) {
            o.why = {{q2::net::Fault::NatPmpNoGateway}};
            return o;
        }
        natpmpresp_t resp{};
        const int asked = sendpublicaddressrequest(&n) < 0 ? -1 : natpmpAsk(n, resp);
        if (asked < 0) {
            closenatpmp(&n);
            // "Network failure": the router has no outside address to give.
            o.why = {{asked == NATPMP_ERR_NETWORKFAILURE ? q2::net::Fault::NatPmpNoPublicAddress
                                                         : q2::net::Fault::NoNatPmpRouter}};
            return o;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &resp.pnu.publicaddress.addr, text, sizeof text);
        const std::string ip = text;
        // Its seconds since it started, against what they should be by now (less than 7/8 of
        // them: it restarted).
        const auto now = std::chrono::steady_clock::now();
        const auto since = std::chrono::duration_cast<std::chrono::seconds>(now - epochAt).count();
        const bool restarted =
            known && std::uint64_t(resp.epoch) * 8 < (std::uint64_t(epoch) + since) * 7;
        epoch = resp.epoch;
        epochAt = now;
        if (lifetime > 0 && IsUnreachableOutside(ip)) {
            closenatpmp(&n);
            behindNat = true;
            o.kind = Outcome::BehindNat;
            return o;
        }
        const quint16 wished = known ? outside : port;
        const int sent = sendnewportmappingrequest(&n, NATPMP_PROTOCOL_UDP, port, wished, lifetime);
        const int r = sent < 0 ? sent : natpmpAsk(n, resp);
        closenatpmp(&n);
        if (r < 0) {
            o.why = {{q2::net::Fault::NatPmpRefused, r}};
            return o;
        }
        if (lifetime == 0)
            return o;
        outside = resp.pnu.newportmapping.mappedpublicport;
        method = NatPmp;
        o.kind = Outcome::Opened;
        o.how = QStringLiteral("NAT-PMP");
        o.address = ip + ":" + std::to_string(outside);
        o.again = restarted;
        return o;
    }

    // Makes sure the port is forwarded, by the method that did it last, else by either.
    Outcome ensure(quint16 port) {
        behindNat = false;
        const auto was = method;
        if (was == Upnp) {
            Outcome o = upnp(port, true);
            if (o.kind != Outcome::Refused)
                return o;
        } else if (was == NatPmp) {
            Outcome o = natpmp(port, kLeaseS, true);
            if (o.kind != Outcome::Refused)
                return o;
        }
        // First, or the method that worked stopped working: from the start. Once the known
        // method failed, a forwarding made now is made again, by whichever method (the same
        // one too: a router's daemon that restarted between the two asks answers the second).
        method = None;
        Outcome u = upnp(port, false);
        u.again = u.kind == Outcome::Opened && was != None;
        if (u.kind != Outcome::Refused)
            return u;
        Outcome n = natpmp(port, kLeaseS, false);
        n.again = n.kind == Outcome::Opened && was != None;
        if (n.kind != Outcome::Refused)
            return n;
        n.why.insert(n.why.begin(), u.why.begin(), u.why.end());
        return n;
    }

    void remove(quint16 port) {
        if (method == Upnp) {
            q2::net::Why why;
            // Where the router's daemon answers now: it may have restarted elsewhere.
            if (discover(why)) {
                const std::string e = std::to_string(outside);
                UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, e.c_str(), "UDP",
                                       nullptr);
            }
        } else if (method == NatPmp) {
            natpmp(port, 0, true); // a lifetime of 0 removes it
        }
        method = None;
    }
};

} // namespace qtv
