#include "app/Program.h"

#include "frontends/qt/Display.h"
#include "frontends/qt/KeysDialog.h"
#include "frontends/qt/Scale.h"
#include "game/Game.h"
#include "wiring/Wiring.h"

#include <QActionGroup>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace app {

namespace {

// SIGTERM, SIGINT and SIGHUP end the program as F5 does (a match's goodbye sent, recordings
// closed with their end mark): the handler only writes a byte that the event loop reads.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &c, 1);
}

} // namespace

int PrepareWindow(const CommandLine& line, int argc, char** argv) {
    qtv::SetLanguage(line.language);
    // Only window systems that can be opened: Qt would abort on one that cannot.
    const qtv::DisplayChoice display = qtv::ChooseDisplay(qtv::CurrentDisplayEnv());
    if (!display.problem.empty()) {
        std::fprintf(stderr, "quendle2: %s\n", display.problem.c_str());
        return 2;
    }
    if (!display.qpaPlatform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.qpaPlatform));
    // A desktop at 125 % or 150 % would give the court's pixels fractions of screen pixels:
    // the desktop's own factor is rounded to a whole one.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The scale asked for, or the largest whole one whose window fits the screen (unless
    // QT_SCALE_FACTOR says).
    int scale = line.scale;
    if (scale == 0 && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        scale = qtv::LargestScaleThatFits(qtv::AvailableScreenArea(argc, argv));
    if (scale > 0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    return -1;
}

int OpenRecordFile(const std::string& path) {
    if (path.empty())
        return -1;
    std::string why;
    int fd = q2::replay::CreateRecordingFile(path, why);
    if (fd < 0) {
        std::fprintf(stderr, "quendle2: %s\n", why.c_str());
        return -2;
    }
    return fd;
}

Program::Program(int& argc, char** argv, const Start& start)
    : app_(argc, argv), data_(qtv::FindDataFolder()), log_(std::cerr), audio_(log_),
      wave_(audio_, log_),
      music_(audio_, log_,
             [](std::function<void()> f) {
                 QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
             }),
      random_(start.seed), liveDialogs_(qtDialogs_),
      process_(data_.problem.isEmpty() ? data_.path : QString()),
      ss_(q2::LoadGameWindow(
          {timers_, random_, wave_, music_,
           start.replaying ? static_cast<plat::MessageBoxes&>(replayDialogs_) : liveDialogs_, help_,
           process_})),
      // Every input enters through the seam, the clock included; a recording listens there.
      seam_(*ss_, start.seed), recordPath_(start.recordPath), pacer_(timers_) {
    qtv::ScreenAsked(); // Qt has its own connection now
    QApplication::setApplicationName(QStringLiteral("quendle2"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quendle2"));
    // The window's design font, shown with the IPA P Gothic that Debian ships.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("Noto Sans CJK JP")});
    // Without its data folder the game plays on, silent and without help, after one line.
    if (!data_.problem.isEmpty()) {
        std::fprintf(stderr,
                     "quendle2: cannot use the data folder %s (%s); playing without sound and "
                     "help\n",
                     qPrintable(data_.path), qPrintable(data_.problem));
        wave_.withoutFiles();
        music_.withoutFiles();
    }
    help_.setDataFolder(data_);
    // English: the game's texts through the translation beside the data files. Japanese:
    // Qt's own texts (a text box's menu, dialog buttons) in Japanese too.
    if (qtv::CurrentLanguage() == qtv::Language::English) {
        if (data_.problem.isEmpty() && english_.load(QStringLiteral("quendle2_en"), data_.path))
            app_.installTranslator(&english_);
    } else if (qtJapanese_.load(QStringLiteral("qtbase_ja"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app_.installTranslator(&qtJapanese_);
    }
    liveDialogs_.seam = &seam_;
    if (start.recordFile >= 0)
        recording_ = std::make_unique<q2::replay::FileRecording>(
            start.recordFile, recordPath_, *ss_, seam_, start.seed,
            [this](const std::string& line) {
                std::fprintf(stderr, "quendle2: %s\n", line.c_str());
                recordingStopped_ = RecordingStoppedText(recordPath_);
                if (view_)
                    view_->setStatus(recordingStopped_);
            });
    pacer_.setAdvance([this](std::int64_t t) { seam_.clock(t); });
    view_ = std::make_unique<qtv::GameView>(
        *ss_, seam_, [this] { pacer_.sync(); },
        [this] {
            pacer_.kick();
            saveIfChanged(); // the switches the input may have turned
            if (pausedAway_ && q2::CurrentPhase(netplay_->window()) != q2::Phase::Paused) {
                pausedAway_ = false; // played on: the line has said its part
                view_->setStatus(recordingStopped_);
            }
        });
    if (!recordingStopped_.isEmpty())
        view_->setStatus(recordingStopped_);
    qtDialogs_.parent = view_.get();
    help_.parent = view_.get();
    // A network match's window takes the view over in place; the first window's clock stops.
    netplay_ = std::make_unique<NetPlay>(
        WindowServices{wave_, music_, qtDialogs_, help_, process_, recordPath_}, *view_, *ss_,
        [this] { pacer_.stop(); });
    netplay_->addMenuItem(*view_, *ss_);
    qtDialogs_.afterAnswer = [this] {
        // The window shown brings its clock to the present (a match's frames need not).
        if (!netplay_->showsMatchWindow())
            pacer_.sync();
        else if (qtv::Pacer* p = netplay_->pacer())
            p->sync();
    };
    // Game pads, read on the game's thread between its ticks (a poll costs a few
    // microseconds).
    pads_ =
        std::make_unique<sdla::Gamepads>([this](const plat::PadAction& a) { view_->padInput(a); });
    QObject::connect(&padTimer_, &QTimer::timeout, [this] { pads_->poll(); });
    if (pads_->available())
        padTimer_.start(8);
    view_->onDeactivated = [this] {
        pads_->releaseAll();
        lookedAway(true);
    };
    view_->onActivated = [this] { lookedAway(false); };
    help_.onShown = [this] { lookedAway(true); };
    help_.keys = [this] { return qtv::KeysHtml(view_->keyBindings()); };
    netplay_->onWindowChanged = [this](q2::GameWindow& ss) {
        probes_->follow(ss, view_->widgetFor(ss.Picture1));
    };
    probes_ = std::make_unique<Probes>(*ss_, view_->widgetFor(ss_->Picture1));
    catchEndSignals();
}

Program::~Program() {
    saveIfChanged();
    pacer_.stop();
    recording_.reset(); // the end mark
}

void Program::catchEndSignals() {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
    endSignals_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app_);
    QObject::connect(endSignals_, &QSocketNotifier::activated, [this] {
        char buf[16];
        while (read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        netplay_->leave();
        QCoreApplication::quit();
    });
}

void Program::lookedAway(bool away) {
    netplay_->lookedAway(away);
    if (!away)
        return;
    // Once the input that took the keyboard away (F6, say) has run: a game against the
    // computer pauses as F3 pauses it (through the seam: a recording holds it).
    QTimer::singleShot(0, &app_, [this] {
        q2::GameWindow& ss = netplay_->window();
        if (netplay_->active() || (view_->isActiveWindow() && !helpShown()) || ss.stage < 1 ||
            q2::CurrentPhase(ss) != q2::Phase::Rally)
            return;
        view_->shortcutFromOutside(ss.Mstop);
        if (q2::CurrentPhase(ss) == q2::Phase::Paused) {
            pausedAway_ = true;
            view_->setStatus(qtv::Tr("よそ見の間、一時停止しています (F3 で再開)"));
        }
    });
}

bool Program::helpShown() const {
    return help_.window() && help_.window()->isVisible();
}

void Program::useVolumes(const Settings& s) {
    chosen_.musicVolume = s.musicVolume;
    chosen_.effectsVolume = s.effectsVolume;
    music_.setVolume(s.musicVolume);
    audio_.setEffectsVolume(s.effectsVolume);
}

void Program::keepSettings(const Settings& stored, const Settings& atStart, SettingsFile file) {
    stored_ = stored;
    file_ = file;
    atStart_ = atStart;
    chosen_ = atStart;
    useVolumes(atStart);
    view_->setKeyBindings(atStart.keys);
    netplay_->rememberChoices(atStart.port, atStart.address);
    // The game's switches as the player left them, as inputs (the title shows them so).
    q2::GameWindow& ss = *ss_;
    if (!atStart.music && ss.Mbgm.checked())
        seam_.event(ss.Mbgm, plat::Event::Click, {});
    if (!atStart.effects && ss.Mkoukaon.checked())
        seam_.event(ss.Mkoukaon, plat::Event::Click, {});
    if (atStart.winPoints != ss.winPoints)
        seam_.option(ss.Owinpoint(atStart.winPoints));
    if (atStart.fast != (ss.local.speedSwitch != 0))
        seam_.event(q2::SpeedSwitch(ss), plat::Event::Click, {});
    atStart_ = current();                     // what this run starts with, as the game took it
    atStart_.fullScreen = atStart.fullScreen; // the window shows it once it is up
    keeping_ = true;
    view_->onFullScreenChanged = [this](bool) { saveIfChanged(); };
    netplay_->onChoice = [this] { saveIfChanged(); };
    view_->onMenusBuilt = [this] { addSettingsMenus(); };
    addSettingsMenus();
}

Settings Program::current() const {
    Settings now = chosen_;
    const q2::GameWindow& ss = *ss_;
    now.fullScreen = view_->fullScreen();
    now.music = ss.Mbgm.checked();
    now.effects = ss.Mkoukaon.checked();
    now.winPoints = ss.winPoints;
    now.fast = ss.local.speedSwitch != 0;
    const q2::net::NetChoices& net = netplay_->choices;
    now.port = net.lastPort;
    now.address = QString::fromStdString(net.lastAddress);
    now.inputDelay = net.wishes.delay == q2::net::kAutoDelay ? -1 : net.wishes.delay;
    now.rollback = net.wishes.rollback;
    now.listed = net.listed;
    // None is "off" (an empty setting is the public server).
    now.lobby =
        net.lobby ? QString::fromStdString(qtv::LobbyText(*net.lobby)) : QStringLiteral("off");
    now.stun = net.ice.stunHost.empty() ? QStringLiteral("off")
                                        : QString::fromStdString(qtv::StunText(net.ice));
    now.turn = QString::fromStdString(net.turnKept);
    now.keys = view_->keyBindings();
    return now;
}

void Program::saveIfChanged() {
    // A file that could not be read is the player's to mend: this run's changes stay in
    // memory (the line at the start said so).
    if (!keeping_ || file_ == SettingsFile::Unreadable)
        return;
    const Settings now = current();
    if (now == atStart_)
        return;
    const Settings kept = Kept(stored_, atStart_, now);
    atStart_ = now;
    if (kept == stored_)
        return;
    QString problem;
    if (!WriteSettings(SettingsPath(), kept, problem, file_ == SettingsFile::Junk)) {
        if (!saidWriteProblem_) // once: the game plays on as it is
            std::fprintf(stderr, "quendle2: %s\n", qPrintable(problem));
        saidWriteProblem_ = true;
        return;
    }
    stored_ = kept;
    file_ = SettingsFile::Fine; // what the file held is kept beside it now
}

// The settings menu's own items: the volumes (now), the scale and the language (from the next
// start: Qt takes its scale once, and the window's texts are built in one language).
void Program::addSettingsMenus() {
    q2::GameWindow& ss = *ss_;
    const auto choices = [this](QMenu* menu, const QString& name, int current,
                                const std::vector<std::pair<QString, int>>& items,
                                std::function<void(int)> choose) {
        if (!menu)
            return;
        menu->setObjectName(name);
        auto* group = new QActionGroup(menu);
        for (const auto& item : items) {
            // Named copies: clang before 16 (Debian 12 has 14) lets no lambda capture a
            // structured binding.
            const QString& text = item.first;
            const int value = item.second;
            QAction* a = menu->addAction(text);
            a->setCheckable(true);
            a->setChecked(value == current);
            a->setData(value);
            group->addAction(a);
            QObject::connect(a, &QAction::triggered, menu, [this, value, choose] {
                choose(value);
                saveIfChanged();
            });
        }
    };
    std::vector<std::pair<QString, int>> volumes;
    for (int v : {0, 25, 50, 75, 100})
        volumes.push_back({QStringLiteral("%1 %").arg(v), v});
    choices(view_->addSubmenu(ss.Msettei, qtv::Tr("音楽の音量(&V)")), QStringLiteral("musicVolume"),
            chosen_.musicVolume, volumes, [this](int v) {
                chosen_.musicVolume = v;
                music_.setVolume(v);
            });
    choices(view_->addSubmenu(ss.Msettei, qtv::Tr("効果音の音量(&E)")),
            QStringLiteral("effectsVolume"), chosen_.effectsVolume, volumes, [this](int v) {
                chosen_.effectsVolume = v;
                audio_.setEffectsVolume(v);
            });
    // Only the scales whose window fits the screen's free area (in its own pixels) can be
    // chosen; a larger one is shown, greyed, saying why.
    int fits = qtv::kMaxScale;
    if (const QScreen* screen = view_->screen())
        fits = qtv::LargestScaleThatFits(screen->availableGeometry().size() *
                                         screen->devicePixelRatio());
    std::vector<std::pair<QString, int>> scales{{qtv::Tr("画面に合わせる"), 0}};
    for (int k = 1; k <= qtv::kMaxScale; ++k)
        scales.push_back({k <= fits ? QStringLiteral("%1×").arg(k)
                                    : qtv::Tr("%1× (この画面に収まりません)").arg(k),
                          k});
    QMenu* zoom = view_->addSubmenu(ss.Msettei, qtv::Tr("拡大 (次回の起動から)(&Z)"));
    choices(zoom, QStringLiteral("scale"), chosen_.scale, scales,
            [this](int v) { chosen_.scale = v; });
    if (zoom)
        for (QAction* a : zoom->actions())
            a->setEnabled(a->data().toInt() <= fits);
    // Both players' moves on other keys (kept, and shown in the help).
    if (QAction* keys = view_->addMenuAction(ss.Msettei, qtv::Tr("キー設定(&Y)..."))) {
        keys->setObjectName(QStringLiteral("keys"));
        QObject::connect(keys, &QAction::triggered, keys, [this] {
            if (const std::optional<qtv::KeyBindings> b =
                    qtv::AskKeys(view_.get(), view_->keyBindings())) {
                view_->setKeyBindings(*b);
                saveIfChanged();
            }
        });
    }
    const int language = chosen_.language == qtv::Language::English ? 1 : 0;
    choices(view_->addSubmenu(ss.Msettei, qtv::Tr("言語 (次回の起動から)(&L)")),
            QStringLiteral("language"), language,
            {{QStringLiteral("日本語"), 0}, {QStringLiteral("English"), 1}}, [this](int v) {
                chosen_.language = v == 1 ? qtv::Language::English : qtv::Language::Japanese;
            });
}

int Program::exec(const std::function<void()>& shown) {
    if (fullScreenAtStart)
        view_->setFullScreen(true); // shown full screen at once: never a window in between
    else
        view_->show();
    if (shown)
        shown();
    return process_.ended() ? 0 : app_.exec();
}

} // namespace app
