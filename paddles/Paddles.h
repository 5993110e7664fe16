// The paddle step of both sides, the two-player paddles and the five computer opponents.
#pragma once

#include "game/GameWindow.h"

namespace q2 {

// Paddle step (PaddleStep.cpp).
void StepWhitePaddle(GameWindow& ss);
void StepRedPaddleByKeys(GameWindow& ss);
void StepRedPush(GameWindow& ss);
void StepRedPicture(GameWindow& ss);
void MovePaddlesVersus(GameWindow& ss);

// Computer opponents (Opponents.cpp).
void TrackBall(GameWindow& ss, i16 step);
void MovePaddlesStage1(GameWindow& ss);
void MovePaddlesStage2(GameWindow& ss);
void MovePaddlesStage3(GameWindow& ss);
void MovePaddlesStage4(GameWindow& ss);
void MovePaddlesStage5(GameWindow& ss);

// The paddle step a ball tick ends with, chosen by stage (none for other values).
void MovePaddlesForStage(GameWindow& ss);

} // namespace q2
