/*
 * Each datagram draws its fate from one seeded generator as it is sent, then waits in its
 * receiver's queue until the virtual clock reaches its arrival. Sending goes through post, while
 * receive only looks at the top of its own queue. The clock moves only by setNow, so the same
 * seed, faults and calls repeat a run.
 */
#include "net/SimLink.h"

#include <cmath>

namespace q2::net {

SimNet::SimNet(std::uint64_t seed, Faults f) : faults(f), rng_(seed) {
    for (int i = 0; i < 3; ++i) {
        // The ends point back at this object, so a SimNet must stay where it was built.
        ends_[i].net = this;
        ends_[i].index = i;
    }
}

double SimNet::uniform() {
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits over 2^53 give at least 0 and less than 1, so a chance of 0 never strikes.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

void SimNet::post(int from, const Address& to, std::string_view bytes) {
    const int dest = to == kA ? 0 : to == kB ? 1 : to == kC ? 2 : -1;
    if (dest < 0) {
        Tally& t = elsewhere[to];
        ++t.packets;
        t.bytes += bytes.size();
        return;
    }
    if (uniform() < faults.loss)
        return;
    int copies = uniform() < faults.duplicate ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        double delay = faults.oneWayMs + faults.jitterMs * (2 * uniform() - 1);
        if (uniform() < faults.reorder)
            delay += 2 * faults.jitterMs * uniform() + 1;
        // order_ settles ties: arrivals due in the same millisecond come out in the order they
        // were posted.
        Flight f{now_ + static_cast<std::int64_t>(std::llround(std::max(0.0, delay))), order_++,
                 dest,
                 Datagram{from == 0   ? kA
                          : from == 1 ? kB
                                      : kC,
                          std::string(bytes)}};
        inFlight_[dest].push(std::move(f));
    }
}

void SimNet::inject(const Address& from, const Address& to, std::string bytes) {
    const int dest = to == kA ? 0 : to == kB ? 1 : 2;
    inFlight_[dest].push(Flight{now_, order_++, dest, Datagram{from, std::move(bytes)}});
}

void SimNet::End::send(const Address& to, std::string_view bytes) {
    net->post(index, to, bytes);
}

std::optional<Datagram> SimNet::End::receive() {
    auto& q = net->inFlight_[index];
    if (q.empty() || q.top().at > net->now_)
        return std::nullopt;
    Datagram d = q.top().d;
    q.pop();
    return d;
}

} // namespace q2::net
