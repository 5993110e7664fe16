// A line that may change many times a second (a peer that pauses and plays on every frame):
// each change is shown at most every `everyMs`; what came in between is held, and only the
// last of it is shown when the time comes, so the last state is always on screen.
#pragma once

#include <cstdint>
#include <optional>

namespace app {

template <class T> class Throttle {
  public:
    explicit Throttle(std::int64_t everyMs) : everyMs_(everyMs) {}

    // A new state at `nowMs`: what to show now, if anything (otherwise it is held).
    std::optional<T> offer(const T& v, std::int64_t nowMs) {
        if (hasShown_ && shown_ == v) {
            hasHeld_ = false; // back to what shows: nothing to change
            return std::nullopt;
        }
        if (hasShown_ && nowMs - shownMs_ < everyMs_) {
            held_ = v;
            hasHeld_ = true;
            return std::nullopt;
        }
        return show(v, nowMs);
    }
    // The held state, once its moment has come.
    std::optional<T> due(std::int64_t nowMs) {
        if (!hasHeld_ || nowMs < dueMs())
            return std::nullopt;
        hasHeld_ = false;
        return show(held_, nowMs);
    }
    // When a held state is due (-1: nothing held).
    std::int64_t dueMs() const { return hasHeld_ ? shownMs_ + everyMs_ : -1; }
    // Something else took the line: the next state shows at once.
    void reset() { hasShown_ = hasHeld_ = false; }

  private:
    std::optional<T> show(const T& v, std::int64_t nowMs) {
        shown_ = v;
        hasShown_ = true;
        shownMs_ = nowMs;
        return v;
    }
    std::int64_t everyMs_;
    std::int64_t shownMs_ = 0;
    // (Plain values and flags: optionals of them draw false warnings from GCC.)
    T shown_{}, held_{};
    bool hasShown_ = false, hasHeld_ = false;
};

} // namespace app
