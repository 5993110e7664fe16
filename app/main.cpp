// Quendle 2: the program. Builds the real platform (Qt window, SDL audio), loads the game
// window and runs it.
#include "app/CheckReplay.h"
#include "app/NetPlay.h"
#include "app/Probes.h"
#include "net/Address.h"
#include "net/Wire.h"
#include "platform/qt/Language.h"
#include "platform/qt/Pacer.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtView.h"
#include "platform/sdl/Gamepads.h"
#include "platform/sdl/SdlAudio.h"
#include "replay/FileRecording.h"
#include "replay/Player.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

const char* kUsage =
    "Usage: quendle2 [--scale N] [--lang en|ja] [--host [PORT] | --join HOST[:PORT]]\n"
    "                [--record FILE | --replay FILE | --check-replay FILE]\n"
    "                [--help] [--version]\n"
    "\n"
    "A two-paddle arcade ball game: win five stages against the computer, or play a\n"
    "friend on the same keyboard.\n"
    "\n"
    "  --scale N   enlarge the whole window N times (1 to 4; also QT_SCALE_FACTOR)\n"
    "  --lang L    the language of the window: en (English) or ja (Japanese); by default\n"
    "              Japanese when the desktop's languages (LANGUAGE, LC_ALL, LC_MESSAGES,\n"
    "              LANG) put Japanese before English, English otherwise\n"
    "  --host [PORT]        wait for the other player of a network match on PORT (UDP,\n"
    "                       default 47521; open it on your router to play over the\n"
    "                       internet); you play white, and the window shows the addresses\n"
    "                       to give the other player\n"
    "  --join HOST[:PORT]   join the match the other player hosts: a name, an IPv4\n"
    "                       address or [IPv6]:PORT; you play red with your usual keys\n"
    "  --record FILE        play as usual and write the run to FILE (a network match's\n"
    "                       window to FILE.net1, FILE.net2, ...)\n"
    "  --replay FILE        show a recorded run at its own speed (F3 pauses, F5 ends)\n"
    "  --check-replay FILE  play a recorded run headless and say whether it plays the same:\n"
    "                       exit 0 exact, 1 diverged, 2 unreadable or of another version\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: arrow keys or numeric keypad 4/6 move, Up or 8 push (fast shot),\n"
    "Down or 2 draw back; the mouse moves the paddle, left button draws back, right button\n"
    "pushes. Second player: S/F move, C push, E draw back.\n"
    "Game pad: d-pad or left stick moves, A (bottom) pushes, B (right) draws back, Start is F1\n"
    "(or Enter after a result), Back is F3; a second pad plays red in a two-player match.\n"
    "Enter: \"Try again\" or \"Go to next stage\" after a result.\n"
    "F1 start, F2 retry, F3 pause, F4 title, F5 quit, F6 help.\n"
    "\n"
    "Network match (also Settings > Network match... on the title screen): each player\n"
    "plays with the keys above; F1, F2, F3, the speed and the points to win act on both\n"
    "machines, F4, F5 or closing end the match for both. The status line says \"You: WHITE\"\n"
    "or \"You: RED\" with the input delay; \"Waiting for RED...\" when the other side is\n"
    "late (the game waits for it); \"Paused by RED\"; \"The other player left\" after a\n"
    "goodbye; \"Lost the other player: no answer for 5 s\"; \"The two games went apart at\n"
    "...\" if the two games disagree (a fault). Each change is also one English line on\n"
    "standard output. SIGTERM, SIGINT and SIGHUP end the program as F5 does.\n"
    "\n"
    "Recordings are regular files: a FIFO, a directory or a device is refused (exit 2). A\n"
    "recording that cannot be written (a full disk) stops with one line; the game plays on.\n";

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0)
        return true; // offscreen, vnc, ...: Qt decides
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

struct RunFiles {
    std::string record, replay, check;
    std::optional<quint16> host;
    QString join;
};

// The command line, read before Qt starts (the scale must be set before it). Returns the
// exit code when the program should stop here, or -1 to go on.
int ReadCommandLine(int argc, char** argv, RunFiles& files) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // --host takes its port only when one follows: a bare --host waits on the default.
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i] == QStringLiteral("--host")) {
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-')))
                args[i] = QStringLiteral("--host=") + args.takeAt(i + 1);
            else
                args[i] = QStringLiteral("--host=%1").arg(q2::net::kDefaultPort);
        }
    QCommandLineParser parser;
    QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    QCommandLineOption version(QStringLiteral("version"));
    QCommandLineOption scale(QStringLiteral("scale"), QString(), QStringLiteral("N"));
    QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("LANG"));
    QCommandLineOption record(QStringLiteral("record"), QString(), QStringLiteral("FILE"));
    QCommandLineOption replay(QStringLiteral("replay"), QString(), QStringLiteral("FILE"));
    QCommandLineOption check(QStringLiteral("check-replay"), QString(), QStringLiteral("FILE"));
    QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("PORT"));
    QCommandLineOption join(QStringLiteral("join"), QString(), QStringLiteral("HOST"));
    parser.addOptions({help, version, scale, lang, record, replay, check, host, join});
    auto usageError = [](const QString& what) {
        std::fprintf(stderr, "quendle2: %s\n%s", qPrintable(what), kUsage);
        return 2;
    };
    if (!parser.parse(args)) {
        // Without an unknown option, the fault is an option that lacks its value.
        if (parser.unknownOptionNames().isEmpty()) {
            if (args.contains(QStringLiteral("--scale")))
                return usageError(QStringLiteral("--scale needs a whole number from 1 to 4"));
            if (args.contains(QStringLiteral("--lang")))
                return usageError(QStringLiteral("--lang needs a language: en or ja"));
            if (args.contains(QStringLiteral("--join")))
                return usageError(QStringLiteral("--join needs the host: HOST or HOST:PORT"));
            for (const char* o : {"--record", "--replay", "--check-replay"})
                if (args.contains(QString::fromLatin1(o)))
                    return usageError(QStringLiteral("%1 needs a file").arg(QLatin1String(o)));
        } else {
            // Named as typed: "--bogus", "-x", "--bogus=1".
            const QString name = parser.unknownOptionNames().first();
            QString typed = name;
            for (const QString& a : args.mid(1))
                if (a == QStringLiteral("--") + name || a == QStringLiteral("-") + name ||
                    a.startsWith(QStringLiteral("--") + name + QLatin1Char('='))) {
                    typed = a;
                    break;
                }
            return usageError(QStringLiteral("unknown option '%1'").arg(typed));
        }
        return usageError(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("quendle2 %s\n", QUENDLE2_VERSION);
        return 0;
    }
    for (const QCommandLineOption* o : {&record, &replay, &check})
        if (parser.isSet(*o) && parser.value(*o).isEmpty())
            return usageError(QStringLiteral("--%1 needs a file").arg(o->names().first()));
    if (parser.isSet(record) + parser.isSet(replay) + parser.isSet(check) > 1)
        return usageError(QStringLiteral("--record, --replay and --check-replay go one at a time"));
    if (parser.isSet(host) && parser.isSet(join))
        return usageError(QStringLiteral("--host and --join go one at a time"));
    if ((parser.isSet(host) || parser.isSet(join)) && (parser.isSet(replay) || parser.isSet(check)))
        return usageError(QStringLiteral("a network match is played, not replayed"));
    if (parser.isSet(host)) {
        std::uint16_t port = 0;
        // 0 asks for any free port (the window and the output say which).
        if (parser.value(host) != QStringLiteral("0") &&
            !q2::net::ParsePort(parser.value(host).toStdString(), port))
            return usageError(QStringLiteral("--host takes a port from 1 to 65535"));
        files.host = port;
    }
    if (parser.isSet(join)) {
        q2::net::HostPort hp;
        std::string why;
        if (!q2::net::ParseHostPort(parser.value(join).toStdString(), q2::net::kDefaultPort, hp,
                                    why))
            return usageError(QStringLiteral("--join %1: %2")
                                  .arg(parser.value(join), QString::fromStdString(why)));
        files.join = parser.value(join);
    }
    // Made absolute now: a match's recordings are opened later, whatever folder is current.
    if (parser.isSet(record)) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(parser.value(record).toStdString(), ec);
        files.record = ec ? parser.value(record).toStdString() : p.string();
    }
    files.replay = parser.value(replay).toStdString();
    files.check = parser.value(check).toStdString();
    if (!files.check.empty()) {
        // Headless, at full speed: no display, no sound.
        std::string why;
        std::optional<std::string> bytes = q2::replay::ReadRecordingFile(files.check, why);
        if (!bytes) {
            std::printf("%s\n", why.c_str());
            return 2;
        }
        std::string line;
        int rc = app::CheckReplay(*bytes, line);
        std::printf("%s\n", line.c_str());
        return rc;
    }
    std::optional<qtv::Language> language =
        qtv::ChooseLanguage(parser.value(lang), QLocale::system().uiLanguages());
    if (!language)
        return usageError(
            QStringLiteral("unknown language '%1' (en or ja)").arg(parser.value(lang)));
    qtv::SetLanguage(*language);
    if (parser.isSet(scale)) {
        bool ok = false;
        int n = parser.value(scale).toInt(&ok);
        if (!ok || n < 1 || n > 4)
            return usageError(QStringLiteral("--scale takes a whole number from 1 to 4"));
        qputenv("QT_SCALE_FACTOR", QByteArray::number(n));
    }
    return -1;
}

constexpr std::uint64_t kReplayRecordsPerTick = 2000;

// While a recorded run is shown: F3 pauses and resumes it, F5 ends the program; the
// window takes no other input into the game (the seam is closed to it).
class ReplayKeys : public QObject {
  public:
    bool paused = false;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_F3 && key != Qt::Key_F5)
            return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept(); // the key, not the menu's shortcut
            return true;
        }
        if (!static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            if (key == Qt::Key_F3)
                paused = !paused;
            else
                QCoreApplication::quit();
        }
        return true;
    }
};

// SIGTERM, SIGINT and SIGHUP end the program as F5 does (a match's goodbye sent, recordings
// closed with their end mark): the handler only writes a byte that the event loop reads.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &c, 1);
}

bool CatchEndSignals() {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    RunFiles files;
    if (int rc = ReadCommandLine(argc, argv, files); rc >= 0)
        return rc;
    if (!HasDisplay()) {
        std::fputs("quendle2: no display found (set DISPLAY or WAYLAND_DISPLAY to run the game)\n",
                   stderr);
        return 1;
    }
    // A recorded run, read before any window opens; the reader reads it where it lies.
    std::unique_ptr<q2::replay::Reader> reader;
    std::optional<std::string> bytes;
    if (!files.replay.empty()) {
        std::string why;
        bytes = q2::replay::ReadRecordingFile(files.replay, why);
        if (bytes) {
            reader = std::make_unique<q2::replay::Reader>(*bytes);
            if (!reader->header({q2::replay::GameVersion(), q2::replay::AssetHash(), 0}))
                why = reader->error();
        }
        if (!bytes || !reader->error().empty()) {
            std::fprintf(stderr, "quendle2: %s\n", why.c_str());
            return 2;
        }
    }
    int recordFile = -1;
    if (!files.record.empty()) {
        std::string why;
        recordFile = q2::replay::CreateRecordingFile(files.record, why);
        if (recordFile < 0) {
            std::fprintf(stderr, "quendle2: %s\n", why.c_str());
            return 2;
        }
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
    // One seed for the whole run, kept in a recording; a replay takes the recording's.
    const std::uint32_t seed = reader ? reader->read().seed : std::random_device{}();
    plat::FixedSeedRandom random(seed);
    qtv::QtMessageBoxes qtDialogs;
    q2::replay::SeamMessageBoxes liveDialogs(qtDialogs);
    q2::replay::ReplayMessageBoxes replayDialogs;
    plat::MessageBoxes& dialogs =
        reader ? static_cast<plat::MessageBoxes&>(replayDialogs) : liveDialogs;
    qtv::QtHelpViewer help;
    // Without its data folder the game plays on, silent and without help, after one line.
    const qtv::DataFolder data = qtv::FindDataFolder();
    if (!data.problem.isEmpty()) {
        std::fprintf(stderr,
                     "quendle2: cannot use the data folder %s (%s); playing without sound and "
                     "help\n",
                     qPrintable(data.path), qPrintable(data.problem));
        wave.withoutFiles();
        music.withoutFiles();
    }
    help.setDataFolder(data);
    // English: the game's texts through the translation beside the data files. Japanese:
    // Qt's own texts (a text box's menu, dialog buttons) in Japanese too.
    QTranslator english, qtJapanese;
    if (qtv::CurrentLanguage() == qtv::Language::English) {
        if (data.problem.isEmpty() && english.load(QStringLiteral("quendle2_en"), data.path))
            app.installTranslator(&english);
    } else if (qtJapanese.load(QStringLiteral("qtbase_ja"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtJapanese);
    }
    qtv::QtProcess process(data.problem.isEmpty() ? data.path : QString());

    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    // Every input enters through the seam, the clock included; a recording listens there.
    q2::replay::Seam seam(*ss, seed);
    liveDialogs.seam = &seam;
    std::unique_ptr<q2::replay::FileRecording> recording;
    qtv::GameView* statusView = nullptr; // once there is one
    QString recordingStopped;
    if (recordFile >= 0)
        recording = std::make_unique<q2::replay::FileRecording>(
            recordFile, files.record, *ss, seam, seed, [&](const std::string& line) {
                std::fprintf(stderr, "quendle2: %s\n", line.c_str());
                recordingStopped = app::RecordingStoppedText(files.record);
                if (statusView)
                    statusView->setStatus(recordingStopped);
            });
    qtv::Pacer pacer(timers);
    pacer.setAdvance([&](std::int64_t t) { seam.clock(t); });
    qtv::GameView view(
        *ss, [&] { pacer.sync(); }, [&] { pacer.kick(); });
    view.setSeam(seam);
    statusView = &view;
    if (!recordingStopped.isEmpty())
        view.setStatus(recordingStopped);
    qtDialogs.parent = &view;
    // A network match gets a window of its own; pads, boxes and the clock follow it.
    app::NetPlay netplay({wave, music, qtDialogs, help, process, files.record}, view, *ss, [&] {
        pacer.stop();
        view.hide();
    });
    netplay.addMenuItem(view, *ss);
    qtDialogs.afterAnswer = [&] {
        // The window on screen brings its clock to the present (a match's frames need not).
        if (&netplay.view() == &view)
            pacer.sync();
        else if (qtv::Pacer* p = netplay.pacer())
            p->sync();
    };
    // Game pads, read on the game's thread between its ticks (a poll costs a few
    // microseconds).
    sdla::Gamepads pads([&](const sdla::PadAction& a) { netplay.view().padInput(a); });
    QTimer padTimer;
    QObject::connect(&padTimer, &QTimer::timeout, [&] { pads.poll(); });
    if (pads.available())
        padTimer.start(8);
    view.onDeactivated = [&] { pads.releaseAll(); };
    netplay.onWindowChanged = [&](qtv::GameView& v) {
        qtDialogs.parent = &v;
        v.onDeactivated = [&] { pads.releaseAll(); };
    };
    app::Probes probes(*ss, view.widgetFor(ss->Picture1));

    // A recorded run is shown at its own speed: its clock follows the wall clock, less the
    // time it stood paused; the window's own input stays out of the game.
    std::unique_ptr<q2::replay::Player> player;
    ReplayKeys replayKeys;
    QTimer replayTimer;
    QElapsedTimer replayClock;
    qint64 pausedMs = 0, lastMs = 0;
    int replayRc = 0;
    if (reader) {
        seam.live = false;
        pacer.stop();
        player = std::make_unique<q2::replay::Player>(*ss, seam, *reader);
        replayDialogs.player = player.get();
        app.installEventFilter(&replayKeys);
        replayTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&replayTimer, &QTimer::timeout, [&] {
            qint64 ms = replayClock.elapsed();
            if (replayKeys.paused)
                pausedMs += ms - lastMs;
            lastMs = ms;
            if (replayKeys.paused)
                return;
            using State = q2::replay::Player::State;
            // A bounded share each tick: the window keeps answering F5 whatever the file holds.
            State st = player->playUntil(ms - pausedMs, kReplayRecordsPerTick);
            if (st == State::Going)
                return;
            replayTimer.stop();
            if (st != State::Exact) {
                std::fprintf(stderr, "quendle2: %s\n", player->why().c_str());
                replayRc = st == State::Diverged ? 1 : 2;
            }
            QTimer::singleShot(1000, &app, &QCoreApplication::quit); // the last picture stays
        });
        replayClock.start();
        replayTimer.start(5);
    }
    QSocketNotifier* endSignals = nullptr;
    if (CatchEndSignals()) {
        endSignals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(endSignals, &QSocketNotifier::activated, [&] {
            char buf[16];
            while (read(g_signalPipe[0], buf, sizeof buf) > 0) {
            }
            netplay.leave();
            QCoreApplication::quit();
        });
    }
    view.show();
    if (files.host)
        netplay.host(*files.host);
    else if (!files.join.isEmpty())
        netplay.join(files.join);
    int rc = process.ended() ? 0 : app.exec();
    pacer.stop();
    replayTimer.stop();
    recording.reset(); // the end mark
    return rc != 0 ? rc : replayRc;
}
