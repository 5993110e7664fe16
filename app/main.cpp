// Quendle 2: the program. Builds the real platform (Qt window, SDL audio), loads the game
// window and runs it.
#include "platform/qt/Pacer.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtView.h"
#include "platform/sdl/SdlAudio.h"
#include "wiring/Wiring.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* kUsage =
    "Usage: quendle2 [--scale N] [--help] [--version]\n"
    "\n"
    "A two-paddle arcade ball game: win five stages against the computer, or play a\n"
    "friend on the same keyboard.\n"
    "\n"
    "  --scale N   enlarge the whole window N times (1 to 4; also QT_SCALE_FACTOR)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: numeric keypad 4/6 move, 8 push (smash), 2 draw back; the mouse moves the paddle,\n"
    "left button draws back, right button pushes. Second player: S/F move, C push, E draw back.\n"
    "F1 start, F2 retry, F3 pause, F4 title, F5 quit, F6 help.\n";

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

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0)
        return true; // offscreen, vnc, ...: Qt decides
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("quendle2 %s\n", QUENDLE2_VERSION);
            return 0;
        }
        if (a == "--scale" && i + 1 < argc) {
            int n = std::atoi(argv[++i]);
            if (n < 1 || n > 4) {
                std::fputs("quendle2: --scale takes a whole number from 1 to 4\n", stderr);
                return 2;
            }
            setenv("QT_SCALE_FACTOR", std::to_string(n).c_str(), 1);
            continue;
        }
        std::fprintf(stderr, "quendle2: unknown option '%s'\n%s", a.c_str(), kUsage);
        return 2;
    }
    if (!HasDisplay()) {
        std::fputs("quendle2: no display found (set DISPLAY or WAYLAND_DISPLAY to run the game)\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendle2"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quendle2"));
    // The window's design font, shown with the IPA P Gothic that Debian ships.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("Noto Sans CJK JP")});

    sdla::OnceLog log(std::cerr);
    sdla::SdlAudio audio(log);
    sdla::SdlWavePlayer wave(audio, log);
    sdla::SdlMusicDevice music(audio, log, [](std::function<void()> f) {
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
    });

    plat::TimerQueue timers;
    plat::ClockSeededRandom random;
    qtv::QtMessageBoxes dialogs;
    qtv::QtHelpViewer help;
    qtv::QtProcess process(qtv::FindDataFolder());

    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    qtv::Pacer pacer(timers);
    qtv::GameView view(
        *ss, [&] { pacer.sync(); }, [&] { pacer.kick(); });
    dialogs.parent = &view;
    FirstPaintReporter reporter;
    if (std::getenv("QUENDLE2_REPORT_FIRST_PAINT"))
        app.installEventFilter(&reporter);
    view.show();
    int rc = process.ended() ? 0 : app.exec();
    pacer.stop();
    return rc;
}
