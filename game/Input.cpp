// Keyboard and mouse. Input only sets request flags; the paddle step carries them out.
// The mouse is the exception: it places the white paddle at once.
#include "game/Game.h"

namespace q2 {

namespace {

void WhiteCharge(GameWindow& ss) {
    ss.whiteLeft = ss.whiteRight = False;
    if (!isSet(ss.whitePush))
        ss.whiteCharge = True;
}

void WhitePushOrSmash(GameWindow& ss) {
    if (isSet(ss.whiteCharge) && !isSet(ss.whitePush))
        ss.whiteSmash = True;
    else
        ss.whitePush = True;
    ss.whiteLeft = ss.whiteRight = False;
}

void RedCharge(GameWindow& ss) {
    ss.redLeft = ss.redRight = False;
    if (!isSet(ss.redPush))
        ss.redCharge = True;
}

void RedPushOrSmash(GameWindow& ss) {
    if (isSet(ss.redCharge) && !isSet(ss.redPush))
        ss.redSmash = True;
    else
        ss.redPush = True;
    ss.redLeft = ss.redRight = False;
}

void WhiteKey(GameWindow& ss, i16 key) {
    switch (key) {
    case kKeypad2:
        WhiteCharge(ss);
        break;
    case kKeypad8:
        WhitePushOrSmash(ss);
        break;
    case kKeypad4:
        ss.whiteLeft = True;
        ss.whiteRight = False;
        break;
    case kKeypad6:
        ss.whiteLeft = False;
        ss.whiteRight = True;
        break;
    default:
        break;
    }
}

void MovePaddleToPointer(GameWindow& ss, double x) {
    ss.ss.setMousePointer(9);
    Blt(ss.Picture1, ss.whiteX, ss.whiteY, ss.whiteW, 10, ss.Picture3, ss.whiteX, ss.whiteY);
    if (x >= ss.courtWidth - ss.whiteW)
        x = ss.courtWidth - ss.whiteW;
    ss.whiteX = CInt(x);
    const plat::PictureBox& look = (isSet(ss.whiteCharge) && isSet(ss.whiteSmash)) ? ss.WHITEr
                                   : isSet(ss.whiteCharge)                         ? ss.WHITEt
                                                                                   : ss.WHITE;
    Blt(ss.Picture1, ss.whiteX, ss.whiteY, ss.whiteW, 10, look, 0, 0);
}

void MouseButton(GameWindow& ss, i16 button) {
    if (button == 1)
        WhiteCharge(ss);
    else if (button == 2)
        WhitePushOrSmash(ss);
}

} // namespace

bool OnScreen(const GameWindow& ss, const plat::Control& c) {
    if (!c.reachable())
        return false;
    for (const plat::Control* k = &c; k; k = k->parent())
        if (k == &ss.Picture5)
            return true;
    return !ss.Picture5.visible();
}

plat::Control* ResultButtonOnScreen(GameWindow& ss) {
    for (plat::Control* b : std::initializer_list<plat::Control*>{&ss.Try, &ss.next})
        if (OnScreen(ss, *b))
            return b;
    return nullptr;
}

void Form_KeyDown(GameWindow& ss, i16 keyCode, i16) {
    // Keys for the buttons a player would otherwise need the mouse for: Enter goes on after
    // a result, F5 on the title ends as its "END(F5)" says (the Game menu is off there).
    if (keyCode == kKeyReturn) {
        const plat::Control* result = ResultButtonOnScreen(ss);
        if (result == &ss.Try)
            Try_Click(ss);
        else if (result == &ss.next)
            next_Click(ss);
    } else if (keyCode == kKeyF5 && OnScreen(ss, ss.Tend)) {
        Tend_Click(ss);
        return;
    }
    if (ss.stage != 0) {
        WhiteKey(ss, keyCode);
        return;
    }
    // Two players: the keys in this order, the first match acts.
    switch (keyCode) {
    case kKeypad2:
        WhiteCharge(ss);
        break;
    case kKeyE:
        RedCharge(ss);
        break;
    case kKeypad8:
        WhitePushOrSmash(ss);
        break;
    case kKeyC:
        RedPushOrSmash(ss);
        break;
    case kKeyS:
        ss.redLeft = True;
        ss.redRight = False;
        break;
    case kKeyF:
        ss.redLeft = False;
        ss.redRight = True;
        break;
    default:
        WhiteKey(ss, keyCode);
        break;
    }
}

void Form_KeyUp(GameWindow& ss, i16 keyCode, i16) {
    switch (keyCode) {
    case kKeyS:
        ss.redLeft = False;
        break;
    case kKeyF:
        ss.redRight = False;
        break;
    case kKeypad4:
        ss.whiteLeft = False;
        break;
    case kKeypad6:
        ss.whiteRight = False;
        break;
    default:
        break;
    }
}

void Picture1_MouseDown(GameWindow& ss, i16 button, i16, double, double) {
    MouseButton(ss, button);
}
void jamapic_MouseDown(GameWindow& ss, i16 button, i16, double, double) {
    MouseButton(ss, button);
}

void Picture1_MouseMove(GameWindow& ss, i16, i16, double x, double) {
    MovePaddleToPointer(ss, x);
}

// The blind reports x in its own twips from its own left edge: convert to court pixels so
// the paddle stays under the pointer while the blind is shown.
void jamapic_MouseMove(GameWindow& ss, i16, i16, double x, double) {
    MovePaddleToPointer(ss, x / ss.jamapic.unitsPerPixel() + ss.jamapic.left());
}

void Form_MouseMove(GameWindow& ss, i16, i16, double, double) {
    ss.ss.setMousePointer(0);
}

} // namespace q2
