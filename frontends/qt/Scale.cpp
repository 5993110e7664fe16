#include "frontends/qt/Scale.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace qtv {

int LargestScaleThatFits(QSize available) {
    for (int k = kMaxScale; k > 1; --k)
        if (k * kWindowAtOne.width() <= available.width() &&
            k * kWindowAtOne.height() + kTitleBarRoom <= available.height())
            return k;
    return 1;
}

namespace {

// Closed only once Qt has its own connection: a connection closed just before Qt opens its own
// made the server refuse Qt's now and then.
xcb_connection_t* g_asked = nullptr;

// X11: the root window's size, less the desktop's panels where the window manager says
// (_NET_WORKAREA), asked of the X server directly.
QSize X11Area() {
    int number = 0;
    ScreenAsked();
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    QSize area;
    if (!xcb_connection_has_error(c)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < number && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem) {
            const xcb_screen_t* s = it.data;
            area = QSize(s->width_in_pixels, s->height_in_pixels);
            static const char name[] = "_NET_WORKAREA";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
            if (atom && atom->atom != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* p = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, s->root, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                    nullptr);
                if (p && p->format == 32 && xcb_get_property_value_length(p) >= 16) {
                    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(p));
                    if (v[2] > 0 && v[3] > 0)
                        area = QSize(static_cast<int>(v[2]), static_cast<int>(v[3]));
                }
                std::free(p);
            }
            std::free(atom);
        }
    }
    g_asked = c;
    return area;
}

} // namespace

void ScreenAsked() {
    if (g_asked)
        xcb_disconnect(g_asked);
    g_asked = nullptr;
}

QSize AvailableScreenArea(int argc, char** argv) {
    // X11: the server itself answers (an application of Qt's made and gone before the real one
    // left the server refusing the real one now and then).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("xcb") || (platform.isEmpty() && qEnvironmentVariableIsSet("DISPLAY")))
        return X11Area();
    // Wayland: only Qt knows the outputs.
    QSize area;
    {
        QGuiApplication probe(argc, argv);
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry().size();
    }
    return area;
}

} // namespace qtv
