// When each frame of a match falls due on this machine's clock: frame f ends (f + 1) frames'
// time after the start. The one place a match's time moves: its start, the time lost to a long
// wait or to a machine that stood still, and the millisecond the side that runs ahead gives
// way now and then.
#pragma once

#include "net/Wire.h"

#include <cstdint>

namespace q2::net {

class FrameClock {
  public:
    void start(std::int64_t ms) { startMs_ = ms; }
    // The local moment frame 0 began (as moved since).
    std::int64_t startMs() const { return startMs_; }
    // The moment frame `f` falls due, and whether it has.
    std::int64_t dueMs(std::int64_t f) const { return startMs_ + (f + 1) * kFrameMs; }
    bool due(std::int64_t nowMs, std::int64_t f) const { return nowMs >= dueMs(f); }
    // Time lost, not made up: every frame still to run is due that much later.
    void lose(std::int64_t ms) { startMs_ += ms; }

  private:
    std::int64_t startMs_ = 0;
};

} // namespace q2::net
