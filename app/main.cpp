// Quendle 2: the program. Reads the command line and runs the mode it asks for; each mode
// builds what it needs on the real platform (Qt window, SDL audio).
#include "adapters/net/Background.h"
#include "adapters/net/LanLink.h"
#include "app/CheckReplay.h"
#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/Settings.h"
#include "frontends/qt/Language.h"
#include "replay/FileRecording.h"
#include "replay/Format.h"
#include "replay/Player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

// --check-replay: plays a recorded run headless, at full speed, and says how it went.
int CheckMode(const app::CommandLine& line) {
    std::string why;
    std::optional<std::string> bytes = q2::replay::ReadRecordingFile(line.recording, why);
    if (!bytes) {
        std::printf("%s\n", why.c_str());
        return 2;
    }
    std::string said;
    int rc = app::CheckReplay(*bytes, said);
    std::printf("%s\n", said.c_str());
    return rc;
}

// The kept settings (one line on stderr when the file is of no use), and the run's own: the
// command line's options over them.
struct RunSettings {
    app::Settings stored, atStart;
    app::SettingsFile file = app::SettingsFile::Fine;
};
RunSettings ReadRunSettings(app::CommandLine& line) {
    QString problem;
    RunSettings r;
    r.stored = app::ReadSettings(app::SettingsPath(), problem, &r.file);
    if (!problem.isEmpty())
        std::fprintf(stderr, "quendle2: %s\n", qPrintable(problem));
    app::Settings& s = r.atStart;
    s = r.stored;
    if (line.scaleAsked)
        s.scale = line.scale;
    line.scale = s.scale;
    if (line.languageAsked || !s.language)
        s.language = line.language;
    line.language = *s.language;
    s.fullScreen = s.fullScreen || line.fullScreen;
    line.fullScreen = s.fullScreen;
    if (line.inputDelay >= 0)
        s.inputDelay = line.inputDelay;
    line.inputDelay = s.inputDelay;
    if (line.rollbackAsked)
        s.rollback = line.rollback;
    line.rollback = s.rollback;
    if (line.unlisted)
        s.listed = false;
    line.unlisted = !s.listed;
    // --lobby (even off) wins for its run; otherwise the rendezvous kept ("off": none), and
    // when none was ever chosen, the public one, unless QUENDLE2_PUBLIC_SERVERS=off (for a
    // player who wants no third party asked anything, and for the tests, which never reach
    // outside the machine).
    const bool publicServers = qgetenv("QUENDLE2_PUBLIC_SERVERS") != "off";
    const QString off = QStringLiteral("off");
    if (!line.lobbyAsked)
        line.lobby = s.lobby == off       ? std::nullopt
                     : !s.lobby.isEmpty() ? qtv::ParseLobbyUrl(s.lobby.toStdString())
                     : publicServers      ? qtv::ParseLobbyUrl(qtv::kPublicLobby)
                                          : std::nullopt;
    s.lobby = line.lobby ? QString::fromStdString(qtv::LobbyText(*line.lobby)) : off;
    // So too --stun; and --turn, which has no public one. A kept relay has no password: it
    // comes from the environment, or from the dialog, for the run.
    if (!line.stunAsked) {
        const std::optional<qtv::IceServers> st = s.stun == off ? std::nullopt
                                                  : !s.stun.isEmpty()
                                                      ? qtv::ParseStun(s.stun.toStdString())
                                                  : publicServers ? qtv::ParseStun(qtv::kPublicStun)
                                                                  : std::nullopt;
        if (st)
            line.ice.takeStun(*st);
    }
    s.stun = line.ice.stunHost.empty() ? off : QString::fromStdString(qtv::StunText(line.ice));
    if (line.turnAsked) {
        s.turn = QString::fromStdString(qtv::TurnText(line.ice));
    } else if (const auto t = qtv::ParseTurn(s.turn.toStdString(),
                                             qgetenv("QUENDLE2_TURN_PASSWORD").toStdString())) {
        line.ice.takeRelay(*t);
    }
    return r;
}

// Play, host and join: a live window with a fresh seed, recorded when asked; `shown` is what
// the mode does once the window is up.
int LiveMode(int& argc, char** argv, const app::CommandLine& asked,
             const std::function<void(app::Program&)>& shown) {
    app::CommandLine line = asked;
    const RunSettings settings = ReadRunSettings(line);
    if (int rc = app::PrepareWindow(line, argc, argv); rc >= 0)
        return rc;
    const int recordFile = app::OpenRecordFile(line.record);
    if (recordFile == -2)
        return 2;
    // One seed for the whole run, kept in a recording.
    app::Program program(argc, argv, {std::random_device{}(), false, recordFile, line.record});
    q2::net::NetChoices& net = program.netplay().choices;
    net.wishes = {line.inputDelay < 0 ? q2::net::kAutoDelay
                                      : static_cast<std::uint8_t>(line.inputDelay),
                  line.rollback};
    net.listed = !line.unlisted;
    net.lanName = line.name.toStdString();
    net.useRouter = line.router;
    net.lobby = line.lobby;
    net.ice = line.ice;
    net.turnKept = settings.atStart.turn.toStdString();
    program.fullScreenAtStart = line.fullScreen;
    program.keepSettings(settings.stored, settings.atStart, settings.file);
    return program.exec([&] {
        if (shown)
            shown(program);
    });
}

int PlayMode(int& argc, char** argv, const app::CommandLine& line) {
    return LiveMode(argc, argv, line, {});
}

int HostMode(int& argc, char** argv, const app::CommandLine& line) {
    return LiveMode(argc, argv, line, [&](app::Program& p) {
        p.netplay().hostsUntilClosed = true;
        p.netplay().host(line.port);
    });
}

// --find: listens for the matches hosted on this network (two seconds, or --listen) and prints
// them.
int FindMode(int& argc, char** argv, const app::CommandLine& line) {
    QCoreApplication app(argc, argv);
    qtv::LanFinder finder;
    QString why;
    if (!finder.start(why)) {
        std::fprintf(stderr, "quendle2: cannot listen on this network: %s\n", qPrintable(why));
        return 2;
    }
    // A little over the seconds asked: the last second's announcements are heard too.
    QTimer::singleShot(line.listenSeconds * 1000 + 100, &app, &QCoreApplication::quit);
    app.exec();
    for (const q2::net::Listed& e : finder.entries())
        std::printf("%s\t%s\t%s\n", e.joinText().c_str(), e.a.busy ? "busy" : "waiting",
                    e.a.name.c_str());
    return finder.entries().empty() ? 1 : 0;
}

int JoinMode(int& argc, char** argv, const app::CommandLine& line) {
    return LiveMode(argc, argv, line, [&](app::Program& p) { p.netplay().join(line.join); });
}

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

constexpr std::uint64_t kReplayRecordsPerTick = 2000;

// --replay: a recorded run shown at its own speed. Its clock follows the wall clock, less the
// time it stood paused; exit 1 when it diverges, 2 when the file is damaged.
int ReplayMode(int& argc, char** argv, const app::CommandLine& asked) {
    // The window as the player keeps it; the game's own switches are the recording's.
    app::CommandLine line = asked;
    const RunSettings settings = ReadRunSettings(line);
    if (int rc = app::PrepareWindow(line, argc, argv); rc >= 0)
        return rc;
    // Read before any window opens; the reader reads it where it lies.
    std::string why;
    std::optional<std::string> bytes = q2::replay::ReadRecordingFile(line.recording, why);
    std::optional<q2::replay::Reader> reader;
    if (bytes) {
        reader.emplace(*bytes);
        if (!reader->header({q2::replay::GameVersion(), q2::replay::AssetHash(), 0}))
            why = reader->error();
    }
    if (!bytes || !reader->error().empty()) {
        std::fprintf(stderr, "quendle2: %s\n", why.c_str());
        return 2;
    }
    app::Program program(argc, argv, {reader->read().seed, true, -1, {}});
    program.fullScreenAtStart = line.fullScreen;
    program.useVolumes(settings.atStart);
    program.seam().live = false;
    program.pacer().stop();
    q2::replay::Player player(program.game(), program.seam(), *reader);
    program.replayDialogs().player = &player;
    ReplayKeys keys;
    program.application().installEventFilter(&keys);
    QTimer timer;
    QElapsedTimer clock;
    qint64 pausedMs = 0, lastMs = 0;
    int replayRc = 0;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        qint64 ms = clock.elapsed();
        if (keys.paused)
            pausedMs += ms - lastMs;
        lastMs = ms;
        if (keys.paused)
            return;
        using State = q2::replay::Player::State;
        // A bounded share each tick: the window keeps answering F5 whatever the file holds.
        State st = player.playUntil(ms - pausedMs, kReplayRecordsPerTick);
        if (st == State::Going)
            return;
        timer.stop();
        if (st != State::Exact) {
            std::fprintf(stderr, "quendle2: %s\n", player.why().c_str());
            replayRc = st == State::Diverged ? 1 : 2;
        }
        QTimer::singleShot(1000, &program.application(),
                           &QCoreApplication::quit); // the last picture stays
    });
    clock.start();
    timer.start(5);
    int rc = program.exec();
    timer.stop();
    program.application().removeEventFilter(&keys);
    return rc != 0 ? rc : replayRc;
}

} // namespace

int main(int argc, char** argv) {
    std::variant<app::CommandLine, int> read = app::ReadCommandLine(argc, argv);
    if (const int* rc = std::get_if<int>(&read))
        return *rc;
    const app::CommandLine& line = std::get<app::CommandLine>(read);
    // The language is chosen: Qt may now be given a UTF-8 locale without changing it.
    qtv::UseUtf8Locale();
    int rc = 2;
    switch (line.mode) {
    case app::Mode::Play:
        rc = PlayMode(argc, argv, line);
        break;
    case app::Mode::Replay:
        rc = ReplayMode(argc, argv, line);
        break;
    case app::Mode::Check:
        rc = CheckMode(line);
        break;
    case app::Mode::Host:
        rc = HostMode(argc, argv, line);
        break;
    case app::Mode::Join:
        rc = JoinMode(argc, argv, line);
        break;
    case app::Mode::Find:
        rc = FindMode(argc, argv, line);
        break;
    }
    // What the network left behind (a room cleared from the rendezvous, a router's forwarding
    // removed) is given a few seconds to finish; a router that never answers is not waited for.
    qtv::FinishBackground(std::chrono::seconds(3));
    return rc;
}
