// Pacing of the real timer queue under Qt against a bare clock_nanosleep loop, each for the
// same time in the same run: ticks per second against the nominal rate, and how late each
// tick came (p50, p99, max).
#include "platform/qt/Pacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

struct Stats {
    double rate, p50, p99, max;
};

Stats Summarise(std::vector<double> late, double seconds, int interval) {
    // seconds: the wall time the ticks were counted over
    std::sort(late.begin(), late.end());
    auto at = [&](double q) {
        return late.empty() ? 0.0 : late[static_cast<std::size_t>(q * (late.size() - 1))];
    };
    double nominal = 1000.0 / interval;
    return {late.size() / seconds / nominal * 100.0, at(0.5), at(0.99),
            late.empty() ? 0 : late.back()};
}

Stats RunQueue(int argc, char** argv, int seconds, int interval) {
    QCoreApplication app(argc, argv);
    plat::TimerQueue q;
    plat::Timer t(q, "Timer1", interval, true);
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    qtv::Pacer pacer(q);
    t.onTimer = [&] { late.push_back(clock.nsecsElapsed() / 1000.0 - q.now() * 1000.0); };
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    pacer.stop();
    // The rate over the time that really passed, measured on the same clock.
    return Summarise(late, clock.nsecsElapsed() / 1e9, interval);
}

Stats RunBareLoop(int seconds, int interval) {
    std::vector<double> late;
    timespec start, next, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    next = start;
    for (int i = 0; i < seconds * 1000 / interval; ++i) {
        next.tv_nsec += interval * 1000000L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        clock_gettime(CLOCK_MONOTONIC, &now);
        late.push_back((now.tv_sec - next.tv_sec) * 1e6 + (now.tv_nsec - next.tv_nsec) / 1e3);
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Summarise(late, (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9,
                     interval);
}

} // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int interval = 10;
    Stats q = RunQueue(argc, argv, seconds, interval);
    Stats b = RunBareLoop(seconds, interval);
    std::printf("pacing (%d s, %d ms ticks)   rate %% of nominal   late p50 us   p99 us   max us\n",
                seconds, interval);
    std::printf("  game timer queue under Qt  %8.2f           %9.0f %8.0f %8.0f\n", q.rate, q.p50,
                q.p99, q.max);
    std::printf("  bare clock_nanosleep loop  %8.2f           %9.0f %8.0f %8.0f\n", b.rate, b.p50,
                b.p99, b.max);
    return 0;
}
