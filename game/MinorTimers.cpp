// The small ball's wander and life time, and the blinking box rb.
#include "game/Game.h"
#include "game/SingleFloat.h"

namespace q2 {

namespace {
i16 RandomSign(GameWindow& ss) {
    return ss.sys.random.next() > 0.5f ? 1 : -1;
}
i16 Step(GameWindow& ss, i16 sign) {
    return CInt(MulF(MulF(static_cast<float>(sign), ss.sys.random.next()), 8.0f));
}
} // namespace

// Runs for 16 ticks counted by smallBallTicks: the first fixes the vertical sign from the ball's
// current direction, the next 14 draw new steps, and the tick that finds 15 brings back the big
// ball. The horizontal sign is drawn afresh each time, so the ball sways sideways but keeps its
// vertical direction.
void Timer2_Timer(GameWindow& ss) {
    i16& sign = ss.local.smallBallSign;
    if (ss.smallBallTicks == 0) {
        sign = ss.ballDY > 0 ? 1 : -1;
        i16 s = RandomSign(ss);
        ss.ballDX = Step(ss, s);
        ss.ballDY = Step(ss, sign);
        ss.smallBallTicks = 1;
    } else if (ss.smallBallTicks == 15) {
        ss.Timer2.setEnabled(false);
        ss.Picture4.setPicture(ss.bigB.picture());
        ss.smallBallTicks = 0;
        ss.ballW = ss.ballH = 31;
        ss.ballDX = ss.ballDY = 0;
        i16 s = RandomSign(ss);
        // With the timer now off nothing here redraws the steps, so a zero is drawn again: a
        // random 0.05 gives 0.4, which rounds to 0 and would leave the ball without vertical
        // motion.
        do
            ss.ballDY = Step(ss, sign);
        while (ss.ballDY == 0);
        do
            ss.ballDX = Step(ss, s);
        while (ss.ballDX == 0);
    } else {
        ss.smallBallTicks = static_cast<i16>(ss.smallBallTicks + 1);
        i16 s = RandomSign(ss);
        ss.ballDX = Step(ss, s);
        ss.ballDY = Step(ss, sign);
    }
}

void Timer3_Timer(GameWindow& ss) {
    i16& phase = ss.local.blinkPhase;
    ss.rb.setBackColour(phase ? 0xFF0000 : 0x0000FF);
    phase = phase ? False : True;
}

} // namespace q2
