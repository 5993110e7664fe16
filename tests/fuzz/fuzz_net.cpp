// libFuzzer target: any bytes as datagrams reaching a host that plays a match. The bytes are
// cut into datagrams (a length byte, then that many bytes); a datagram's first byte says who
// sends it (even: the peer, odd: a stranger) and whether the session's token is written into
// it, so the fuzzer gets past the token check and reaches the frames, acknowledgements and
// hashes. The packet decoder sees each datagram too. Nothing may crash, hang or grow without
// bound, and the host's game must stay a game the lockstep can run.
#include "net/NetPair.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace q2;
    test::NetPair pair({2, 0, 0, 0, 0});
    if (!pair.connect())
        __builtin_trap(); // a clean link always connects
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        if (n == 0)
            continue;
        const std::uint8_t how = data[at];
        std::string d(reinterpret_cast<const char*>(data + at + 1), n - 1);
        at += n;
        (void)net::Decode(d);
        if ((how & 2) && d.size() >= 9) {
            const std::uint64_t token = pair.host.token();
            std::memcpy(d.data() + 1, &token, 8);
        }
        pair.net.inject((how & 1) ? "sim:x" : net::SimNet::kB, net::SimNet::kA, d);
        pair.run(1 + (how >> 4));
        if (pair.host.unacked() > net::kMaxUnacked)
            __builtin_trap();
    }
    pair.run(50);
    return 0;
}
