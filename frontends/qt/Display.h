// Which of Qt's window systems the program can open a window on, decided before Qt starts:
// Qt aborts when the one it tries cannot be opened, so the program asks for only those it can
// reach (native Wayland first where there is a Wayland display, X11 beside it as Qt's
// fallback) and says in one line when there is none.
#pragma once

#include <functional>
#include <string>

namespace qtv {

struct DisplayEnv {
    std::string qpaPlatform;    // QT_QPA_PLATFORM as set ("" when unset)
    std::string x11Display;     // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY ("" when unset: Wayland's default socket)
    std::string waylandSocket;  // WAYLAND_SOCKET (a socket handed over by the starter)
    std::string runtimeDir;     // XDG_RUNTIME_DIR
    bool waylandPlugin = false; // Qt's Wayland platform plugin is installed
    bool xcbPlugin = false;
    // Whether a display server answers at a local socket path (an X display's or a
    // compositor's); for X also its abstract name.
    std::function<bool(const std::string& path)> answers;
};

struct DisplayChoice {
    std::string qpaPlatform; // what QT_QPA_PLATFORM is to be; "" to leave it as it is
    std::string problem;     // why no window can be opened; "" when one can
};

DisplayChoice ChooseDisplay(const DisplayEnv& env);

// The environment as this process has it, the plugins as Qt will look for them.
DisplayEnv CurrentDisplayEnv();

} // namespace qtv
