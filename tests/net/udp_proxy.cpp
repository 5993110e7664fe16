// A UDP relay on this machine for the network tests: datagrams to its port go to a target
// port on 127.0.0.1, the answers go back to whoever wrote last, each held for a delay and
// some lost, from a seed. It binds and sends on 127.0.0.1 only and ends by itself.
//
//   udp_proxy TARGET_PORT DELAY_MS LOSS_PERCENT SECONDS [SEED [CHANGES [JITTER_MS]]]
// prints "port N" (the port it listens on) and runs for SECONDS. CHANGES, "S:DELAY:LOSS,...",
// sets another delay and loss S seconds after the start, or with "+S" after the first datagram
// (LOSS 100: an outage; "-": none).
// JITTER_MS: each datagram's delay is DELAY_MS +- up to that (a later one may overtake).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Change {
    double at;       // seconds after the start
    bool afterFirst; // after the first datagram instead
    int delayMs;
    double loss;
};

struct Held {
    bool toTarget;
    std::string bytes;
};

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: udp_proxy TARGET_PORT DELAY_MS LOSS_PERCENT SECONDS [SEED [CHANGES "
                     "[JITTER_MS]]]\n");
        return 2;
    }
    const int target = std::atoi(argv[1]);
    int delayMs = std::atoi(argv[2]);
    double loss = std::atof(argv[3]) / 100.0;
    std::vector<Change> changes;
    const int jitterMs = argc > 7 ? std::atoi(argv[7]) : 0;
    if (argc > 6 && std::strcmp(argv[6], "-") != 0) {
        const char* c = argv[6];
        while (*c) {
            Change ch{};
            int used = 0;
            ch.afterFirst = *c == '+';
            if (ch.afterFirst)
                ++c;
            if (std::sscanf(c, "%lf:%d:%lf%n", &ch.at, &ch.delayMs, &ch.loss, &used) != 3 ||
                ch.delayMs < 0)
                return 2;
            ch.loss /= 100.0;
            changes.push_back(ch);
            c += used;
            if (*c == ',')
                ++c;
        }
    }
    const int seconds = std::atoi(argv[4]);
    std::mt19937 rng(argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1u);
    std::uniform_real_distribution<double> uniform(0, 1);
    if (target <= 0 || target > 65535 || delayMs < 0 || seconds <= 0 || seconds > 600 ||
        jitterMs < 0 || jitterMs > delayMs)
        return 2;

    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self = Loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0)
        return 1;
    socklen_t len = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    std::printf("port %d\n", ntohs(self.sin_port));
    std::fflush(stdout);

    const sockaddr_in to = Loopback(static_cast<unsigned short>(target));
    sockaddr_in client{};
    bool haveClient = false;
    std::multimap<std::chrono::steady_clock::time_point, Held> held;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::size_t nextChange = 0;
    bool heard = false;
    auto first = start;
    char buf[2048];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 1);
        const auto now = std::chrono::steady_clock::now();
        while (nextChange < changes.size() && (!changes[nextChange].afterFirst || heard) &&
               std::chrono::duration<double>(now - (changes[nextChange].afterFirst ? first : start))
                       .count() >= changes[nextChange].at) {
            delayMs = changes[nextChange].delayMs;
            loss = changes[nextChange].loss;
            ++nextChange;
        }
        while (p.revents & POLLIN) {
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0)
                break;
            // Only this machine's datagrams are relayed.
            if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
                continue;
            const bool fromTarget = from.sin_port == to.sin_port;
            if (!heard) {
                heard = true;
                first = now;
            }
            if (!fromTarget) {
                client = from;
                haveClient = true;
            }
            if (uniform(rng) < loss)
                continue;
            const double ms = delayMs + (uniform(rng) * 2 - 1) * jitterMs;
            held.emplace(now + std::chrono::microseconds(static_cast<long>(ms * 1000)),
                         Held{!fromTarget, std::string(buf, static_cast<std::size_t>(n))});
        }
        while (!held.empty() && held.begin()->first <= now) {
            const Held& h = held.begin()->second;
            if (h.toTarget || haveClient) {
                const sockaddr_in& dest = h.toTarget ? to : client;
                ::sendto(fd, h.bytes.data(), h.bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
            }
            held.erase(held.begin());
        }
    }
    ::close(fd);
    return 0;
}
