// Quendle 2: the program. Builds the real platform (Qt window, SDL audio), loads the game
// window and runs it.
#include "app/Probes.h"
#include "platform/qt/Language.h"
#include "platform/qt/Pacer.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtView.h"
#include "platform/sdl/Gamepads.h"
#include "platform/sdl/SdlAudio.h"
#include "wiring/Wiring.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

const char* kUsage =
    "Usage: quendle2 [--scale N] [--lang en|ja] [--help] [--version]\n"
    "\n"
    "A two-paddle arcade ball game: win five stages against the computer, or play a\n"
    "friend on the same keyboard.\n"
    "\n"
    "  --scale N   enlarge the whole window N times (1 to 4; also QT_SCALE_FACTOR)\n"
    "  --lang L    the language of the window: en (English) or ja (Japanese); by default\n"
    "              Japanese when the desktop's languages (LANGUAGE, LC_ALL, LC_MESSAGES,\n"
    "              LANG) put Japanese before English, English otherwise\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: arrow keys or numeric keypad 4/6 move, Up or 8 push (fast shot),\n"
    "Down or 2 draw back; the mouse moves the paddle, left button draws back, right button\n"
    "pushes. Second player: S/F move, C push, E draw back.\n"
    "Game pad: d-pad or left stick moves, A (bottom) pushes, B (right) draws back, Start is F1\n"
    "(or Enter after a result), Back is F3; a second pad plays red in a two-player match.\n"
    "Enter: \"Try again\" or \"Go to next stage\" after a result.\n"
    "F1 start, F2 retry, F3 pause, F4 title, F5 quit, F6 help.\n";

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0)
        return true; // offscreen, vnc, ...: Qt decides
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The command line, read before Qt starts (the scale must be set before it). Returns the
// exit code when the program should stop here, or -1 to go on.
int ReadCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    QCommandLineOption version(QStringLiteral("version"));
    QCommandLineOption scale(QStringLiteral("scale"), QString(), QStringLiteral("N"));
    QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("LANG"));
    parser.addOptions({help, version, scale, lang});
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

} // namespace

int main(int argc, char** argv) {
    if (int rc = ReadCommandLine(argc, argv); rc >= 0)
        return rc;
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
    qtv::Pacer pacer(timers);
    qtv::GameView view(
        *ss, [&] { pacer.sync(); }, [&] { pacer.kick(); });
    dialogs.parent = &view;
    dialogs.afterAnswer = [&] { pacer.sync(); };
    // Game pads, read on the game's thread between its ticks (a poll costs a few
    // microseconds).
    sdla::Gamepads pads([&](const sdla::PadAction& a) { view.padInput(a); });
    QTimer padTimer;
    QObject::connect(&padTimer, &QTimer::timeout, [&] { pads.poll(); });
    if (pads.available())
        padTimer.start(8);
    view.onDeactivated = [&] { pads.releaseAll(); };
    app::Probes probes(*ss, view.widgetFor(ss->Picture1));
    view.show();
    int rc = process.ended() ? 0 : app.exec();
    pacer.stop();
    return rc;
}
