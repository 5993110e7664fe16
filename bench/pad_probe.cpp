// The pads' cost on the game's thread: an idle poll and the poll that reads one press, after
// a session's worth of moves (SDL's queue must not have grown with them).
#include "adapters/sdl/Gamepads.h"
#include "tests/pads/VirtualPad.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper
// middle one: 2000 samples give v[1000].
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main() {
    ::setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    int actions = 0;
    sdla::Gamepads pads([&](const sdla::PadAction&) { ++actions; });
    if (!pads.available()) {
        std::printf("pads: SDL's game controllers are not available\n");
        return 0;
    }
    padtest::VirtualPad pad;
    pads.poll();
    for (int i = 0; i < 20000; ++i) {
        // Swings nearly from end to end, so each poll has a new position to take in.
        pad.stickX(i % 2 ? 30000 : -30000);
        pads.poll();
    }
    std::vector<double> idle, press;
    for (int i = 0; i < 2000; ++i) {
        auto t0 = Clock::now();
        pads.poll();
        idle.push_back(Us(Clock::now() - t0));
    }
    for (int i = 0; i < 500; ++i) {
        // Even rounds press and odd rounds release, so the 500 samples are half of each. The
        // change is made before the clock starts, which leaves only the poll in the figure.
        pad.button(SDL_CONTROLLER_BUTTON_A, i % 2 == 0);
        auto t0 = Clock::now();
        pads.poll();
        press.push_back(Us(Clock::now() - t0));
    }
    // Pumping first brings in whatever is still pending. With a null buffer SDL_PeepEvents then
    // only counts the queued events and removes none.
    SDL_PumpEvents();
    int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::printf("pads (virtual pad, after 20000 stick moves)                us\n");
    std::printf("  idle poll, median                                    %8.1f\n", Median(idle));
    std::printf("  poll that reads one press, median                    %8.1f\n", Median(press));
    std::printf("  events left on SDL's queue                           %8d\n", queued);
    return 0;
}
