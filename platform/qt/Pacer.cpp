#include "platform/qt/Pacer.h"

#include <algorithm>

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
    std::int64_t nowUs = clock_.nsecsElapsed() / 1000;
    std::int64_t due = q_.nextDue();
    q_.catchUpTo(base_ + nowUs / 1000);
    if (onRun && due >= 0)
        onRun(static_cast<double>(nowUs - (due - base_) * 1000));
    schedule();
}

void Pacer::schedule() {
    std::int64_t due = q_.nextDue();
    if (due < 0) {
        // Nothing enabled: look again soon in case a handler outside input enables one.
        timer_.start(100);
        return;
    }
    std::int64_t nowMs = base_ + clock_.nsecsElapsed() / 1000000;
    timer_.start(static_cast<int>(std::max<std::int64_t>(0, due - nowMs)));
}

} // namespace qtv
