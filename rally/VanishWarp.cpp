// The vanishing ball (unseen through mid-court) and the warping ball (twenty random jumps).
#include "game/Game.h"
#include "options/Options.h"
#include "paddles/Paddles.h"
#include "rally/Rally.h"

namespace q2 {

void TOMEItimer_Timer(GameWindow& ss) {
    ss.motionMode = 3;
    if (ss.ballX <= 0)
        ss.ballDX = 8;
    else if (ss.ballX + ss.ballW >= ss.courtWidth)
        ss.ballDX = -8;
    if (ss.ballY <= 0)
        ss.ballDY = 8;
    else if (ss.ballY + ss.ballH >= ss.courtHeight)
        ss.ballDY = -8;
    ss.ballX = static_cast<i16>(ss.ballX + ss.ballDX);
    ss.ballY = static_cast<i16>(ss.ballY + ss.ballDY);
    if ((ss.ballY < 50 && ss.ballDY < 0) || (ss.ballY > 370 - ss.ballH && ss.ballDY > 0)) {
        ss.Timer1.setEnabled(true);
        ss.TOMEItimer.setEnabled(false);
    }
    // While the ball is unseen, the first two opponents do not act: the red paddle moves on
    // its flags alone, as in a two-player match.
    if (ss.stage == 1 || ss.stage == 2)
        MovePaddlesVersus(ss);
    else
        MovePaddlesForStage(ss);
}

void Random_Timer(GameWindow& ss) {
    ss.motionMode = 4;
    if (ss.randomTicks == 20) {
        PlayEffect(ss, "FIN.wav");
        ss.Random.setEnabled(false);
        ss.Timer1.setEnabled(true);
        ss.randomTicks = 0;
        return;
    }
    ss.randomTicks = static_cast<i16>(ss.randomTicks + 1);
    WarpBall(ss);
    MovePaddlesForStage(ss);
}

} // namespace q2
