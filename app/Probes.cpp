#include "app/Probes.h"

#include "game/Game.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// For the start-up probe: reports the wall-clock moment of the window's first paint.
class FirstPaintReporter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
            std::fprintf(stderr, "first-paint-epoch-ms %lld\n", static_cast<long long>(ms));
        }
        return false;
    }

  private:
    bool done_ = false;
};

// For the input-to-screen probe: the time from a key or pointer event's arrival to the
// court's repaint that shows the white paddle's move, one stderr line per move. Only moves
// made during a rally count (the paddle steps with the rally tick).
class InputLatencyReporter : public QObject {
  public:
    InputLatencyReporter(const q2::GameWindow& ss, QWidget* court) : ss_(&ss), court_(court) {
        clock_.start();
    }
    void follow(const q2::GameWindow& ss, QWidget* court) {
        ss_ = &ss;
        court_ = court;
        pending_ = nullptr;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool rally = ss_->Timer1.enabled();
        if (!pending_ && rally && e->type() == QEvent::KeyPress &&
            !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_6 || key == Qt::Key_4)
                start("key");
        } else if (!pending_ && rally && e->type() == QEvent::MouseMove && watched == court_) {
            start("mouse");
        } else if (pending_ && e->type() == QEvent::Paint && watched == court_) {
            if (!rally) {
                pending_ = nullptr; // the rally ended first: no step to wait for
            } else if (ss_->whiteX != fromX_) {
                std::fprintf(stderr, "input-to-screen %s %lld\n", pending_,
                             static_cast<long long>((clock_.nsecsElapsed() - t0_) / 1000));
                pending_ = nullptr;
            }
        }
        return false;
    }

  private:
    void start(const char* what) {
        pending_ = what;
        t0_ = clock_.nsecsElapsed();
        fromX_ = ss_->whiteX;
    }
    const q2::GameWindow* ss_;
    QWidget* court_;
    QElapsedTimer clock_;
    const char* pending_ = nullptr;
    qint64 t0_ = 0;
    q2::i16 fromX_ = 0;
};

} // namespace

#ifdef QUENDLE2_MONKEY
namespace {
// In the monkey build only: the screen the game shows, written to a file whenever it
// changes, so the monkey can tell what it reached.
QString ScreenOf(const q2::GameWindow& ss) {
    const QString where =
        ss.stage == 0 ? QStringLiteral("two-players") : QStringLiteral("stage%1").arg(ss.stage);
    switch (q2::CurrentPhase(ss)) {
    case q2::Phase::Ending:
        return QStringLiteral("ending");
    case q2::Phase::Story:
        return QStringLiteral("story");
    case q2::Phase::Title:
        return QStringLiteral("title");
    case q2::Phase::Result:
        return where +
               (ss.overPicture.visible() ? QStringLiteral(" game-over") : QStringLiteral(" clear"));
    case q2::Phase::Paused:
        return where + QStringLiteral(" paused");
    case q2::Phase::Rally:
        // A ball in sight moves every tick; a vanished or warping one may show nothing new.
        return where + (ss.Timer1.enabled() || ss.SMASHwT.enabled()
                            ? QStringLiteral(" rally")
                            : QStringLiteral(" vanishing-or-warping"));
    case q2::Phase::BetweenPoints:
        return where + (ss.LabelTimer.enabled() ? QStringLiteral(" countdown")
                                                : QStringLiteral(" waiting"));
    }
    return where;
}
} // namespace
#endif

Probes::Probes(const q2::GameWindow& ss, QWidget* court) : watched_(&ss) {
    if (std::getenv("QUENDLE2_REPORT_FIRST_PAINT")) {
        firstPaint_ = std::make_unique<FirstPaintReporter>();
        qApp->installEventFilter(firstPaint_.get());
    }
    if (std::getenv("QUENDLE2_REPORT_INPUT_TO_SCREEN")) {
        inputToScreen_ = std::make_unique<InputLatencyReporter>(ss, court);
        qApp->installEventFilter(inputToScreen_.get());
    }
#ifdef QUENDLE2_MONKEY
    if (QByteArray path = qgetenv("QUENDLE2_MONKEY_TRACE"); !path.isEmpty()) {
        QObject::connect(&screenTrace_, &QTimer::timeout, [this, path, last = QString()]() mutable {
            QString now = ScreenOf(*watched_);
            if (now == last)
                return;
            last = now;
            if (FILE* f = std::fopen(path.constData(), "a")) {
                std::fprintf(f, "%s\n", qPrintable(now));
                std::fclose(f);
            }
        });
        screenTrace_.start(100);
    }
#endif
}

void Probes::follow(const q2::GameWindow& ss, QWidget* court) {
    watched_ = &ss;
    if (inputToScreen_)
        static_cast<InputLatencyReporter*>(inputToScreen_.get())->follow(ss, court);
}

Probes::~Probes() = default;

} // namespace app
