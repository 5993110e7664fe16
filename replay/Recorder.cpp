#include "replay/Recorder.h"

namespace q2::replay {

Recorder::Recorder(GameWindow& ss, Seam& seam, Writer& w) : ss_(ss), seam_(seam) {
    seam_.onInput = [&w](const Input& in) { w.input(in); };
    seam_.afterClock = [this, &w] {
        if (w.stopped())
            return;
        bool pixels = false;
        std::int64_t now = ss_.sys.timers.now();
        if (schedule_.due(now, pixels))
            w.hash(now, RunHash(ss_, seam_, pixels));
    };
}

Recorder::~Recorder() {
    seam_.onInput = nullptr;
    seam_.afterClock = nullptr;
}

} // namespace q2::replay
