// Two games over the simulated network for a million frames (2 h 47 min of play): 100 ms
// round trip, 20 ms jitter, 5 % loss, 10 % reordering, both players pressing keys and the
// host's pointer moving. Prints whether the two states were equal at every frame, the time
// spent waiting for the other side, and the traffic each way (with the IPv4 and UDP
// headers). Exits 1 unless the states were equal at every frame, each side waited under
// 0.1 % of the time and sent under 8 KB/s. All of it in virtual time: the figures are the
// same on any machine.
// Usage: net_probe [FRAMES] [SEED]
#include "Quantile.h"
#include "game/Game.h"
#include "net/NetPair.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    using namespace q2;
    const std::int64_t frames = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2026;
    const auto t0 = std::chrono::steady_clock::now();
    test::NetPair pair({50, 20, 0.05, 0, 0.10}, seed);
    if (!pair.connect()) {
        std::printf("net_probe: the two never connected\n");
        return 1;
    }
    const std::int64_t startMs = pair.now;
    test::FrameComparer states;
    pair.compareEveryFrame(states);
    // A key about every 170 ms on each side, a new match now and then, the host's pointer.
    test::RandomHands hands(seed);
    hands.keys = 6;
    hands.pointer = 23;
    hands.onlyStart = true;
    // A millisecond in which a side corrected: its time is a correction's cost (loading, the
    // frames run again, the catch-up), with that millisecond's own frame at most.
    std::vector<double> costUs;
    while (pair.b->runner->framesRun() < frames &&
           pair.host.state() == net::Session::State::Playing &&
           pair.joiner.state() == net::Session::State::Playing) {
        hands.act(pair);
        const std::uint64_t before =
            pair.a->runner->stats().rollbacks + pair.b->runner->stats().rollbacks;
        const auto s0 = std::chrono::steady_clock::now();
        pair.step();
        const auto s1 = std::chrono::steady_clock::now();
        const std::uint64_t after =
            pair.a->runner->stats().rollbacks + pair.b->runner->stats().rollbacks;
        if (after == before + 1)
            costUs.push_back(std::chrono::duration<double, std::micro>(s1 - s0).count());
        ++pair.now;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double playedS = static_cast<double>(pair.now - startMs) / 1000.0;
    const std::int64_t ran = pair.b->runner->framesRun();
    std::printf("  %lld frames (%.0f s of play), round trip measured %.0f ms, jitter %.0f ms, "
                "input delay %d frames; %llu inputs\n",
                static_cast<long long>(ran), playedS, pair.host.rttMs(), pair.host.jitterMs(),
                pair.host.options().delay, static_cast<unsigned long long>(hands.inputs));
    std::printf("  states compared at %lld frames: %lld differ%s\n",
                static_cast<long long>(states.compared), static_cast<long long>(states.differing),
                pair.host.state() == net::Session::State::Playing ? "" : " (the session ended)");
    bool within = true;
    for (auto [name, s, g] : {std::tuple{"host", &pair.host, pair.a.get()},
                              std::tuple{"joiner", &pair.joiner, pair.b.get()}}) {
        const double waited = static_cast<double>(g->runner->waitedMs());
        const auto& st = s->stats();
        // On the wire each datagram also carries 28 bytes of IPv4 and UDP headers.
        const double perS = (static_cast<double>(st.bytesSent) + 28.0 * st.packetsSent) / playedS;
        std::printf("  %-6s waited %.3f %% of the time (%.0f ms); sent %.0f packets/s, %.2f KB/s "
                    "with headers (%.1f bytes a packet without)\n",
                    name, 100 * waited / (playedS * 1000), waited, st.packetsSent / playedS,
                    perS / 1024, static_cast<double>(st.bytesSent) / st.packetsSent);
        within = within && waited < 0.001 * playedS * 1000 && perS < 8 * 1024;
    }
    for (auto [name, g] : {std::pair{"host", pair.a.get()}, std::pair{"joiner", pair.b.get()}}) {
        const auto& st = g->runner->stats();
        std::printf("  %-6s %.1f corrections/s, %.1f frames run again/s; the other paddle jumps "
                    "p50 %d px, p99 %d px\n",
                    name, st.rollbacks / playedS, st.framesAgain / playedS, g->jumps->quantile(0.5),
                    g->jumps->quantile(0.99));
    }
    std::printf("  one correction (load, frames again, catch-up): p50 %.0f us, p99 %.0f us "
                "(goal p99 under 2000)\n",
                Quantile(costUs, 0.5), Quantile(costUs, 0.99));
    std::printf("  %.1f s to run\n", wall);
    return states.differing == 0 && states.compared >= frames - 20 && within ? 0 : 1;
}
