// The whole number of screen pixels a game pixel takes. Qt takes its scale only once, when it
// starts: the window's scale is chosen before that, from the screen's free area, and full
// screen keeps it, centred on black.
#pragma once

#include <QSize>

namespace qtv {

// The game window at scale 1 (court, panels, menu bar and the status line a match shows).
constexpr QSize kWindowAtOne{419, 466};
// Kept free above the window for the desktop's title bar.
constexpr int kTitleBarRoom = 48;
constexpr int kMaxScale = 4;

// The largest whole scale, 1 to kMaxScale, at which the window and a title bar fit into the
// screen's free area (in Qt's logical pixels); 1 when none does.
int LargestScaleThatFits(QSize available);

// What the screen that the window will open on offers, asked of Qt by a short-lived
// application of its own (on the window system already chosen); an empty size when no screen
// answers.
QSize AvailableScreenArea(int argc, char** argv);
// Lets go of the X server connection that AvailableScreenArea keeps open until Qt has its own
// (one closed just before Qt opens its own made the server refuse Qt's now and then).
void ScreenAsked();

} // namespace qtv
