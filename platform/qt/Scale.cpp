/*
 * Finds the largest whole window scale fitting a screen area, measured through a temporary
 * application object that must be gone before another is created.
 */
#include "platform/qt/Scale.h"

#include <QGuiApplication>
#include <QScreen>

namespace qtv {

int LargestScaleThatFits(QSize available) {
    for (int k = kMaxScale; k > 1; --k)
        if (k * kWindowAtOne.width() <= available.width() &&
            k * kWindowAtOne.height() + kTitleBarRoom <= available.height())
            return k;
    // Returned unchecked, so the invalid size left when no screen exists also gives 1.
    return 1;
}

QSize AvailableScreenArea(int argc, char** argv) {
    QSize area;
    {
        QGuiApplication probe(argc, argv);
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry().size();
    }
    return area;
}

} // namespace qtv
