// The fast-ball flight: 24 pixels a tick straight up or down, until a paddle answers it
// (block, fast, vanishing or special return) or it reaches an edge.
#include "game/Game.h"
#include "options/Options.h"
#include "paddles/Paddles.h"
#include "rally/Rally.h"

namespace q2 {

namespace {

// Flight lets the tick go on to the edge check and the move, even after a return; Vanish ends it
// once TOMEItimer has the ball.
enum class Next { Flight, Vanish };

struct Receiver {
    bool white;
    i16 out; // direction of a return: white sends up (-1), red down (+1)
    plat::Label& counter;
    i16 specialRow, fastRow; // where a special or fast return puts the ball
};

// Must run before ballX and ballY change: the tick's later redraw covers only the new place and
// would leave the old sprite behind.
void EraseBallSprite(GameWindow& ss) {
    Blt(ss.Picture2, ss.ballX, ss.ballY, ss.ballW, ss.ballH, ss.Picture3, ss.ballX, ss.ballY);
    Blt(ss.Picture1, ss.ballX, ss.ballY, ss.ballW, ss.ballH, ss.Picture2, ss.ballX, ss.ballY);
}

void BackToRally(GameWindow& ss) {
    ss.SMASHwT.setEnabled(false);
    ss.Timer1.setEnabled(true);
}

// The colour box is the coin: red sends the ball up, anything else down.
i16 CoinDirection(GameWindow& ss) {
    return ss.rb.backColour() == 255 ? -8 : 8;
}

Next Answer(GameWindow& ss, const Receiver& r, bool contact, i16 push, i16 charge, i16 smash) {
    if (!contact)
        return Next::Flight;
    if (isSet(charge) && isSet(smash)) {
        PlayEffect(ss, "FIN.wav");
        ss.ballDY = CoinDirection(ss);
        BackToRally(ss);
        EraseBallSprite(ss);
        ss.ballX = RandomColumn(ss);
        ss.ballY = r.specialRow;
        return Next::Flight;
    }
    if (isSet(charge)) {
        PlayEffect(ss, "FON.wav");
        // The flight itself is straight, so ballDX keeps its rally value; here a white return
        // picks a new one, -8 for left or 8 for right.
        if (r.white)
            ss.ballDX = CoinDirection(ss);
        // Below five points the return still vanishes, but the counter and both widths stay as
        // they are.
        if (CaptionValue(r.counter) == 5) {
            r.counter.setCaption("0");
            ChangePaddleWidths(ss, r.white);
        }
        ss.ballDY = static_cast<i16>(r.out * 8);
        return Next::Vanish;
    }
    if (isSet(push)) {
        PlayEffect(ss, "FIN.wav");
        ss.ballDY = static_cast<i16>(r.out * 8);
        BackToRally(ss);
        EraseBallSprite(ss);
        ss.ballX = RandomColumn(ss);
        // The tick still moves the ball after this: a white return set to row 120 goes up 8 and is
        // drawn at 112.
        ss.ballY = r.fastRow;
        return Next::Flight;
    }
    PlayEffect(ss, "pon.wav");
    ss.ballDY = static_cast<i16>(r.out * 8);
    BackToRally(ss);
    return Next::Flight;
}

} // namespace

void SMASHwT_Timer(GameWindow& ss) {
    ss.motionMode = 2;
    Next next = Next::Flight;
    if (ss.ballDY > 0 && ss.ballY > 310) {
        // No lower limit is tested: at 24 pixels a tick the ball can step past the paddle's top
        // edge and still be hit.
        bool contact = ss.whiteX <= ss.ballX + ss.ballW && ss.whiteY <= ss.ballY + ss.ballH &&
                       ss.whiteX + ss.whiteW >= ss.ballX;
        next = Answer(ss, {true, -1, ss.Label24, 150, 120}, contact, ss.whitePush, ss.whiteCharge,
                      ss.whiteSmash);
    } else if (ss.ballY < 70) {
        bool contact = ss.redX <= ss.ballX + ss.ballW && ss.redX + ss.redW >= ss.ballX &&
                       ss.ballY <= ss.redFrontY;
        next = Answer(ss,
                      {false, 1, ss.Label23, static_cast<i16>(270 - ss.ballH),
                       static_cast<i16>(300 - ss.ballH)},
                      contact, ss.redPush, ss.redCharge, ss.redSmash);
    }

    if (next == Next::Vanish) {
        ss.SMASHwT.setEnabled(false);
        ss.TOMEItimer.setEnabled(true);
        EraseBallWindow(ss);
        MovePaddlesForStage(ss);
        return;
    }

    // The edges are tested before the move, so a ball that crosses one in this tick is drawn there
    // and can score only in the next.
    if (ss.ballY <= 0 || ss.ballY + ss.ballH >= ss.courtHeight) {
        AwardPoint(ss);
        ss.SMASHwT.setEnabled(false);
    }
    ss.ballY = static_cast<i16>(ss.ballY + ss.ballDY);
    // Starts one flight step higher, so the place a falling ball has just left is cleaned too.
    int x = ss.ballX - 8, y = ss.ballY - 24;
    Blt(ss.Picture2, x, y, ss.ballAreaW, 3 * ss.ballAreaH, ss.Picture3, x, y);
    DrawMaskedSprite(ss, ss.Picture2, ss.ballX, ss.ballY, ss.Picture4);
    Blt(ss.Picture1, x, y, ss.ballAreaW, 3 * ss.ballAreaH, ss.Picture2, x, y);
    MovePaddlesForStage(ss);
}

} // namespace q2
