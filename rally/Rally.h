// The four ball timers and the point award.
#pragma once

#include "game/GameWindow.h"

namespace q2 {

void Timer1_Timer(GameWindow& ss);     // rally tick (RallyTick.cpp)
void SMASHwT_Timer(GameWindow& ss);    // fast-ball flight (FastBall.cpp)
void TOMEItimer_Timer(GameWindow& ss); // vanishing ball (VanishWarp.cpp)
void Random_Timer(GameWindow& ss);     // warping ball (VanishWarp.cpp)
void AwardPoint(GameWindow& ss);       // (AwardPoint.cpp)

// Shared pieces of the ball timers (BallDrawing.cpp).
// Restores the ball window from the background into the back buffer, then the screen.
void EraseBallWindow(GameWindow& ss);
// Restore the ball window, draw the ball into the back buffer, show the window.
void DrawBallWindow(GameWindow& ss);
// Sets the two paddle widths after a vanishing shot with five points: the hitter's side
// first, each erased at its old width and redrawn at the new one.
void ChangePaddleWidths(GameWindow& ss, bool whiteHits);
// The warp: the ball erased, placed at a random column and row, and drawn there.
void WarpBall(GameWindow& ss);
// A random column (and row) of the background, as the warps and fast returns place the ball.
i16 RandomColumn(GameWindow& ss);
i16 RandomRow(GameWindow& ss);

} // namespace q2
