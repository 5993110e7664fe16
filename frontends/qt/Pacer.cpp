#include "frontends/qt/Pacer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/timerfd.h>
#include <unistd.h>

namespace qtv {

namespace {
constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerS = 1000000000;
// With nothing enabled, look again this often in case a handler outside input enables one.
constexpr std::int64_t kIdleLookNs = 100 * kNsPerMs;
} // namespace

// The tick's due moment is an absolute deadline on a timerfd that the event loop watches:
// the thread never sleeps in here, so an input that comes just before a tick is handled at
// once, and the tick still comes on time, not rounded to Qt's milliseconds.
Pacer::Pacer(plat::TimerQueue& q) : q_(q) {
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error(std::string("timerfd_create: ") + std::strerror(errno));
    ::clock_gettime(CLOCK_MONOTONIC, &start_);
    base_ = q_.now();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        // Non-blocking: a read that finds nothing (EAGAIN) only means a re-armed deadline.
        [[maybe_unused]] ssize_t n = ::read(fd_, &expirations, sizeof expirations);
        run();
    });
    schedule();
}

Pacer::~Pacer() {
    delete notifier_; // before the descriptor it watches
    ::close(fd_);
}

std::int64_t Pacer::elapsedNs() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start_.tv_sec) * kNsPerS + (now.tv_nsec - start_.tv_nsec);
}

void Pacer::kick() {
    if (!stopped_)
        schedule();
}

void Pacer::advanceTo(std::int64_t t) {
    if (advance_)
        advance_(t);
    else
        q_.catchUpTo(t);
}

void Pacer::sync() {
    if (!stopped_)
        advanceTo(base_ + elapsedNs() / kNsPerMs);
}

void Pacer::stop() {
    stopped_ = true;
    itimerspec off{};
    ::timerfd_settime(fd_, 0, &off, nullptr);
    notifier_->setEnabled(false);
}

void Pacer::run() {
    if (stopped_)
        return;
    advanceTo(base_ + elapsedNs() / kNsPerMs);
    schedule();
}

void Pacer::schedule() {
    std::int64_t due = q_.nextDue();
    std::int64_t atNs = due < 0 ? elapsedNs() + kIdleLookNs : (due - base_) * kNsPerMs;
    std::int64_t abs = start_.tv_sec * kNsPerS + start_.tv_nsec + atNs;
    itimerspec when{};
    when.it_value.tv_sec = abs / kNsPerS;
    when.it_value.tv_nsec = abs % kNsPerS;
    if (when.it_value.tv_sec <= 0 && when.it_value.tv_nsec <= 0)
        when.it_value.tv_nsec = 1; // zero would disarm; a past deadline fires at once
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr);
}

} // namespace qtv
