// Which control event runs which handler: the whole window read like a form.
#pragma once

#include "game/GameWindow.h"

#include <memory>

namespace q2 {

void WireEvents(GameWindow& ss);
// Builds the window, wires its events and runs Form_Load: the window as a player meets it.
std::unique_ptr<GameWindow> LoadGameWindow(const Platform& p);

} // namespace q2
