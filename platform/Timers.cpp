/*
 * Moves a clock from one due tick to the next and runs the timers' handlers on the way. Timers
 * enter and leave the queue's list themselves, so the queue must outlive them. The earliest timer
 * is sought afresh for each tick, because a handler may change the others.
 */
#include "platform/Timers.h"

#include <vector>

namespace plat {

Timer::Timer(TimerQueue& q, std::string name, int intervalMs, bool enabled)
    : q_(q), name_(std::move(name)), interval_(intervalMs), enabled_(enabled) {
    due_ = q_.now_ + interval_;
    q_.timers_.push_back(this);
}

Timer::~Timer() {
    std::erase(q_.timers_, this);
}

void Timer::setInterval(int ms) {
    interval_ = ms;
    due_ = q_.countFrom() + ms;
}

void Timer::setEnabled(bool e) {
    if (e && !enabled_)
        due_ = q_.countFrom() + interval_;
    enabled_ = e;
}

std::int64_t TimerQueue::nextDue() const {
    std::int64_t best = -1;
    for (const Timer* t : timers_)
        if (t->enabled_ && t->interval_ > 0 && (best < 0 || t->due_ < best))
            best = t->due_;
    return best;
}

std::int64_t Timer::dueIn() const {
    return due_ - q_.now();
}

void TimerQueue::runUntil(std::int64_t t, bool dropMissed) {
    if (dropMissed)
        present_ = t;
    for (;;) {
        Timer* next = nullptr;
        for (Timer* tm : timers_)
            if (tm->enabled_ && tm->interval_ > 0 && tm->due_ <= t &&
                (!next || tm->due_ < next->due_))
                next = tm;
        if (!next)
            break;
        if (next->due_ > now_)
            now_ = next->due_;
        // Moved on before the handler runs, so that a due time the handler sets through
        // setInterval or setEnabled stands.
        next->due_ += next->interval_;
        // With interval 20, due 100 and t = 175, 120 is already past, so the next tick is at 195.
        if (dropMissed && next->due_ <= t)
            next->due_ = t + next->interval_;
        if (next->onTimer)
            next->onTimer();
    }
    if (t > now_)
        now_ = t;
}

void TimerQueue::walkState(StateWalk& w) {
    w.num(now_);
    w.num(present_);
    // No count or name is walked, so a load needs the same timers in the same order.
    for (Timer* t : timers_) {
        w.num(t->interval_);
        w.num(t->enabled_);
        w.num(t->due_);
    }
}

} // namespace plat
