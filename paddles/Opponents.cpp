// The five computer opponents. Each tick: erase the red paddle, move it after the ball,
// test the stage's rules in order (the first that holds acts), run the red push and
// picture steps, and redraw it. A rule with a random draw draws whenever it is tested.
#include "game/Game.h"
#include "game/SingleFloat.h"
#include "paddles/Paddles.h"

namespace q2 {

namespace {

// True when draw(m) < a/b: a fresh uniform value times m, compared in single precision.
bool RandomBelow(GameWindow& ss, float m, float a, float b) {
    // A larger m lowers the chance: with 1/2, m = 1 passes draws below 0.5 and m = 2 only those
    // below 0.25.
    return MulF(ss.sys.random.next(), m) < DivF(a, b);
}

// What the computer opponent sees of the court before it decides.
struct Sight {
    // redIdle also rules out a running push, because push and charge share redSwingTicks and a
    // push leaves it above zero until it ends.
    bool near, big, small, fastInFlight, redIdle;
    i16 redPoints;
};

// Ball size is told by picture identity, not by a number, so Picture4 must share its image with
// bigB or smallB for a size rule to hold. The score is read from the caption of Label23.
Sight Look(GameWindow& ss) {
    return {ss.ballY <= 30,
            ss.Picture4.picture() == ss.bigB.picture(),
            ss.Picture4.picture() == ss.smallB.picture(),
            ss.SMASHwT.enabled(),
            !isSet(ss.redCharge) && !isSet(ss.redSmash) && ss.redSwingTicks == 0,
            CaptionValue(ss.Label23)};
}

void Push(GameWindow& ss) {
    ss.redPush = True;
}
void Charge(GameWindow& ss) {
    ss.redCharge = True;
}
// Counting the first tick here makes StepRedPicture skip the charged picture: with the count at 1
// it shows the smash picture at once. SpecialNow leaves the count alone, so from 0 the charged
// picture comes first and the smash picture one tick later.
void ReadySpecial(GameWindow& ss) {
    ss.redCharge = True;
    ss.redSmash = True;
    ss.redSwingTicks = static_cast<i16>(ss.redSwingTicks + 1);
}
void SpecialNow(GameWindow& ss) {
    ss.redCharge = True;
    ss.redSmash = True;
}

// The draw stands before the test of near, so one random number is used on every tick; swapping
// the two would shift all later draws.
void Rules1(GameWindow& ss, const Sight& v) {
    if (RandomBelow(ss, ss.cpuFactor, 1, 2) && v.near)
        Push(ss);
}

// Each failed rule falls through to the next draw, so a tick uses none to three random numbers.
// The inverse factor makes the small ball rule likelier as cpuFactor grows: at 2 it passes draws
// below about 0.67, while the first big ball push passes those below about 0.33.
void Rules2(GameWindow& ss, const Sight& v) {
    bool noCharge = !isSet(ss.redCharge);
    if (v.fastInFlight && v.near && v.redIdle)
        ReadySpecial(ss);
    else if (RandomBelow(ss, DivF(1.0f, ss.cpuFactor), 2, 6) && noCharge && v.near && v.small)
        Push(ss);
    else if (RandomBelow(ss, ss.cpuFactor, 4, 6) && noCharge && v.near && v.big)
        Push(ss);
    else if (RandomBelow(ss, ss.cpuFactor, 5, 6) && !isSet(ss.redPush) && v.near && v.big)
        Charge(ss);
}

// The draws are independent, so the later chances apply to what the earlier rules left. With
// cpuFactor 1, a big ball near and red idle, a push comes in 0.7 of the ticks, a charge in 0.3 *
// 0.8 = 0.24 and a special in 0.06 * 0.9 = 0.054.
void Rules3(GameWindow& ss, const Sight& v) {
    bool noCharge = !isSet(ss.redCharge);
    if (v.fastInFlight && v.near && v.redIdle)
        ReadySpecial(ss);
    else if (RandomBelow(ss, 1, 2, 10) && v.small && v.near && noCharge)
        Push(ss);
    else if (RandomBelow(ss, ss.cpuFactor, 7, 10) && v.big && v.near && noCharge)
        Push(ss);
    else if (RandomBelow(ss, ss.cpuFactor, 8, 10) && v.big && !isSet(ss.redPush) && v.near)
        Charge(ss);
    else if (RandomBelow(ss, ss.cpuFactor, 9, 10) && ss.baseR.picture() != ss.REDt.picture() &&
             v.big && !isSet(ss.redPush) && v.near)
        SpecialNow(ss);
}

// The rules without a draw come first, so a tick on which one of them acts uses no random number.
// Halving cpuFactor raises the chance of the big ball push: at a factor of 1 it passes every draw.
void Rules4(GameWindow& ss, const Sight& v) {
    bool noCharge = !isSet(ss.redCharge);
    if (v.fastInFlight && v.near && v.redIdle) {
        ReadySpecial(ss);
    } else if (v.redPoints >= 3 && v.big && v.near && v.redIdle && ss.whiteW == 30) {
        ss.jamapic.setVisible(true);
        ReadySpecial(ss);
    } else if (v.redPoints == 5 && v.big && !isSet(ss.redPush) && v.near) {
        Charge(ss);
    } else if (RandomBelow(ss, 1, 2, 10) && v.small && noCharge && v.near) {
        Push(ss);
    } else if (RandomBelow(ss, ss.cpuFactor / 2, 7, 10) && v.big && noCharge && v.near) {
        Push(ss);
    }
}

// Below 5 points a big ball that is near gets a push without a draw. At 5 points this rule and the
// turn-back are both off, which leaves the specials, the rare small ball push and the charge.
void Rules5(GameWindow& ss, const Sight& v) {
    bool noCharge = !isSet(ss.redCharge);
    if (v.big && v.near && noCharge && v.redPoints < 5) {
        Push(ss);
        if (v.redPoints == 4)
            ss.baseR.setPicture(ss.RED.picture());
    } else if (v.redPoints < 5 && ss.redW == 70 && ss.ballY >= 100 && ss.ballDY > 0 &&
               !ss.jamapic.visible() && v.fastInFlight) {
        // Turns the fast shot back.
        ss.ballDY = -8;
        // Look takes this timer as the sign of a fast shot, so stopping it keeps the turn-back
        // from firing again next tick.
        ss.SMASHwT.setEnabled(false);
        ss.Timer1.setEnabled(true);
        // This picture stays on the paddle through plain pushes; the end of a charge, or the push
        // at 4 points above, puts the resting one back.
        ss.baseR.setPicture(ss.Bbar.picture());
    } else if (v.fastInFlight && v.near && v.redIdle) {
        ReadySpecial(ss);
    } else if (v.redPoints >= 3 && v.big && v.near && ss.whiteW == 30 && v.redIdle) {
        ss.jamapic.setVisible(true);
        ReadySpecial(ss);
    } else if (RandomBelow(ss, 1, 1, 20) && v.small && v.near && noCharge) {
        Push(ss);
    } else if (v.redPoints == 5 && v.big && v.near && !isSet(ss.redPush)) {
        Charge(ss);
    }
}

// Red normally jumps straight to the ball's x once the ball is above 100; with the narrow paddle
// and jamapic shown it walks instead. From redX 40 to a ball at 130 that is one tick against 18
// steps of 5.
void Stage5Move(GameWindow& ss) {
    if (ss.redW == 30 && ss.jamapic.visible()) {
        TrackBall(ss, 5);
    } else if (ss.ballY < 100) {
        if (ss.redX + ss.redW <= ss.courtWidth && ss.ballX > ss.redX)
            ss.redX = ss.ballX;
        else if (ss.ballX < ss.redX && ss.redX >= 0)
            ss.redX = ss.ballX;
    }
}

void Opponent(GameWindow& ss, int stage) {
    // Leaving before the erase keeps the painted paddle on the court; the swing count and the
    // random numbers also stand still for the tick.
    if (stage == 3 && ss.TOMEItimer.enabled() && ss.ballY > 100)
        return;
    // The erase needs the old position, so it must come before the move and before StepRedPush
    // changes redY.
    Blt(ss.Picture1, ss.redX, ss.redY, ss.redW, 10, ss.Picture3, ss.redX, ss.redY);
    switch (stage) {
    case 1:
        TrackBall(ss, 5);
        break;
    case 2:
        TrackBall(ss, 6);
        break;
    case 3:
    case 4:
        TrackBall(ss, 7);
        break;
    default:
        Stage5Move(ss);
        break;
    }
    Sight v = Look(ss);
    switch (stage) {
    case 1:
        Rules1(ss, v);
        break;
    case 2:
        Rules2(ss, v);
        break;
    case 3:
        Rules3(ss, v);
        break;
    case 4:
        Rules4(ss, v);
        break;
    default:
        Rules5(ss, v);
        break;
    }
    // Running after the rules, this starts a push chosen in this same tick, so the lunge shows in
    // the redraw below.
    StepRedPush(ss);
    // Rules1 never charges, so stage 1 has no picture sequence to run.
    if (stage >= 2)
        StepRedPicture(ss);
    Blt(ss.Picture1, ss.redX, ss.redY, ss.redW, 10, ss.baseR, 0, 0);
}

} // namespace

// The paddle's left edge follows the ball, not its middle. The court's limits are tested before
// the step, so the paddle can end less than or exactly one step outside: at redX 3 a step of 7 to
// the left gives -4, and the next call moves no further left.
void TrackBall(GameWindow& ss, i16 step) {
    if (ss.redX + ss.redW <= ss.courtWidth && ss.ballX > ss.redX)
        ss.redX = static_cast<i16>(ss.redX + step);
    else if (ss.ballX < ss.redX && ss.redX >= 0)
        ss.redX = static_cast<i16>(ss.redX - step);
}

void MovePaddlesStage1(GameWindow& ss) {
    StepWhitePaddle(ss);
    Opponent(ss, 1);
}
void MovePaddlesStage2(GameWindow& ss) {
    StepWhitePaddle(ss);
    Opponent(ss, 2);
}
void MovePaddlesStage3(GameWindow& ss) {
    StepWhitePaddle(ss);
    Opponent(ss, 3);
}
void MovePaddlesStage4(GameWindow& ss) {
    StepWhitePaddle(ss);
    Opponent(ss, 4);
}
void MovePaddlesStage5(GameWindow& ss) {
    StepWhitePaddle(ss);
    Opponent(ss, 5);
}

} // namespace q2
