// For the router test only, preloaded into the test's router daemon: the daemon reads its
// outside interface's IPv4 address as QUENDLE2_SHIM_ADDRESS instead of the reserved
// (documentation) address the test gave it, as it refuses to forward behind a reserved one.
// Nothing is ever sent to the value read: the joiner joins the interface's real address.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool Shimmed(const char* ifname, in_addr& to) {
    const char* name = std::getenv("QUENDLE2_SHIM_IFNAME");
    const char* addr = std::getenv("QUENDLE2_SHIM_ADDRESS");
    return name && addr && ifname && std::strcmp(ifname, name) == 0 &&
           inet_pton(AF_INET, addr, &to) == 1;
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    using Real = int (*)(int, unsigned long, void*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
    const int r = real(fd, request, arg);
    if (r == 0 && request == SIOCGIFADDR && arg) {
        auto* ifr = static_cast<ifreq*>(arg);
        in_addr to{};
        if (ifr->ifr_addr.sa_family == AF_INET && Shimmed(ifr->ifr_name, to))
            reinterpret_cast<sockaddr_in*>(&ifr->ifr_addr)->sin_addr = to;
    }
    return r;
}

extern "C" int getifaddrs(ifaddrs** out) {
    using Real = int (*)(ifaddrs**);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getifaddrs"));
    const int r = real(out);
    if (r == 0)
        for (ifaddrs* i = *out; i; i = i->ifa_next) {
            in_addr to{};
            if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && Shimmed(i->ifa_name, to))
                reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr = to;
        }
    return r;
}
