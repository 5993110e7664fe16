#include "app/CommandLine.h"

#include "net/Address.h"
#include "net/Room.h"
#include "net/Wire.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace app {

const char* const kUsage =
    "Usage: quendle2 [--scale auto|N] [--fullscreen] [--lang en|ja] [--record FILE]\n"
    "       quendle2 --replay FILE | --check-replay FILE          recordings\n"
    "       quendle2 --host [PORT] [--unlisted] [--name NAME] [--router on|off]\n"
    "                [--lobby URL] [--stun HOST] [--turn URL]\n"
    "                [--input-delay N] [--rollback on|off]       host a network match\n"
    "       quendle2 --join HOST[:PORT]|CODE [--input-delay N] [--rollback on|off]\n"
    "                [--lobby URL] [--stun HOST] [--turn URL]\n"
    "                                                    join by address or room code\n"
    "       quendle2 --find [--listen SECONDS]                    matches nearby\n"
    "       quendle2 --help | --version\n"
    "\n"
    "A two-paddle arcade ball game: win five stages against the computer, or play a\n"
    "friend on the same keyboard or over the network.\n"
    "\n"
    "  --scale auto|N       draw every game pixel as N x N screen pixels (1 to 4);\n"
    "                       auto (the default): the largest that fits the screen\n"
    "                       (QT_SCALE_FACTOR also sets it)\n"
    "  --fullscreen         start in full screen (F11 switches, Escape leaves it)\n"
    "  --lang en|ja         use English or Japanese regardless of the desktop's\n"
    "                       settings; by default Japanese when the desktop's\n"
    "                       languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) put\n"
    "                       Japanese before English, English otherwise\n"
    "  --record FILE        play as usual and write the run to FILE (a network\n"
    "                       match's window to FILE.net1, FILE.net2, ...)\n"
    "  --replay FILE        show a recorded run at its own speed (F3 pauses, F5 ends)\n"
    "  --check-replay FILE  play a recorded run headless and report whether it plays\n"
    "                       the same: exit 0 exact, 1 diverged, 2 unreadable or of\n"
    "                       another version\n"
    "  --host [PORT]        wait for the other player of a network match on PORT\n"
    "                       (UDP, default 47521); you play white, and the window\n"
    "                       shows the addresses to give the other player\n"
    "  --join HOST[:PORT]   join the match the other player hosts: a name, an IPv4\n"
    "                       address or [IPv6]:PORT; you play red with your usual keys\n"
    "  --find               list the matches hosted on this network (listens 2 s),\n"
    "                       one per line: address, waiting or busy, name; exit 0 when\n"
    "                       it found any, 1 when none\n"
    "  --listen SECONDS     with --find: listen this long instead (1 to 60)\n"
    "  --lobby URL|off      the rendezvous of room codes, an MQTT broker\n"
    "                       (mqtt://HOST[:PORT], mqtts://HOST[:PORT] with TLS): a\n"
    "                       host opens a room there and shows its code (XXXX-XXXX),\n"
    "                       and --join CODE joins it; off: no rooms. By default\n"
    "                       the public broker mqtts://broker.emqx.io:8883\n"
    "  --stun HOST[:PORT]|off  a STUN server (port 3478 unless said) that tells\n"
    "                       each side of a room's match where its router puts it;\n"
    "                       by default the public stun.l.google.com:19302\n"
    "  --turn turn://USER[:PASSWORD]@HOST[:PORT]|off  a TURN relay (coturn) that\n"
    "                       carries a room's match when no direct path works; the\n"
    "                       password may come from QUENDLE2_TURN_PASSWORD instead,\n"
    "                       and is never kept\n"
    "  (What the dialog sets is kept for the next start; QUENDLE2_PUBLIC_SERVERS=off\n"
    "  leaves the public servers unasked when nothing else is set.)\n"

    "  --unlisted           host without announcing the match on this network\n"
    "  --name NAME          the name this network's players see for your match (by\n"
    "                       default the machine's name)\n"
    "  --router on|off      on (the default): when hosting, ask the home router to\n"
    "                       forward the port (UPnP or NAT-PMP) and show the address\n"
    "                       to give the other player; the forwarding is removed when\n"
    "                       hosting ends\n"
    "  --rollback on|off    on (the default): your own keys act at once, the other\n"
    "                       player's are predicted and corrected when they arrive\n"
    "                       (the other paddle may jump a little); off: both games\n"
    "                       wait for both players' keys (lockstep, at least 2 frames\n"
    "                       of delay)\n"
    "  --input-delay N      hold every key N frames of 10 ms before it acts (0 to\n"
    "                       12), for fewer corrections; by default chosen from the\n"
    "                       round trip (0 to 2 frames rolling back); the larger of\n"
    "                       the two players' settings is used\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Keys: arrow keys or numeric keypad 4/6 move, Up or 8 push (fast shot), Down or 2\n"
    "draw back; the mouse moves the paddle, left button draws back, right button\n"
    "pushes. Second player: S/F move, C push, E draw back.\n"
    "Game pad: d-pad or left stick moves, A (bottom) pushes, B (right) draws back,\n"
    "Start is F1 (or Enter after a result), Back is F3; a second pad plays red in a\n"
    "two-player match.\n"
    "Enter: \"Try again\" or \"Go to next stage\" after a result.\n"
    "F1 start, F2 retry, F3 pause, F4 title, F5 quit, F6 help, F11 full screen\n"
    "(Escape leaves it); Ctrl+B music on or off, Ctrl+K sound effects on or off.\n"
    "\n"
    "Network match (also Settings > Network match... on the title screen): each\n"
    "player plays with the keys above; F1, F2, F3, the speed and the points to win\n"
    "act on both machines, F4, F5 or closing end the match for both. The status line\n"
    "shows \"You: WHITE\" or \"You: RED\" with the input delay; \"Waiting for\n"
    "RED...\" when the other side is late (the game waits for it); \"Paused by RED\";\n"
    "\"The other player left\" after a goodbye; \"Lost the other player: no answer for\n"
    "5 s\"; \"The two games diverged at ...\" if the two games disagree (a fault).\n"
    "Each change is also reported in one English line on standard output. SIGTERM,\n"
    "SIGINT and SIGHUP end the program as F5 does.\n"
    "Over the internet the host's router must forward its UDP port: the game asks it\n"
    "to (--router); on a LAN nothing is needed.\n"
    "\n"
    "Recordings are regular files: a FIFO, a directory or a device is refused (exit\n"
    "2). A recording that cannot be written (a full disk) stops with one line; the\n"
    "game plays on.\n";

namespace {

// One line: what is wrong, and where the rest is. The usage text is --help's.
int UsageError(const QString& what) {
    std::fprintf(stderr, "quendle2: %s (see --help)\n", qPrintable(what));
    return 2;
}

// Why the parser refused the line, as the player typed it.
int ParseError(const QCommandLineParser& parser, const QStringList& args) {
    // Without an unknown option, the fault is an option that lacks its value.
    if (parser.unknownOptionNames().isEmpty()) {
        if (args.contains(QStringLiteral("--scale")))
            return UsageError(QStringLiteral("--scale needs auto or a whole number from 1 to 4"));
        if (args.contains(QStringLiteral("--lang")))
            return UsageError(QStringLiteral("--lang needs a language: en or ja"));
        if (args.contains(QStringLiteral("--join")))
            return UsageError(QStringLiteral("--join needs the host: HOST or HOST:PORT"));
        if (args.contains(QStringLiteral("--input-delay")))
            return UsageError(QStringLiteral("--input-delay needs frames from 0 to 12"));
        if (args.contains(QStringLiteral("--rollback")))
            return UsageError(QStringLiteral("--rollback needs on or off"));
        if (args.contains(QStringLiteral("--name")))
            return UsageError(QStringLiteral("--name needs a name"));
        if (args.contains(QStringLiteral("--router")))
            return UsageError(QStringLiteral("--router needs on or off"));
        for (const char* o : {"--record", "--replay", "--check-replay"})
            if (args.contains(QString::fromLatin1(o)))
                return UsageError(QStringLiteral("%1 needs a file").arg(QLatin1String(o)));
        return UsageError(parser.errorText());
    }
    // Named as typed: "--bogus", "-x", "--bogus=1".
    const QString name = parser.unknownOptionNames().first();
    QString typed = name;
    for (const QString& a : args.mid(1))
        if (a == QStringLiteral("--") + name || a == QStringLiteral("-") + name ||
            a.startsWith(QStringLiteral("--") + name + QLatin1Char('='))) {
            typed = a;
            break;
        }
    return UsageError(QStringLiteral("unknown option %1").arg(typed));
}

// An option given as "on" or "off" sets `to`; false when it is given as anything else.
bool OnOff(const QCommandLineParser& parser, const QCommandLineOption& o, bool& to) {
    if (!parser.isSet(o))
        return true;
    const QString v = parser.value(o);
    if (v != QStringLiteral("on") && v != QStringLiteral("off"))
        return false;
    to = v == QStringLiteral("on");
    return true;
}

} // namespace

namespace {

// Every option the program takes.
struct Options {
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption scale{QStringLiteral("scale"), QString(), QStringLiteral("N")};
    QCommandLineOption lang{QStringLiteral("lang"), QString(), QStringLiteral("LANG")};
    QCommandLineOption record{QStringLiteral("record"), QString(), QStringLiteral("FILE")};
    QCommandLineOption replay{QStringLiteral("replay"), QString(), QStringLiteral("FILE")};
    QCommandLineOption check{QStringLiteral("check-replay"), QString(), QStringLiteral("FILE")};
    QCommandLineOption host{QStringLiteral("host"), QString(), QStringLiteral("PORT")};
    QCommandLineOption join{QStringLiteral("join"), QString(), QStringLiteral("HOST")};
    QCommandLineOption delay{QStringLiteral("input-delay"), QString(), QStringLiteral("N")};
    QCommandLineOption rollback{QStringLiteral("rollback"), QString(), QStringLiteral("on|off")};
    QCommandLineOption find{QStringLiteral("find")};
    QCommandLineOption listen{QStringLiteral("listen"), QString(), QStringLiteral("SECONDS")};
    QCommandLineOption unlisted{QStringLiteral("unlisted")};
    QCommandLineOption name{QStringLiteral("name"), QString(), QStringLiteral("NAME")};
    QCommandLineOption router{QStringLiteral("router"), QString(), QStringLiteral("on|off")};
    QCommandLineOption lobby{QStringLiteral("lobby"), QString(), QStringLiteral("URL")};
    QCommandLineOption stun{QStringLiteral("stun"), QString(), QStringLiteral("HOST")};
    QCommandLineOption turn{QStringLiteral("turn"), QString(), QStringLiteral("URL")};
    QCommandLineOption fullScreen{QStringLiteral("fullscreen")};
    void addTo(QCommandLineParser& parser) const {
        parser.addOptions({help, version, scale, lang,     record, replay,    check,
                           host, join,    delay, rollback, find,   listen,    unlisted,
                           name, router,  lobby, stun,     turn,   fullScreen});
    }
};

// The options that go one at a time, and those that go with nothing: an exit code when the
// line breaks that.
std::optional<int> CheckTogether(const QCommandLineParser& parser, const Options& o) {
    for (const QCommandLineOption* f : {&o.record, &o.replay, &o.check})
        if (parser.isSet(*f) && parser.value(*f).isEmpty())
            return UsageError(QStringLiteral("--%1 needs a file").arg(f->names().first()));
    if (parser.isSet(o.record) + parser.isSet(o.replay) + parser.isSet(o.check) > 1)
        return UsageError(QStringLiteral("--record, --replay and --check-replay go one at a time"));
    if (parser.isSet(o.host) && parser.isSet(o.join))
        return UsageError(QStringLiteral("--host and --join go one at a time"));
    if ((parser.isSet(o.host) || parser.isSet(o.join)) &&
        (parser.isSet(o.replay) || parser.isSet(o.check)))
        return UsageError(QStringLiteral("a network match is played, not replayed"));
    return std::nullopt;
}

// --find (headless: it listens and prints), and its --listen.
std::variant<CommandLine, int> ReadFind(const QCommandLineParser& parser, const Options& o) {
    if (parser.isSet(o.host) || parser.isSet(o.join) || parser.isSet(o.replay) ||
        parser.isSet(o.check))
        return UsageError(QStringLiteral("--find goes alone"));
    CommandLine line;
    line.mode = Mode::Find;
    if (parser.isSet(o.listen)) {
        bool ok = false;
        line.listenSeconds = parser.value(o.listen).toInt(&ok);
        if (!ok || line.listenSeconds < 1 || line.listenSeconds > 60)
            return UsageError(QStringLiteral("--listen takes seconds from 1 to 60"));
    }
    return line;
}

// How a hosted match is announced, and the servers of room codes. (Without --host they hold
// for hosting from the settings menu's dialog.)
std::optional<int> ReadServers(const QCommandLineParser& parser, const Options& o,
                               CommandLine& line) {
    line.unlisted = parser.isSet(o.unlisted);
    if (!OnOff(parser, o.router, line.router))
        return UsageError(QStringLiteral("--router takes on or off"));
    line.name = parser.value(o.name);
    line.stunAsked = parser.isSet(o.stun);
    line.turnAsked = parser.isSet(o.turn);
    if (parser.isSet(o.stun) && parser.value(o.stun) != QStringLiteral("off")) {
        std::optional<qtv::IceServers> s = qtv::ParseStun(parser.value(o.stun).toStdString());
        if (!s)
            return UsageError(QStringLiteral("--stun takes HOST[:PORT] (a name or an address)"));
        line.ice.takeStun(*s);
    }
    if (parser.isSet(o.turn) && parser.value(o.turn) != QStringLiteral("off")) {
        // The password may come apart, from the environment, out of other users' sight.
        const QByteArray password = qgetenv("QUENDLE2_TURN_PASSWORD");
        std::optional<qtv::IceServers> t =
            qtv::ParseTurn(parser.value(o.turn).toStdString(), password.toStdString());
        if (!t)
            return UsageError(QStringLiteral("--turn takes turn://USER:PASSWORD@HOST[:PORT], or "
                                             "turn://USER@HOST[:PORT] with the password in "
                                             "QUENDLE2_TURN_PASSWORD"));
        line.ice.takeRelay(*t);
    }
    line.lobbyAsked = parser.isSet(o.lobby);
    if (parser.isSet(o.lobby) && parser.value(o.lobby) != QStringLiteral("off")) {
        line.lobby = qtv::ParseLobbyUrl(parser.value(o.lobby).toStdString());
        if (!line.lobby)
            return UsageError(QStringLiteral("--lobby takes mqtt://HOST[:PORT], "
                                             "mqtts://HOST[:PORT] or off"));
    }
    return std::nullopt;
}

// The mode (replay, host, join) and the recording of a live one.
std::optional<int> ReadMode(const QCommandLineParser& parser, const Options& o, CommandLine& line) {
    if (parser.isSet(o.replay)) {
        line.mode = Mode::Replay;
        line.recording = parser.value(o.replay).toStdString();
    }
    if (parser.isSet(o.host)) {
        // 0 asks for any free port (the window and the output say which).
        if (parser.value(o.host) != QStringLiteral("0") &&
            !q2::net::ParsePort(parser.value(o.host).toStdString(), line.port))
            return UsageError(QStringLiteral("--host takes a port from 1 to 65535"));
        line.mode = Mode::Host;
    }
    if (parser.isSet(o.join)) {
        q2::net::HostPort hp;
        std::string why;
        if (!q2::net::ParseRoomCode(parser.value(o.join).toStdString()) &&
            !q2::net::ParseHostPort(parser.value(o.join).toStdString(), q2::net::kDefaultPort, hp,
                                    why))
            return UsageError(QStringLiteral("--join %1: %2")
                                  .arg(parser.value(o.join), QString::fromStdString(why)));
        line.mode = Mode::Join;
        line.join = parser.value(o.join);
    }
    // Made absolute now: a match's recordings are opened later, whatever folder is current.
    if (parser.isSet(o.record)) {
        std::error_code ec;
        std::filesystem::path p =
            std::filesystem::absolute(parser.value(o.record).toStdString(), ec);
        line.record = ec ? parser.value(o.record).toStdString() : p.string();
    }
    return std::nullopt;
}

// The language, a match's wishes, full screen and the scale.
std::optional<int> ReadPlay(const QCommandLineParser& parser, const Options& o, CommandLine& line) {
    std::optional<qtv::Language> language =
        qtv::ChooseLanguage(parser.value(o.lang), QLocale::system().uiLanguages());
    if (!language)
        return UsageError(
            QStringLiteral("unknown language '%1' (en or ja)").arg(parser.value(o.lang)));
    line.language = *language;
    if (parser.isSet(o.delay)) {
        bool ok = false;
        line.inputDelay = parser.value(o.delay).toInt(&ok);
        if (!ok || line.inputDelay < 0 || line.inputDelay > q2::net::kMaxDelay)
            return UsageError(QStringLiteral("--input-delay takes frames from 0 to 12"));
    }
    line.rollbackAsked = parser.isSet(o.rollback);
    if (!OnOff(parser, o.rollback, line.rollback))
        return UsageError(QStringLiteral("--rollback takes on or off"));
    line.fullScreen = parser.isSet(o.fullScreen);
    line.scaleAsked = parser.isSet(o.scale);
    line.languageAsked = parser.isSet(o.lang);
    if (parser.isSet(o.scale) && parser.value(o.scale) != QStringLiteral("auto")) {
        bool ok = false;
        line.scale = parser.value(o.scale).toInt(&ok);
        if (!ok || line.scale < 1 || line.scale > 4)
            return UsageError(QStringLiteral("--scale takes auto or a whole number from 1 to 4"));
    }
    return std::nullopt;
}

} // namespace

std::variant<CommandLine, int> ReadCommandLine(int argc, char** argv) {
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
    const Options o;
    o.addTo(parser);
    if (!parser.parse(args))
        return ParseError(parser, args);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(o.help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parser.isSet(o.version)) {
        std::printf("quendle2 %s\n", QUENDLE2_VERSION);
        return 0;
    }
    if (const std::optional<int> rc = CheckTogether(parser, o))
        return *rc;
    if (parser.isSet(o.find))
        return ReadFind(parser, o);
    if (parser.isSet(o.listen))
        return UsageError(QStringLiteral("--listen goes with --find"));
    CommandLine line;
    if (const std::optional<int> rc = ReadServers(parser, o, line))
        return *rc;
    if (parser.isSet(o.check)) {
        // Headless: the language, the scale and the display play no part.
        line.mode = Mode::Check;
        line.recording = parser.value(o.check).toStdString();
        return line;
    }
    if (const std::optional<int> rc = ReadMode(parser, o, line))
        return *rc;
    if (const std::optional<int> rc = ReadPlay(parser, o, line))
        return *rc;
    return line;
}

} // namespace app
