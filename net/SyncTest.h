// The sync test: a runner that, after every frame, puts back the state of up to `depth` frames
// ago and runs the frames since again, whether or not a prediction was wrong, keeping those last
// frames from being final. A game whose state walk forgets anything, or whose frames do not run
// the same twice, shows it as confirmed states that differ from a runner that never went back.
#pragma once

#include "net/Runner.h"

#include <algorithm>

namespace q2::net {

class SyncTestRunner : public Runner {
  public:
    using Runner::Runner;
    int depth = 0; // frames gone back over after each one (0: only when a prediction was wrong)

  protected:
    bool keepsEveryFrame() const override { return depth > 0; }
    std::int64_t finalThrough(std::int64_t confirmed) const override {
        return depth > 0 ? std::min(confirmed, session().frame() - 1 - depth) : confirmed;
    }
    void ran(std::int64_t f) override {
        if (depth <= 0 || !session().rollback())
            return;
        // Never past what is final: the confirmed states must not notice.
        const std::int64_t to = std::max({f + 1 - depth, confirmedThrough() + 1, std::int64_t(0)});
        if (to <= f)
            rollBack(to);
    }
};

} // namespace q2::net
