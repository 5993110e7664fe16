#pragma once

#include <cstdint>

namespace q2::net {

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
