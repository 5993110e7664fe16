// One side's inputs by frame. For our side: what is fixed through a frame (sent, and kept
// until the other side has it and the frame has run). For the other side: what has arrived
// through a frame, and — when frames ran ahead on a prediction (the other side keeps holding
// what it held: no new input) — the first frame where the prediction was wrong.
#pragma once

#include "net/Wire.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace q2::net {

class InputQueue {
  public:
    // A frame's inputs, in the order given; none for a frame not (yet) known.
    const std::vector<Action>& at(std::int64_t frame) const {
        static const std::vector<Action> none;
        auto it = frames_.find(frame);
        return it == frames_.end() ? none : it->second;
    }
    std::vector<Action>& fixing(std::int64_t frame) { return frames_[frame]; }

    // Inputs are fixed through this frame.
    std::int64_t through() const { return through_; }
    void fixThrough(std::int64_t frame) { through_ = frame; }

    // The other side's input for `frame`, arrived. `ranBefore`: the first frame not yet run;
    // an input for a frame that already ran on the prediction makes that frame wrong.
    void arrived(std::int64_t frame, const Action& a, std::int64_t ranBefore) {
        frames_[frame].push_back(a);
        if (frame < ranBefore && (firstWrong_ < 0 || frame < firstWrong_))
            firstWrong_ = frame;
    }
    // The first frame that ran on a wrong prediction (-1: none), and its correction taken.
    std::int64_t firstWrong() const { return firstWrong_; }
    void corrected() { firstWrong_ = -1; }

    // Frames no one will ask for again go.
    void forgetThrough(std::int64_t frame) {
        frames_.erase(frames_.begin(), frames_.upper_bound(frame));
    }

  private:
    std::map<std::int64_t, std::vector<Action>> frames_;
    std::int64_t through_ = -1;
    std::int64_t firstWrong_ = -1;
};

} // namespace q2::net
