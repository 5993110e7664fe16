// One paddle step per ball tick: move on the requests, run the push lunge and the
// charge/smash picture sequence, and redraw the paddle on the visible court.
#include "game/Game.h"
#include "paddles/Paddles.h"

namespace q2 {

namespace {

// The members of one side, so both paddles run the very same step.
struct Side {
    // References write straight through to the window, so even a Side passed by value changes the
    // game. White and Red fill the members by position; a new member must go in the same place in
    // both lists.
    i16 &x, &top, &width, &left, &right, &push, &charge, &smash, &swing;
    plat::PictureBox &base, &rest, &charged, &smashing;
    i16 pushTop, restTop;
};

Side White(GameWindow& ss) {
    return {ss.whiteX,      ss.whiteY,     ss.whiteW,
            ss.whiteLeft,   ss.whiteRight, ss.whitePush,
            ss.whiteCharge, ss.whiteSmash, ss.whiteSwingTicks,
            ss.baseW,       ss.WHITE,      ss.WHITEt,
            ss.WHITEr,      380,           390};
}

// Red rests at 20 and lunges down to 30, white rests at 390 and lunges up to 380: both move 10
// pixels toward the middle.
Side Red(GameWindow& ss) {
    return {
        ss.redX,     ss.redY,          ss.redW,  ss.redLeft, ss.redRight, ss.redPush, ss.redCharge,
        ss.redSmash, ss.redSwingTicks, ss.baseR, ss.RED,     ss.REDt,     ss.REDr,    30,
        20};
}

void PaintPaddle(GameWindow& ss, Side& s) {
    Blt(ss.Picture1, s.x, s.top, s.width, 10, s.base, 0, 0);
}

// The paddle stays forward for five calls, as swing counts 0 to 5, and the sixth puts it back and
// clears the request. A charge suspends the push, since both use the same counter.
void Push(Side& s) {
    if (isSet(s.push) && !isSet(s.charge)) {
        s.top = s.pushTop;
        if (s.swing == 5) {
            s.top = s.restTop;
            s.push = False;
            s.swing = 0;
        } else {
            s.swing = static_cast<i16>(s.swing + 1);
        }
    }
}

// A charge takes eleven calls: the first sets the charged picture, the next nine only count, and
// at swing 10 the resting picture returns and both requests are cleared. With smash set as well,
// the smash picture is put in first, but at swing 0 the charged one replaces it at once, so it
// shows from the second call.
void ChooseSwingPicture(Side& s) {
    if (s.base.picture() != s.smashing.picture() && isSet(s.charge) && isSet(s.smash))
        s.base.setPicture(s.smashing.picture());
    else if (!isSet(s.charge))
        return;
    if (s.swing == 0) {
        s.base.setPicture(s.charged.picture());
        s.swing = static_cast<i16>(s.swing + 1);
    } else if (s.swing == 10) {
        s.base.setPicture(s.rest.picture());
        s.charge = False;
        s.smash = False;
        s.swing = 0;
    } else {
        s.swing = static_cast<i16>(s.swing + 1);
    }
}

void Step(GameWindow& ss, Side s) {
    // With no request the paddle has not moved, so it is repainted in place without an erase.
    if (!isSet(s.right) && !isSet(s.left) && !isSet(s.push) && !isSet(s.smash) &&
        !isSet(s.charge)) {
        PaintPaddle(ss, s);
        return;
    }
    // The strip is restored from Picture3 at the old place, before x and top change; later it
    // would leave the old paddle behind.
    Blt(ss.Picture1, s.x, s.top, s.width, 10, ss.Picture3, s.x, s.top);
    // Right wins when both directions are held, except past the right limit, where left still
    // moves the paddle.
    if (s.x + s.width <= ss.courtWidth && isSet(s.right))
        s.x = static_cast<i16>(s.x + 10);
    else if (isSet(s.left) && s.x >= 0)
        s.x = static_cast<i16>(s.x - 10);
    Push(s);
    ChooseSwingPicture(s);
    PaintPaddle(ss, s);
}

} // namespace

void StepWhitePaddle(GameWindow& ss) {
    Step(ss, White(ss));
}
void StepRedPaddleByKeys(GameWindow& ss) {
    Step(ss, Red(ss));
}

// The computer's red paddle shares the push and picture steps with the keyed one, but Opponent
// does the moving, erasing and painting, so neither step draws.
void StepRedPush(GameWindow& ss) {
    Side s = Red(ss);
    Push(s);
}

void StepRedPicture(GameWindow& ss) {
    Side s = Red(ss);
    ChooseSwingPicture(s);
}

void MovePaddlesVersus(GameWindow& ss) {
    StepWhitePaddle(ss);
    StepRedPaddleByKeys(ss);
}

// Stage 0 is the game of two players.
void MovePaddlesForStage(GameWindow& ss) {
    switch (ss.stage) {
    case 0:
        MovePaddlesVersus(ss);
        break;
    case 1:
        MovePaddlesStage1(ss);
        break;
    case 2:
        MovePaddlesStage2(ss);
        break;
    case 3:
        MovePaddlesStage3(ss);
        break;
    case 4:
        MovePaddlesStage4(ss);
        break;
    case 5:
        MovePaddlesStage5(ss);
        break;
    default:
        break;
    }
}

} // namespace q2
