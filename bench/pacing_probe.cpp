// Pacing of the real timer queue under Qt against a bare clock_nanosleep loop, each for the
// same time in the same run: ticks per second against the nominal rate, and how late each
// tick came (p50, p99, max). The queue runs twice: bare, and with the music device playing
// and the music switched off and on every second (as Ctrl+B does), all on the one thread.
#include "adapters/sdl/SdlAudio.h"
#include "frontends/qt/Pacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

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

// The queue, with a bare loop running beside it over the same seconds on its own thread,
// so that both meet the same scheduling noise of the machine.
std::pair<Stats, Stats> RunQueue(int argc, char** argv, int seconds, int interval,
                                 const char* piece) {
    QCoreApplication app(argc, argv);
    plat::TimerQueue q;
    plat::Timer t(q, "Timer1", interval, true);
    std::unique_ptr<sdla::OnceLog> log;
    std::unique_ptr<sdla::SdlAudio> audio;
    std::unique_ptr<sdla::SdlMusicDevice> music;
    QTimer toggle;
    if (piece) {
        log = std::make_unique<sdla::OnceLog>(std::cerr);
        audio = std::make_unique<sdla::SdlAudio>(*log);
        music =
            std::make_unique<sdla::SdlMusicDevice>(*audio, *log, [&app](std::function<void()> f) {
                QMetaObject::invokeMethod(&app, std::move(f), Qt::QueuedConnection);
            });
        music->waitUntilLoaded(); // the soundfont loads once, before the game starts
        auto start = [&, piece] {
            music->setFileName(piece);
            music->command("open");
            music->command("PLAY");
            music->setNotify(true);
        };
        start();
        QObject::connect(&toggle, &QTimer::timeout, [&, start] {
            if (music->playing())
                music->command("close");
            else
                start();
        });
        toggle.start(1000);
    }
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    qtv::Pacer pacer(q);
    t.onTimer = [&] { late.push_back(clock.nsecsElapsed() / 1000.0 - q.now() * 1000.0); };
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    Stats bare{};
    std::thread beside([&] { bare = RunBareLoop(seconds, interval); });
    app.exec();
    pacer.stop();
    beside.join();
    // The rate over the time that really passed, measured on the same clock.
    return {Summarise(late, clock.nsecsElapsed() / 1e9, interval), bare};
}

} // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string piece = argc > 2 ? std::string(argv[2]) + "/findout.mid" : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int interval = 10;
    auto [q, qb] = RunQueue(argc, argv, seconds, interval, nullptr);
    auto [m, mb] = piece.empty() ? std::pair<Stats, Stats>{}
                                 : RunQueue(argc, argv, seconds, interval, piece.c_str());
    std::printf("pacing (%d s, %d ms ticks)   rate %% of nominal   late p50 us   p99 us   max us\n",
                seconds, interval);
    auto row = [](const char* what, const Stats& x) {
        std::printf("  %-26s %8.2f           %9.0f %8.0f %8.0f\n", what, x.rate, x.p50, x.p99,
                    x.max);
    };
    row("game timer queue under Qt", q);
    row("  bare loop beside it", qb);
    if (!piece.empty()) {
        row("queue, music + Ctrl+B 1/s", m);
        row("  bare loop beside it", mb);
    }
    return 0;
}
