/*
 * Works out which window systems can be reached and turns that into a value for QT_QPA_PLATFORM or
 * a one-line reason. CurrentDisplayEnv gathers the variables, the installed plugins and a socket
 * probe into a DisplayEnv. ChooseDisplay reads nothing but that struct: it lists candidates in
 * order of preference, asks WaylandProblem or X11Problem about each, and joins those without a
 * problem.
 */
#include "frontends/qt/Display.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qtv {

namespace {

// Keeps empty parts: "a;;b" gives three entries and an empty string gives one. ChooseDisplay skips
// the empty ones.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string::size_type from = 0;
    for (;;) {
        auto at = s.find(sep, from);
        // Without a further separator the count is huge, and substr cuts it at the end of the
        // string.
        out.push_back(s.substr(from, at - from));
        if (at == std::string::npos)
            return out;
        from = at + 1;
    }
}

// Where a Wayland client connects: WAYLAND_DISPLAY (default "wayland-0"), an absolute path as
// it stands, a name inside XDG_RUNTIME_DIR. "" when there is no such place.
std::string WaylandPath(const DisplayEnv& env) {
    const std::string name = env.waylandDisplay.empty() ? "wayland-0" : env.waylandDisplay;
    if (name[0] == '/')
        return name;
    if (env.runtimeDir.empty())
        return {};
    return env.runtimeDir + "/" + name;
}

// Why Wayland cannot be used, or "".
std::string WaylandProblem(const DisplayEnv& env) {
    if (!env.waylandPlugin)
        return "Qt's Wayland plugin is not installed (package qt6-wayland)";
    // Must come before the path check: with a connection already open, neither a runtime directory
    // nor an answering socket is needed.
    if (!env.waylandSocket.empty())
        return {}; // the starter handed a connection over
    const std::string path = WaylandPath(env);
    if (path.empty())
        return "no Wayland display (XDG_RUNTIME_DIR is not set)";
    if (!env.answers || !env.answers(path))
        return "no Wayland display answers at " + path;
    return {};
}

// Why X11 cannot be used, or "". A display on another machine is left to Qt.
std::string X11Problem(const DisplayEnv& env) {
    if (!env.xcbPlugin)
        return "Qt's X11 plugin is not installed (package qt6-qpa-plugins)";
    const std::string& d = env.x11Display;
    if (d.empty())
        return "no X display (DISPLAY is not set)";
    std::string number;
    if (d[0] == ':')
        number = d.substr(1);
    else if (d.rfind("unix:", 0) == 0)
        number = d.substr(5);
    else
        return {};
    // Drops the screen number, which is no part of the socket's name: ":0.1" gives "0" and so the
    // path ending in X0.
    number = number.substr(0, number.find('.'));
    // A form not understood here counts as no problem, so it is left to Qt to try.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (!env.answers || !env.answers(path))
        return "no X display answers at " + d;
    return {};
}

bool IsWayland(const std::string& name) {
    return name.rfind("wayland", 0) == 0;
}

} // namespace

// With WAYLAND_DISPLAY and DISPLAY both set and answering, the result is "wayland;xcb". With only
// DISPLAY set, xcb comes first, and wayland follows if the default socket answers.
DisplayChoice ChooseDisplay(const DisplayEnv& env) {
    std::vector<std::string> asked;
    if (!env.qpaPlatform.empty()) {
        asked = Split(env.qpaPlatform, ';');
    } else if (!env.waylandDisplay.empty() || !env.waylandSocket.empty() ||
               env.x11Display.empty()) {
        asked = {"wayland", "xcb"}; // a Wayland desktop: natively, Xwayland beside it
    } else {
        asked = {"xcb", "wayland"};
    }
    std::string usable, problems;
    for (const std::string& entry : asked) {
        // Plugin options after the colon are cut off for the comparison only; the whole entry goes
        // into the result.
        const std::string name = entry.substr(0, entry.find(':'));
        std::string problem;
        if (IsWayland(name))
            problem = WaylandProblem(env);
        else if (name == "xcb")
            problem = X11Problem(env);
        else if (!name.empty() && !env.qpaPlatform.empty())
            return {}; // offscreen, vnc, ...: Qt's own affair
        if (name.empty())
            continue;
        if (problem.empty()) {
            // Entries keep the order of the candidates, which is the order in which Qt tries them.
            usable += (usable.empty() ? "" : ";") + entry;
        } else if (!env.qpaPlatform.empty() ||
                   (IsWayland(name) ? !env.waylandDisplay.empty() : !env.x11Display.empty())) {
            // Said when the player asked for it or set its display; a display that was never
            // there is no news.
            problems += (problems.empty() ? "" : "; ") + problem;
        }
    }
    // One usable system is enough; problems found with the others are dropped.
    if (!usable.empty())
        return {usable, {}};
    if (!env.qpaPlatform.empty())
        return {{},
                "cannot open a window with QT_QPA_PLATFORM=" + env.qpaPlatform + ": " +
                    (problems.empty() ? "no display" : problems)};
    if (problems.empty())
        return {{}, "no display found (set DISPLAY or WAYLAND_DISPLAY to run the game)"};
    return {{}, "no display found: " + problems};
}

namespace {

// Makes a real connection and closes it at once, because a socket file can outlive the server that
// made it.
bool Answers(const std::string& path) {
    auto tryConnect = [](const sockaddr_un& addr, socklen_t len) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
        close(fd);
        return ok;
    };
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The bound leaves room for the closing zero byte here and for the leading one of the abstract
    // name below. With the 108 bytes Linux has, paths of up to 106 pass.
    if (path.size() + 1 >= sizeof addr.sun_path)
        return false;
    // X servers on Linux also listen on an abstract name, which a private /tmp cannot hide.
    if (path.rfind("/tmp/.X11-unix/", 0) == 0) {
        sockaddr_un abstract{};
        abstract.sun_family = AF_UNIX;
        // The first byte stays zero, which marks an abstract name. Its length is passed exactly,
        // since trailing zeros would count as part of the name: for /tmp/.X11-unix/X0 that is one
        // byte plus 17, after the family field.
        std::memcpy(abstract.sun_path + 1, path.data(), path.size());
        if (tryConnect(abstract,
                       static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())))
            return true;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    return tryConnect(addr, sizeof addr);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Looks only for a matching file name, such as libqxcb.so for "xcb"; whether the plugin loads is
// not tested. A folder that does not exist simply lists nothing.
bool HasPlugin(const char* prefix) {
    QStringList dirs;
    for (const QString& d :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << d + QStringLiteral("/platforms");
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& d : dirs)
        if (!QDir(d)
                 .entryList({QStringLiteral("libq%1*.so").arg(QLatin1String(prefix))}, QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

} // namespace

// Env makes an unset variable and an empty one the same, so ChooseDisplay cannot tell them apart.
DisplayEnv CurrentDisplayEnv() {
    DisplayEnv env;
    env.qpaPlatform = Env("QT_QPA_PLATFORM");
    env.x11Display = Env("DISPLAY");
    env.waylandDisplay = Env("WAYLAND_DISPLAY");
    env.waylandSocket = Env("WAYLAND_SOCKET");
    env.runtimeDir = Env("XDG_RUNTIME_DIR");
    env.waylandPlugin = HasPlugin("wayland");
    env.xcbPlugin = HasPlugin("xcb");
    env.answers = Answers;
    return env;
}

} // namespace qtv
