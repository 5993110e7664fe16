// Plays a stranger to a waiting host, on this machine only, and ends by itself.
//
//   greeting_probe replay HOST_PORT SECONDS
// prints "port N", takes the first datagram written to that port within SECONDS (a real
// joiner's greeting), sends a copy of it to 127.0.0.1:HOST_PORT from a socket of its own,
// listens two seconds, and prints "sent N bytes, got M bytes in K datagrams".
//
//   greeting_probe sink PORT SECONDS
// prints "port N", reads every datagram to 127.0.0.1:PORT (0: any free port) and answers
// none (a resolver that never answers; a port someone holds).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Bound(unsigned short port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return -1;
    return fd;
}

int PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Reads for `ms`; returns the datagrams' count and adds their bytes (the first kept).
int Read(int fd, int ms, std::size_t& bytes, std::string* first) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int count = 0;
    char buf[2048];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
        if (!(p.revents & POLLIN))
            continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            continue;
        bytes += static_cast<std::size_t>(n);
        if (first && count == 0) {
            first->assign(buf, static_cast<std::size_t>(n));
            return 1;
        }
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    const int port = std::atoi(argv[2]), seconds = std::atoi(argv[3]);
    if (port < 0 || port > 65535 || seconds <= 0 || seconds > 120)
        return 2;
    if (mode == "sink") {
        int fd = Bound(static_cast<unsigned short>(port));
        if (fd < 0)
            return 1;
        std::printf("port %d\n", PortOf(fd));
        std::fflush(stdout);
        std::size_t bytes = 0;
        Read(fd, seconds * 1000, bytes, nullptr);
        return 0;
    }
    if (mode != "replay")
        return 2;
    int listen = Bound(0), stranger = Bound(0);
    if (listen < 0 || stranger < 0)
        return 1;
    std::printf("port %d\n", PortOf(listen));
    std::fflush(stdout);
    std::string greeting;
    std::size_t ignored = 0;
    if (Read(listen, seconds * 1000, ignored, &greeting) == 0)
        return 1;
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(static_cast<unsigned short>(port));
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(stranger, greeting.data(), greeting.size(), 0, reinterpret_cast<sockaddr*>(&host),
             sizeof host);
    std::size_t got = 0;
    const int datagrams = Read(stranger, 2000, got, nullptr);
    std::printf("sent %zu bytes, got %zu bytes in %d datagrams\n", greeting.size(), got, datagrams);
    return 0;
}
