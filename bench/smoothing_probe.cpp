// What smoothing the other paddle's corrections would show a player, measured over the
// simulated link at 100 and 300 ms round trip (20 ms jitter, 2 % loss), both players pressing
// keys and the host's pointer moving. Each side's view of the other paddle is followed frame
// by frame: as drawn now (it jumps where a correction puts it), and as drawn if a correction's
// jump were spread over K frames (the drawing offset by the jump, the offset shrinking by a
// K-th each frame; the game's state untouched). Prints, for each K, how far the drawn paddle
// moves from one frame to the next (p99, max) and how often and how far it is drawn off its
// true place. All in virtual time: the figures are the same on any machine.
// Usage: smoothing_probe [SECONDS] [SEED]
#include "Quantile.h"
#include "net/NetPair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Drawn {
    static Drawn over(int frames) {
        Drawn d;
        d.k = frames;
        return d;
    }
    int k = 1;         // frames a jump is spread over (1: drawn where it is)
    double offset = 0; // drawn minus true
    double last = 0;
    bool started = false;
    std::vector<double> steps, offsets;
    void frame(double trueX, double jump) {
        offset += jump;
        offset -= offset / k;
        if (std::abs(offset) < 0.5)
            offset = 0;
        const double drawn = trueX + offset;
        if (started)
            steps.push_back(std::abs(drawn - last));
        offsets.push_back(std::abs(offset));
        last = drawn;
        started = true;
    }
};

} // namespace

int main(int argc, char** argv) {
    using namespace q2;
    const std::int64_t seconds = argc > 1 ? std::atoll(argv[1]) : 300;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 7;
    for (double oneWay : {50.0, 150.0}) {
        test::NetPair pair({oneWay, 20, 0.02, 0, 0}, seed);
        if (!pair.connect()) {
            std::printf("smoothing_probe: the two never connected\n");
            return 1;
        }
        test::RandomHands hands(seed);
        hands.keys = 40; // the paddles on the move most of the time
        hands.onlyStart = true;
        std::vector<Drawn> views;
        for (int k : {1, 3, 5, 8})
            views.push_back(Drawn::over(k));
        std::vector<Drawn> viewsB = views;
        const std::int64_t end = pair.now + seconds * 1000;
        while (pair.now < end && pair.host.state() == net::Session::State::Playing) {
            hands.act(pair);
            // The host looks at red, the joiner at white.
            const int redBefore = pair.a->ss->redX, whiteBefore = pair.b->ss->whiteX;
            const std::uint64_t ra = pair.a->runner->stats().rollbacks;
            const std::uint64_t rb = pair.b->runner->stats().rollbacks;
            const std::int64_t fa = pair.a->runner->framesRun();
            const std::int64_t fb = pair.b->runner->framesRun();
            pair.step();
            ++pair.now;
            // A correction's jump: where the step left the paddle against where it was (the
            // frame run in the same step moves it a few pixels more at most).
            if (pair.a->runner->framesRun() != fa || pair.a->runner->stats().rollbacks != ra) {
                const double jump =
                    pair.a->runner->stats().rollbacks != ra ? redBefore - pair.a->ss->redX : 0.0;
                for (Drawn& d : views)
                    d.frame(pair.a->ss->redX, jump);
            }
            if (pair.b->runner->framesRun() != fb || pair.b->runner->stats().rollbacks != rb) {
                const double jump = pair.b->runner->stats().rollbacks != rb
                                        ? whiteBefore - pair.b->ss->whiteX
                                        : 0.0;
                for (Drawn& d : viewsB)
                    d.frame(pair.b->ss->whiteX, jump);
            }
        }
        std::printf(
            "  %.0f ms round trip, 20 ms jitter, 2 %% loss, %lld s; corrections: host %llu, "
            "joiner %llu; jumps p50 %d px, p99 %d px (host's view of red)\n",
            2 * oneWay, static_cast<long long>(seconds),
            static_cast<unsigned long long>(pair.a->runner->stats().rollbacks),
            static_cast<unsigned long long>(pair.b->runner->stats().rollbacks),
            pair.a->jumps->quantile(0.5), pair.a->jumps->quantile(0.99));
        for (std::size_t i = 0; i < views.size(); ++i) {
            for (const Drawn* d : {&views[i], &viewsB[i]}) {
                const auto off10 = std::count_if(d->offsets.begin(), d->offsets.end(),
                                                 [](double o) { return o > 10; });
                std::printf(
                    "    %-6s K=%d: frame to frame p99 %3.0f px, max %3.0f px; drawn off its "
                    "place p99 %3.0f px, max %3.0f px, over 10 px in %.2f %% of frames\n",
                    d == &views[i] ? "host" : "joiner", d->k, Quantile(d->steps, 0.99),
                    Quantile(d->steps, 1.0), Quantile(d->offsets, 0.99), Quantile(d->offsets, 1.0),
                    100.0 * static_cast<double>(off10) /
                        static_cast<double>(std::max<std::size_t>(d->offsets.size(), 1)));
            }
        }
    }
    return 0;
}
