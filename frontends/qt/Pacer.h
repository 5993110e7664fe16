// Advances the game's timer queue to the monotonic clock: the app runs exactly the ticks
// the tests run, at the nominal rate on average whatever the OS timer rounding.
#pragma once

#include "platform/Timers.h"

#include <QObject>

#include <cstdint>
#include <ctime>
#include <functional>

class QSocketNotifier;

namespace qtv {

class Pacer : public QObject {
    Q_OBJECT
  public:
    explicit Pacer(plat::TimerQueue& q);
    ~Pacer() override;
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;
    // Runs what is due and brings the queue's time to the present (before an input handler,
    // and after anything that held the thread, such as a modal box).
    void sync();
    // Call after anything that may have enabled or changed a timer.
    void kick();
    void stop();
    // How the queue is brought to a moment: straight to the queue unless set (the program
    // sends the clock through the game's input seam, so a run can be recorded).
    void setAdvance(std::function<void(std::int64_t)> advance) { advance_ = std::move(advance); }

  private:
    void run();
    void schedule();
    void advanceTo(std::int64_t t);
    std::int64_t elapsedNs() const;
    std::function<void(std::int64_t)> advance_;
    plat::TimerQueue& q_;
    timespec start_{};
    std::int64_t base_ = 0;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool stopped_ = false;
};

} // namespace qtv
