// The rally tick: shots on paddle contact, side walls, the point check, the ball's move
// and its redraw, then the paddle step of the stage.
#include "game/Game.h"
#include "options/Options.h"
#include "paddles/Paddles.h"
#include "rally/Rally.h"

namespace q2 {

namespace {

enum class Shot { None, Plain, Fast, Vanishing, Special };

struct Hitter {
    bool white;
    plat::Label& counter; // the side's smash points
    i16 out;              // outgoing vertical sign: white hits up, red hits down
};

// Charge with smash has to be tested before charge alone, and push counts only without charge:
// push and charge without smash give Vanishing.
Shot ChooseShot(bool contact, i16 push, i16 charge, i16 smash) {
    if (!contact)
        return Shot::None;
    if (isSet(charge) && isSet(smash))
        return Shot::Special;
    if (isSet(charge))
        return Shot::Vanishing;
    if (isSet(push))
        return Shot::Fast;
    return Shot::Plain;
}

// Compares the picture shown, not ballW. While the ball is small, the special, vanishing and fast
// shots all return false with ballDY untouched, so the ball runs on past the paddle; a plain
// return alone turns it.
bool BallIsSmall(GameWindow& ss) {
    return ss.Picture4.picture() == ss.smallB.picture();
}

// Each returns true when the shot was made (the tick goes straight to the paddle step),
// false when the swing missed or the return was plain (the tick goes on to the wall step).
bool SpecialShot(GameWindow& ss, const Hitter& h) {
    i16 points = CaptionValue(h.counter);
    // With 0 points the swing misses, 1 or 2 buy the warp below, 3 or more the small ball; either
    // shot takes the counter back to 0.
    if (points == 0 || BallIsSmall(ss))
        return false;
    if (points >= 3) {
        PlayEffect(ss, "PECO.wav");
        h.counter.setCaption("0");
        ss.ballDY = static_cast<i16>(h.out * 8);
        ss.Timer2.setEnabled(true);
        ss.Picture4.setPicture(ss.smallB.picture());
        ss.Picture4.setAutoSize(true);
        // The contact, wall and edge tests use these sizes, so they change along with the picture.
        ss.ballW = ss.ballH = 9;
        return true;
    }
    PlayEffect(ss, "FIN.wav");
    h.counter.setCaption("0");
    ss.ballDY = static_cast<i16>(h.out * 8);
    ss.Timer1.setEnabled(false);
    ss.Random.setEnabled(true);
    // This warp is not counted in randomTicks: from a count of 0, Random_Timer adds twenty more
    // before it turns Timer1 back on.
    WarpBall(ss);
    return true;
}

bool VanishingShot(GameWindow& ss, const Hitter& h) {
    if (BallIsSmall(ss))
        return false;
    PlayEffect(ss, "FON'.wav");
    if (CaptionValue(h.counter) == 5) {
        h.counter.setCaption("0");
        ChangePaddleWidths(ss, h.white);
    }
    ss.ballDY = static_cast<i16>(h.out * 8);
    ss.Timer1.setEnabled(false);
    ss.TOMEItimer.setEnabled(true);
    EraseBallWindow(ss);
    return true;
}

bool FastShot(GameWindow& ss, const Hitter& h) {
    if (BallIsSmall(ss))
        return false;
    i16 points = CaptionValue(h.counter);
    if (points != 5)
        SetCaptionValue(h.counter, points + 1);
    PlayEffect(ss, "bon.wav");
    ss.ballDY = static_cast<i16>(h.out * 24);
    ss.Timer1.setEnabled(false);
    ss.SMASHwT.setEnabled(true);
    // Moved here because returning true skips the usual move: a white hit at 336 goes to 312.
    ss.ballY = static_cast<i16>(ss.ballY + ss.ballDY);
    int x = ss.ballX;
    // The window has to reach the place just left: below the ball after white's hit, 24 rows above
    // it after red's.
    int y = h.white ? ss.ballY : ss.ballY - 24;
    int w = h.white ? ss.ballW : ss.ballAreaW;
    Blt(ss.Picture2, x, y, w, 3 * ss.ballAreaH, ss.Picture3, x, y);
    DrawMaskedSprite(ss, ss.Picture2, ss.ballX, ss.ballY, ss.Picture4);
    Blt(ss.Picture1, x, y, ss.ballW, 3 * ss.ballAreaH, ss.Picture2, x, y);
    return true;
}

bool MakeShot(GameWindow& ss, Shot shot, const Hitter& h) {
    switch (shot) {
    case Shot::Special:
        return SpecialShot(ss, h);
    case Shot::Vanishing:
        return VanishingShot(ss, h);
    case Shot::Fast:
        return FastShot(ss, h);
    case Shot::Plain:
        PlayEffect(ss, "pon.wav");
        ss.ballDY = static_cast<i16>(h.out * 8);
        return false;
    case Shot::None:
        return false;
    }
    return false;
}

void WallPointMoveDraw(GameWindow& ss) {
    // The direction is set, not flipped, so a ball still past the wall on the next tick is not
    // turned back into it.
    if (ss.ballX <= 0) {
        PlayEffect(ss, "can.wav");
        ss.ballDX = 8;
    } else if (ss.ballX + ss.ballW >= ss.courtWidth) {
        PlayEffect(ss, "can.wav");
        ss.ballDX = -8;
    }
    if (ss.ballY <= 0 || ss.ballY + ss.ballH >= ss.courtHeight)
        AwardPoint(ss);
    ss.ballX = static_cast<i16>(ss.ballX + ss.ballDX);
    ss.ballY = static_cast<i16>(ss.ballY + ss.ballDY);
    DrawBallWindow(ss);
}

} // namespace

void Timer1_Timer(GameWindow& ss) {
    ss.motionMode = 1;
    bool shotMade = false;
    // The sign test leaves alone a ball already sent up: hit at 344, it is at 336 on the next
    // tick, still past 330, but is not hit again.
    if (ss.ballDY > 0 && ss.ballY > 330) {
        bool contact = ss.whiteX <= ss.ballX + ss.ballW && ss.whiteY <= ss.ballY + ss.ballH &&
                       ss.whiteX + ss.whiteW >= ss.ballX;
        Shot shot = ChooseShot(contact, ss.whitePush, ss.whiteCharge, ss.whiteSmash);
        shotMade = MakeShot(ss, shot, {true, ss.Label24, -1});
    } else if (ss.ballY < 50) {
        bool contact = ss.redX <= ss.ballX + ss.ballW && ss.redX + ss.redW >= ss.ballX &&
                       ss.ballY <= ss.redFrontY;
        Shot shot = ChooseShot(contact, ss.redPush, ss.redCharge, ss.redSmash);
        shotMade = MakeShot(ss, shot, {false, ss.Label23, 1});
    }
    if (!shotMade)
        WallPointMoveDraw(ss);
    MovePaddlesForStage(ss);
}

} // namespace q2
