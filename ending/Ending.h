// The ending: epilogue, credits roll with its still scenes, and the hand-over to Timer6.
#pragma once

#include "game/GameWindow.h"

namespace q2 {

enum class EndingForm { FinalStage, Password };

void StartEnding(GameWindow& ss, EndingForm form);
void Timer5_Timer(GameWindow& ss);

} // namespace q2
