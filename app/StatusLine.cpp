/*
 * Puts match news on the window and on standard output, holding back the kinds that can change
 * rapidly. Those pass through the throttle, and a one-shot timer brings out what it held; other
 * news skips both. Either way, it ends in the same final step, which drops repeats.
 */
#include "app/StatusLine.h"

#include <algorithm>
#include <iostream>

namespace app {

namespace {

// The status line's changes while playing, at most one in this long.
constexpr std::int64_t kStatusEveryMs = 250;

bool ChangesWhilePlaying(NetNews::Kind k) {
    return k == NetNews::Late || k == NetNews::PausedBy || k == NetNews::PlayingOn ||
           k == NetNews::Away;
}

} // namespace

StatusLine::StatusLine(qtv::GameView& view, std::function<std::int64_t()> now)
    : view_(view), now_(std::move(now)), pace_(kStatusEveryMs) {
    paceTimer_.setTimerType(Qt::PreciseTimer);
    paceTimer_.setSingleShot(true);
    connect(&paceTimer_, &QTimer::timeout, this, [this] {
        // If the timer fires before the held news is due by now_, it is set again, for at least 1
        // ms.
        if (std::optional<NetNews> n = pace_.due(now_()))
            show(*n);
        else if (pace_.dueMs() >= 0)
            paceTimer_.start(static_cast<int>(std::max<std::int64_t>(pace_.dueMs() - now_(), 1)));
    });
}

void StatusLine::say(const NetNews& n) {
    if (!ChangesWhilePlaying(n.kind)) {
        // Drops held news, which would otherwise replace this later.
        pace_.reset();
        paceTimer_.stop();
        show(n);
        return;
    }
    if (std::optional<NetNews> v = pace_.offer(n, now_())) {
        show(*v);
    } else if (pace_.dueMs() >= 0 && !paceTimer_.isActive()) {
        // Shown at 1000, changed at 1100: due at 1250, so wait 150 ms.
        paceTimer_.start(static_cast<int>(std::max<std::int64_t>(pace_.dueMs() - now_(), 1)));
    }
}

void StatusLine::show(const NetNews& n) {
    // A waiting host's room code stands on its own above the line, whole.
    view_.setRoomCode(n.room);
    if (n == shown_)
        return;
    shown_ = n;
    view_.setStatus(ScreenText(n));
    const std::string line = OutputLine(n);
    if (!line.empty())
        std::cout << "quendle2: " << line << std::endl;
}

} // namespace app
