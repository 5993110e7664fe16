// Qt keys to the platform key codes the game uses.
#include "platform/qt/QtView.h"

namespace qtv {

int KeyCode(int key, Qt::KeyboardModifiers mods) {
    if (mods & Qt::KeypadModifier) {
        // NumLock on: digits; NumLock off: the arrows printed on the same keys.
        switch (key) {
        case Qt::Key_0:
        case Qt::Key_Insert:
            return 96;
        case Qt::Key_1:
        case Qt::Key_End:
            return 97;
        case Qt::Key_2:
        case Qt::Key_Down:
            return 98;
        case Qt::Key_3:
        case Qt::Key_PageDown:
            return 99;
        case Qt::Key_4:
        case Qt::Key_Left:
            return 100;
        case Qt::Key_5:
        case Qt::Key_Clear:
            return 101;
        case Qt::Key_6:
        case Qt::Key_Right:
            return 102;
        case Qt::Key_7:
        case Qt::Key_Home:
            return 103;
        case Qt::Key_8:
        case Qt::Key_Up:
            return 104;
        case Qt::Key_9:
        case Qt::Key_PageUp:
            return 105;
        default:
            return 0;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // letters carry their capital's code
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key; // the digit row: 48..57
    switch (key) {
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Escape:
        return 27;
    default:
        return 0;
    }
}

} // namespace qtv
