#include "game/Game.h"

namespace q2 {

bool BallMoving(const GameWindow& ss) {
    // The rally's tick, the fast shot's flight, the vanishing and the warping ball: whichever
    // moves the ball now.
    return ss.Timer1.enabled() || ss.SMASHwT.enabled() || ss.TOMEItimer.enabled() ||
           ss.Random.enabled();
}

bool TitleShown(const GameWindow& ss) {
    return ss.Picture5.visible();
}

plat::Button& PauseButton(GameWindow& ss) {
    return ss.Command1;
}

plat::Button& SpeedSwitch(GameWindow& ss) {
    return ss.Command4;
}

plat::Button& BackToTitleButton(GameWindow& ss) {
    return ss.Command2;
}

Phase CurrentPhase(const GameWindow& ss) {
    if (ss.ENDFORM.visible())
        return Phase::Ending;
    if (ss.Picture6.visible())
        return Phase::Story;
    if (TitleShown(ss))
        return Phase::Title;
    if (ss.overPicture.visible() || ss.stPicture.visible())
        return Phase::Result;
    if (isSet(ss.paused))
        return Phase::Paused;
    if (BallMoving(ss))
        return Phase::Rally;
    return Phase::BetweenPoints;
}

} // namespace q2
