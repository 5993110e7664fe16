// Floods the local network's match announcements for the tests, from a namespace of the
// test's own: junk datagrams, oversized ones and well-formed announcements of made-up hosts
// (each another number and name). It sends to the game's IPv4 group with TTL 1 through the
// interface holding LOCAL_ADDRESS, from that address, a bounded count spread over about a
// second, and ends.
//
//   lan_flood LOCAL_ADDRESS COUNT
#include "net/Lan.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lan_flood LOCAL_ADDRESS COUNT\n");
        return 2;
    }
    in_addr local{};
    const long count = std::atol(argv[2]);
    if (inet_pton(AF_INET, argv[1], &local) != 1 || count <= 0 || count > 100000)
        return 2;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 1;
    const unsigned char ttl = 1;
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr = local;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0)
        return 1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(q2::net::kLanPort);
    inet_pton(AF_INET, q2::net::kLanGroup4, &to.sin_addr);
    long sent = 0;
    for (long i = 0; i < count; ++i) {
        std::string bytes;
        switch (i % 4) {
        case 0:
            bytes = "junk " + std::to_string(i);
            break;
        case 1:
            bytes = std::string(2000, 'Q'); // over any announcement's size
            break;
        default: {
            q2::net::Announcement a;
            a.id = 0xF100D000ull + static_cast<std::uint64_t>(i);
            a.name = "flood\n\x1b[31m" + std::to_string(i);
            a.port = 1000;
            a.gameVersion = "0";
            bytes = q2::net::EncodeAnnouncement(a);
            break;
        }
        }
        if (sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) > 0)
            ++sent;
        // Spread over about a second: the finder hears it while it listens.
        if (i % 20 == 19)
            usleep(1000);
    }
    close(fd);
    std::printf("sent %ld\n", sent);
    return sent > 0 ? 0 : 1;
}
