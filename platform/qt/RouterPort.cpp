#include "platform/qt/RouterPort.h"

#include <QMetaObject>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <sys/select.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace qtv {

namespace {

constexpr int kDiscoverMs = 1000; // UPnP: how long routers may take to answer the search
constexpr int kNatPmpMs = 1000;   // NAT-PMP: how long the router may take, each request
constexpr const char* kDescription = "Quendle 2";

} // namespace

// What is mapped, by which method: kept for the renewal and the removal.
struct RouterPort::Router {
    std::mutex m;
    enum { None, Upnp, NatPmp } method = None;
    UPNPUrls urls{};
    IGDdatas data{};
    char lan[64] = {};
    bool haveUrls = false;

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
            const int found = UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof lan);
            freeUPNPDevlist(devices);
            if (found == 0) {
                why = "no UPnP router answered";
                return false;
            }
            haveUrls = true;
            if (found != 1) {
                why = "the UPnP router is not connected";
                return false;
            }
        }
        const std::string p = std::to_string(port), lease = std::to_string(kLeaseS);
        int r = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, p.c_str(), p.c_str(),
                                    lan, kDescription, "UDP", nullptr, lease.c_str());
        if (r != UPNPCOMMAND_SUCCESS) {
            why = std::string("UPnP: ") + strupnperror(r);
            return false;
        }
        char ext[40] = {};
        r = UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, ext);
        if (r != UPNPCOMMAND_SUCCESS || !ext[0]) {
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
        if (sendpublicaddressrequest(&n) < 0 || natpmpAsk(n, resp) < 0) {
            closenatpmp(&n);
            why = "no NAT-PMP router answered";
            return false;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &resp.pnu.publicaddress.addr, text, sizeof text);
        ip = text;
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
        bool ok = false;
        {
            std::lock_guard<std::mutex> lock(router->m);
            if (router->method != Router::NatPmp && router->upnp(port, address, why)) {
                ok = true;
                how = QStringLiteral("UPnP");
            } else if (router->natpmp(port, kLeaseS, address, why2)) {
                ok = true;
                how = QStringLiteral("NAT-PMP");
            }
        }
        const QString a = QString::fromStdString(address);
        const QString w = QString::fromStdString(why.empty() ? why2 : why + "; " + why2);
        // Joined before `this` goes: safe to call back.
        QMetaObject::invokeMethod(
            this,
            [this, ok, a, w, how] {
                if (ok)
                    emit opened(a, how);
                else
                    emit notOpened(w);
            },
            Qt::QueuedConnection);
    });
    renew_.start();
}

} // namespace qtv
