// Window timers on one queue in virtual time. Tests advance the queue by hand; the program
// advances it to the monotonic clock (`qtv::Pacer`), or in a network match frame by frame as
// both sides' inputs arrive; all run exactly the same ticks.
#pragma once

#include "platform/StateWalk.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class TimerQueue;

class Timer {
  public:
    Timer(TimerQueue& q, std::string name, int intervalMs, bool enabled);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& name() const { return name_; }
    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    // Setting the interval restarts the countdown; interval 0 never fires.
    void setInterval(int ms);
    // Enabling a disabled timer starts its countdown from now.
    void setEnabled(bool e);
    // Milliseconds from the queue's present to its next tick (meaningful while enabled).
    std::int64_t dueIn() const;

    std::function<void()> onTimer;

  private:
    friend class TimerQueue;
    TimerQueue& q_;
    std::string name_;
    int interval_;
    bool enabled_;
    std::int64_t due_ = 0; // virtual milliseconds
};

class TimerQueue {
  public:
    std::int64_t now() const { return now_; }
    // Runs every tick due up to now + ms, in time order; timers due at the same moment
    // fire in creation order. Each handler runs to its end before the next.
    void advance(std::int64_t ms) { runUntil(now_ + ms, false); }
    // For the real clock: like advance, but a timer that has fallen more than one interval
    // behind fires once and then keeps its rhythm from now (no burst after a stall), and a
    // timer that a late handler enables or sets counts from the real present t.
    void catchUpTo(std::int64_t t) { runUntil(t, true); }
    // The earliest moment a timer is due, or -1 when none is enabled.
    std::int64_t nextDue() const;
    // The clock and every timer's interval, switch and due time, in creation order.
    void walkState(StateWalk& w);

  private:
    friend class Timer;
    void runUntil(std::int64_t t, bool dropMissed);
    // The moment a countdown started by a handler counts from: the tick's own time in
    // virtual time, the real present when the clock catches up after a stall.
    std::int64_t countFrom() const { return present_ > now_ ? present_ : now_; }
    std::int64_t now_ = 0;
    std::int64_t present_ = 0;
    std::vector<Timer*> timers_;
};

} // namespace plat
