#include "platform/qt/RouterPort.h"

#include <QMetaObject>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <sys/select.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace qtv {

namespace {

constexpr int kDiscoverMs = 1000; // UPnP: how long routers may take to answer the search
constexpr int kNatPmpMs = 1000;   // NAT-PMP: how long the router may take, each request
constexpr const char* kDescription = "Quendle 2";

} // namespace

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

// What is mapped, by which method: kept for the renewal and the removal.
struct RouterPort::Router {
    std::mutex m;
    enum { None, Upnp, NatPmp } method = None;
    UPNPUrls urls{};
    IGDdatas data{};
    char lan[64] = {};
    bool haveUrls = false;
    bool behindNat = false; // the router's own outside address is not a public one

    ~Router() {
        if (haveUrls)
            FreeUPNPUrls(&urls);
    }

    // UPnP: finds the router (once), maps the port; the external address, or why not.
    bool upnp(quint16 port, std::string& address, std::string& why) {
        if (!haveUrls) {
            int error = 0;
            // One search, for a gateway only: searching every kind of device waits the
            // delay once a kind.
            UPNPDev* devices = upnpDiscoverDevice(
                "urn:schemas-upnp-org:device:InternetGatewayDevice:1", kDiscoverMs, nullptr,
                nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
            if (!devices) {
                why = "no UPnP router answered";
                return false;
            }
#if MINIUPNPC_API_VERSION >= 18
            // 1: connected; 2: connected, with a reserved outside address; 3: not connected.
            char wan[64] = {};
            const int found =
                UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof lan, wan, sizeof wan);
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
                why = "no UPnP router answered";
                return false;
            }
            haveUrls = true;
            if (reserved) {
                behindNat = true;
                return false;
            }
            if (!connected) {
                // A router behind the provider's NAT may call itself not connected, yet
                // tell its outside address.
                char ext[40] = {};
                if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, ext) ==
                        UPNPCOMMAND_SUCCESS &&
                    IsUnreachableOutside(ext))
                    behindNat = true;
                else
                    why = "the UPnP router is not connected";
                return false;
            }
        }
        // The outside address first: behind another NAT, a forwarding would serve nobody.
        char ext[40] = {};
        int r = UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, ext);
        if (r == UPNPCOMMAND_SUCCESS && IsUnreachableOutside(ext)) {
            behindNat = true;
            return false;
        }
        if (r != UPNPCOMMAND_SUCCESS || std::strcmp(ext, "0.0.0.0") == 0)
            ext[0] = '\0';
        const std::string p = std::to_string(port), lease = std::to_string(kLeaseS);
        r = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, p.c_str(), p.c_str(), lan,
                                kDescription, "UDP", nullptr, lease.c_str());
        if (r != UPNPCOMMAND_SUCCESS) {
            why = std::string("UPnP: ") + strupnperror(r);
            return false;
        }
        if (!ext[0]) {
            why = "UPnP: the router gives no outside address";
            UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, p.c_str(), "UDP",
                                   nullptr);
            return false;
        }
        address = std::string(ext) + ":" + p;
        method = Upnp;
        return true;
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

    bool natpmp(quint16 port, std::uint32_t lifetime, std::string& address, std::string& why) {
        natpmp_t n;
        if (initnatpmp(&n, 0, 0) < 0) {
            why = "NAT-PMP: no default gateway";
            return false;
        }
        natpmpresp_t resp{};
        std::string ip;
        const int asked = sendpublicaddressrequest(&n) < 0 ? -1 : natpmpAsk(n, resp);
        if (asked < 0) {
            closenatpmp(&n);
            // "Network failure": the router has no outside address to give.
            why = asked == NATPMP_ERR_NETWORKFAILURE
                      ? "the NAT-PMP router has no public outside address (it may be behind "
                        "another NAT)"
                      : "no NAT-PMP router answered";
            return false;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &resp.pnu.publicaddress.addr, text, sizeof text);
        ip = text;
        if (lifetime > 0 && IsUnreachableOutside(ip)) {
            closenatpmp(&n);
            behindNat = true;
            return false;
        }
        const int sent = sendnewportmappingrequest(&n, NATPMP_PROTOCOL_UDP, port, port, lifetime);
        const int r = sent < 0 ? sent : natpmpAsk(n, resp);
        closenatpmp(&n);
        if (r < 0) {
            why = "NAT-PMP: the router refused (" + std::to_string(r) + ")";
            return false;
        }
        address = ip + ":" + std::to_string(resp.pnu.newportmapping.mappedpublicport);
        method = NatPmp;
        return true;
    }

    void remove(quint16 port) {
        std::string ignored, why;
        if (method == Upnp) {
            const std::string p = std::to_string(port);
            UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, p.c_str(), "UDP",
                                   nullptr);
        } else if (method == NatPmp) {
            natpmp(port, 0, ignored, why); // a lifetime of 0 removes it
        }
        method = None;
    }
};

RouterPort::RouterPort(quint16 port, QObject* parent)
    : QObject(parent), router_(std::make_shared<Router>()), port_(port) {
    renew_.setInterval(kLeaseS / 2 * 1000);
    connect(&renew_, &QTimer::timeout, this, &RouterPort::ask);
    ask();
}

RouterPort::~RouterPort() {
    renew_.stop();
    if (worker_.joinable())
        worker_.join();
    std::lock_guard<std::mutex> lock(router_->m);
    router_->remove(port_);
}

void RouterPort::ask() {
    if (worker_.joinable())
        worker_.join(); // the last asking ended long ago (the lease is an hour)
    worker_ = std::thread([this, router = router_, port = port_] {
        std::string address, why, why2;
        QString how;
        bool ok = false, behindNat = false;
        {
            std::lock_guard<std::mutex> lock(router->m);
            router->behindNat = false;
            if (router->method != Router::NatPmp && router->upnp(port, address, why)) {
                ok = true;
                how = QStringLiteral("UPnP");
            } else if (!router->behindNat && router->natpmp(port, kLeaseS, address, why2)) {
                ok = true;
                how = QStringLiteral("NAT-PMP");
            }
            behindNat = !ok && router->behindNat;
        }
        const QString a = QString::fromStdString(address);
        const QString w = QString::fromStdString(why.empty() ? why2 : why + "; " + why2);
        // Joined before `this` goes: safe to call back.
        QMetaObject::invokeMethod(
            this,
            [this, ok, behindNat, a, w, how] {
                if (ok)
                    emit opened(a, how);
                else if (behindNat)
                    emit behindAnotherNat();
                else
                    emit notOpened(w);
            },
            Qt::QueuedConnection);
    });
    renew_.start();
}

} // namespace qtv
