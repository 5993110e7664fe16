// Advances the game's timer queue to the monotonic clock: the app runs exactly the ticks
// the tests run, at the nominal rate on average whatever the OS timer rounding.
#pragma once

#include "platform/Timers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace qtv {

class Pacer : public QObject {
    Q_OBJECT
  public:
    explicit Pacer(plat::TimerQueue& q);
    // Runs what is due and brings the queue's time to the present (before an input handler).
    void sync();
    // Call after anything that may have enabled or changed a timer.
    void kick();
    void stop();

  private:
    void run();
    void schedule();
    plat::TimerQueue& q_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::int64_t base_ = 0;
    bool stopped_ = false;
};

} // namespace qtv
