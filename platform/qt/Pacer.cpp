#include "platform/qt/Pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qtv {

Pacer::Pacer(plat::TimerQueue& q) : q_(q) {
    clock_.start();
    base_ = q_.now();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { run(); });
    schedule();
}

void Pacer::kick() {
    if (!stopped_)
        schedule();
}

void Pacer::sync() {
    if (!stopped_)
        q_.catchUpTo(base_ + clock_.nsecsElapsed() / 1000000);
}

void Pacer::stop() {
    stopped_ = true;
    timer_.stop();
}

void Pacer::run() {
    if (stopped_)
        return;
    // The Qt timer has millisecond resolution and the event loop may wake a little late:
    // it wakes us early and the last stretch (under 3 ms) is slept precisely, so ticks come
    // on time, not a millisecond or two late.
    std::int64_t due = q_.nextDue();
    if (due >= 0) {
        std::int64_t wait = (due - base_) * 1000000 - clock_.nsecsElapsed();
        if (wait > 0 && wait < 3000000)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
    q_.catchUpTo(base_ + clock_.nsecsElapsed() / 1000000);
    schedule();
}

void Pacer::schedule() {
    std::int64_t due = q_.nextDue();
    if (due < 0) {
        // Nothing enabled: look again soon in case a handler outside input enables one.
        timer_.start(100);
        return;
    }
    std::int64_t waitMs = ((due - base_) * 1000000 - clock_.nsecsElapsed()) / 1000000 - 2;
    timer_.start(static_cast<int>(std::max<std::int64_t>(0, waitMs)));
}

} // namespace qtv
