// Input to screen as the X server sees it: a key pressed through XTEST, and the time until
// the window's damage shows its effect on screen. Two kinds of press, measured the same way
// in the same run:
//   text    a letter typed into the focused text box, then erased (the program's floor:
//           a repaint that waits for no tick);
//   paddle  keypad 6 / 4 during a rally: the white paddle's first move on screen;
//   red     the same keys on the machine that joined a network match: red's first move.
// Usage: x_latency text|paddle|red WINDOW MENU_HEIGHT COUNT
// Prints one line per sample ("text 1.234" in ms) and, on stderr, how many went unseen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rect {
    int x, y, w, h;
    bool meets(const XRectangle& r) const {
        return r.x < x + w && x < r.x + r.width && r.y < y + h && y < r.y + r.height;
    }
};

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned long> px;
    unsigned long at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

Shot Grab(Display* d, Window win, const Rect& r) {
    Shot s;
    XImage* img = XGetImage(d, win, r.x, r.y, static_cast<unsigned>(r.w),
                            static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (!img)
        return s;
    s.w = r.w;
    s.h = r.h;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            s.px.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return s;
}

// A paddle's left edge in a one-row shot, or -1: white, or red.
int PaddleEdge(const Shot& s, bool red) {
    for (int x = 0; x < s.w; ++x) {
        unsigned long p = s.at(x, 0);
        unsigned long r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (red ? (r > 150 && g < 110) : (r > 170 && g > 170 && b > 170))
            return x;
    }
    return -1;
}

// Columns that differ: a caret's blink changes one or two, a letter more.
int ColumnsChanged(const Shot& a, const Shot& b) {
    if (a.w != b.w || a.h != b.h || a.px.empty())
        return 0;
    int n = 0;
    for (int x = 0; x < a.w; ++x)
        for (int y = 0; y < a.h; ++y)
            if (a.at(x, y) != b.at(x, y)) {
                ++n;
                break;
            }
    return n;
}

void Key(Display* d, KeySym k, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), down ? True : False, CurrentTime);
    XFlush(d);
}

void Drain(Display* d) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: x_latency text|paddle WINDOW MENU_HEIGHT COUNT\n");
        return 2;
    }
    std::string mode = argv[1];
    Window win = std::strtoul(argv[2], nullptr, 0);
    int menu = std::atoi(argv[3]);
    int count = std::atoi(argv[4]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x_latency: no display\n");
        return 2;
    }
    int dmgEvent = 0, dmgError = 0, xtEvent = 0, xtError = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(d, &dmgEvent, &dmgError) ||
        !XTestQueryExtension(d, &xtEvent, &xtError, &major, &minor)) {
        std::fprintf(stderr, "x_latency: the server lacks DAMAGE or XTEST\n");
        return 2;
    }
    Damage damage = XDamageCreate(d, win, XDamageReportRawRectangles);
    const bool text = mode == "text", red = mode == "red";
    // The password box, inside its border; or the paddle's row of the court.
    const Rect area = text  ? Rect{339, menu + 331, 59, 19}
                      : red ? Rect{0, menu + 25, 280, 1}
                            : Rect{0, menu + 395, 280, 1};
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> pause(15, 45);
    int unseen = 0;
    for (int i = 0; i < count; ++i) {
        if (!text && i % 5 == 0) {
            Key(d, XK_F1, true); // a fresh rally, far from a point
            Key(d, XK_F1, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        // A random moment against the game's tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        Drain(d);
        Shot before = Grab(d, win, area);
        KeySym k = text ? (i % 2 ? XK_BackSpace : XK_z) : (i % 2 ? XK_KP_4 : XK_KP_6);
        std::function<bool(const Shot&)> moved = [&](const Shot& now) {
            return text ? ColumnsChanged(before, now) > 3
                        : PaddleEdge(now, red) != PaddleEdge(before, red);
        };
        double t0 = NowMs();
        Key(d, k, true);
        double seen = -1;
        while (seen < 0 && NowMs() - t0 < 300) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            if (!XPending(d) && poll(&p, 1, 5) <= 0)
                continue;
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != dmgEvent + XDamageNotify || seen >= 0)
                    continue;
                const auto& de = reinterpret_cast<const XDamageNotifyEvent&>(e);
                if (!area.meets(de.area))
                    continue;
                double t = NowMs();
                if (moved(Grab(d, win, area)))
                    seen = t - t0;
            }
        }
        Key(d, k, false);
        if (seen < 0)
            ++unseen;
        else
            std::printf("%s %.3f\n", mode.c_str(), seen);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "x_latency %s: %d of %d presses unseen within 300 ms\n", mode.c_str(),
                 unseen, count);
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    return 0;
}
