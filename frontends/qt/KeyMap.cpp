// Qt keys to the platform key codes the game uses.
#include "frontends/qt/QtView.h"

#include <array>

namespace qtv {

namespace {

// The keypad: with NumLock on its keys arrive as digits, with NumLock off as the keys printed
// beside the digits. Keypad n has the code 96 + n.
constexpr std::array<int, 10> kKeypadDigitOff = {
    Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Left,
    Qt::Key_Clear,  Qt::Key_Right, Qt::Key_Home, Qt::Key_Up,       Qt::Key_PageUp};

struct Plain {
    int key, code;
};
// The arrow keys play as the keypad does (4 left, 6 right, 8 push, 2 draw back), for a
// keyboard without a keypad.
// F5 reaches the game only where its menu item is off (the title's "END(F5)").
constexpr std::array<Plain, 9> kPlain = {{{Qt::Key_Left, 100},
                                          {Qt::Key_Up, 104},
                                          {Qt::Key_Right, 102},
                                          {Qt::Key_Down, 98},
                                          {Qt::Key_Return, 13},
                                          {Qt::Key_Enter, 13},
                                          {Qt::Key_Space, 32},
                                          {Qt::Key_Escape, 27},
                                          {Qt::Key_F5, 116}}};

} // namespace

int KeyCode(int key, Qt::KeyboardModifiers mods) {
    if (mods & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 96 + (key - Qt::Key_0);
        for (int n = 0; n < 10; ++n)
            if (kKeypadDigitOff[static_cast<std::size_t>(n)] == key)
                return 96 + n;
        return 0;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // letters carry their capital's code
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key; // the digit row: 48..57
    for (const Plain& p : kPlain)
        if (p.key == key)
            return p.code;
    return 0;
}

int KeyCode(int key, Qt::KeyboardModifiers mods, const KeyBindings& keys) {
    if (!(mods & Qt::KeypadModifier)) {
        for (int m = 0; m < kMoves; ++m)
            if (keys.keys[static_cast<std::size_t>(m)] == key)
                return KeyBindings::kCode[static_cast<std::size_t>(m)];
        for (int m = 0; m < kMoves; ++m)
            if (KeyBindings::kDefault[static_cast<std::size_t>(m)] == key)
                return 0; // its move is on another key now
    }
    return KeyCode(key, mods);
}

} // namespace qtv
