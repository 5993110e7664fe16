// The soak run: long random sessions in virtual time, every promise checked after every tick.
// Usage: soak [ticks] [seed]   (defaults: 200000 ticks, seed 1)
#include "tests/soak/Driver.h"

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
    std::uint64_t target = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    std::uint32_t seed =
        argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
    soak::Driver d(seed);
    std::mt19937 pick(seed);
    std::uint64_t actions = 0;
    while (d.ticks() < target && d.failure().empty()) {
        // Mostly time passing, with input between: about one action per three ticks.
        std::uint8_t op = static_cast<std::uint8_t>(pick() % 22);
        if (op >= 16)
            op = 13;
        d.act(op, static_cast<std::uint8_t>(pick()));
        ++actions;
    }
    if (d.failure().empty())
        d.checkRun(); // the last run replays exact too
    if (!d.failure().empty()) {
        std::printf("soak: FAILED after %llu ticks: %s\n",
                    static_cast<unsigned long long>(d.ticks()), d.failure().c_str());
        std::printf("0 passed, 1 failed\n");
        return 1;
    }
    for (auto& [name, n] : d.tickCounts)
        std::printf("  %-12s %12llu ticks\n", name.c_str(), static_cast<unsigned long long>(n));
    for (auto& [name, n] : d.reached)
        std::printf("  %-12s %12llu actions\n", name.c_str(), static_cast<unsigned long long>(n));
    std::printf("soak: %llu ticks, %llu actions, every promise held (seed %u); %llu runs "
                "recorded (%llu bytes) and each replayed exact\n",
                static_cast<unsigned long long>(d.ticks()),
                static_cast<unsigned long long>(actions), seed,
                static_cast<unsigned long long>(d.runsChecked()),
                static_cast<unsigned long long>(d.recordedBytes()));
    return 0;
}
