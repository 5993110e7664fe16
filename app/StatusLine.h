// A match's news where the player and scripts see it: the window's status line (in the
// player's language, the room's code on its own above it) and the output (English). What
// changes while playing (waiting, paused, playing on) shows a few times a second at most,
// whatever the other side does; anything else shows at once.
#pragma once

#include "app/NetNews.h"
#include "app/Throttle.h"
#include "frontends/qt/QtView.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace app {

class StatusLine : public QObject {
    Q_OBJECT
  public:
    StatusLine(qtv::GameView& view, std::function<std::int64_t()> now);
    void say(const NetNews& n);
    // What the line shows now (None: nothing of the match's yet).
    const NetNews& shown() const { return shown_; }
    // A new session: the next news shows whatever the last was.
    void forget() { shown_ = {}; }

  private:
    void show(const NetNews& n);
    qtv::GameView& view_;
    std::function<std::int64_t()> now_;
    NetNews shown_;
    Throttle<NetNews> pace_;
    QTimer paceTimer_;
};

} // namespace app
