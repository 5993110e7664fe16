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

// Time sync: how far ahead of the other side this one runs, from what its packets say, and
// the side ahead giving way a millisecond at a time so that neither waits for (or, rolling
// back, corrects far) inputs that the clocks' start put late. Each side measures its own
// advantage and tells the other; half their difference is how far ahead a side runs, so an
// error both make alike (a round trip measured long or short) cancels, and only the side that
// both figures put ahead gives way.
class TimeSync {
  public:
    // Our frame against the other side's now (its frame when its packet left, plus the frames
    // it ran on the way), and the advantage it last said it has, in frames.
    void heard(double ourFrame, double peerFrame, double peerAdvantage) {
        advantage_ += (ourFrame - peerFrame - advantage_) / 16;
        peerAdvantage_ = peerAdvantage;
    }
    // What we tell the other side, in frames.
    double advantage() const { return advantage_; }
    // How far ahead of the other side we run, in frames (negative: behind).
    double lead() const { return (advantage_ - peerAdvantage_) / 2; }
    // Whether our start moves a millisecond later now.
    bool giveWay(std::int64_t nowMs) {
        if (lead() <= 0.5 || nowMs - lastMs_ < 20)
            return false;
        lastMs_ = nowMs;
        return true;
    }

  private:
    double advantage_ = 0, peerAdvantage_ = 0; // smoothed; as last told
    std::int64_t lastMs_ = 0;
};

} // namespace q2::net
