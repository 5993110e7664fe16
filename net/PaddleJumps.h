// How far the other side's paddle jumps when a correction puts it where it really is: a frame
// listener beside the runner, told of every frame run and every rewind. The bench reports it.
#pragma once

#include "game/GameWindow.h"
#include "net/Wire.h"
#include "replay/Frames.h"

#include <array>
#include <cstdint>

namespace q2::net {

class PaddleJumps : public replay::FrameListener {
  public:
    // `mine`: this machine's side (the other paddle is watched).
    PaddleJumps(const GameWindow& ss, Side mine) : ss_(ss), mine_(mine) {}
    void frameBegins(std::int64_t frame, std::int64_t newest, bool again) override;
    void frameEnds() override;
    void rewind(std::int64_t frame) override;
    void confirm(std::int64_t) override {}

    // How many corrections moved the paddle by each count of pixels (the last counts all that
    // moved it that far or farther).
    const std::array<std::uint64_t, 513>& counts() const { return counts_; }
    std::uint64_t corrections() const;
    // The jump that `q` (0 to 1) of the corrections did not pass, in pixels.
    int quantile(double q) const;

  private:
    int otherX() const { return mine_ == Side::White ? ss_.redX : ss_.whiteX; }
    const GameWindow& ss_;
    Side mine_;
    std::int64_t frame_ = -1, newest_ = -1;
    int shown_ = 0;        // where the newest frame run left it
    bool rewound_ = false; // frames run again, up to the newest: the jump is told at its end
    int before_ = 0;       // ... from where it was before
    std::array<std::uint64_t, 513> counts_{};
};

} // namespace q2::net
