// A game window's whole state in one walk (`WalkGame`), serving the hash, saving and loading:
// the game variables and handler locals, the timer queue, every control's properties, the
// random generator's whole state, the seam's input digest and every picture box's pixels.
// The about window is not in it: created on first use and the player's own, no load undoes it.
// Loading runs no game code and tells no view: after a load the view catches up as a whole.
#pragma once

#include "game/GameWindow.h"
#include "platform/StateWalk.h"
#include "replay/Hash.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace q2::replay {

class Seam;

// Walks `ss` (and the seam's digest, when there is a seam) in the one fixed order.
void WalkGame(GameWindow& ss, Seam* seam, plat::StateWalk& w);

// A saved state: what the walk saw, in its order.
struct GameState {
    std::vector<std::int64_t> numbers;
    std::vector<std::string> texts;
    std::vector<plat::Picture> pictures;
    // A surface's pixels, shared between saves while the surface does not change (a save
    // every frame copies only the surfaces drawn on since the last).
    struct Pixels {
        int w = 0, h = 0;
        std::uint64_t version = 0; // the surface's, when saved
        std::shared_ptr<std::vector<plat::Pixel>> px;
    };
    std::vector<Pixels> surfaces;
    std::vector<std::mt19937> generators;
};

GameState SaveGame(GameWindow& ss, Seam* seam);
// The same into a state saved before, reusing its room (a rollback saves every frame); with
// `previous`, the last state saved of this window, the pixels of surfaces unchanged since are
// shared with it rather than copied.
void SaveGame(GameWindow& ss, Seam* seam, GameState& into, const GameState* previous = nullptr);
// Puts `ss` back as it was saved (the same window, or one loaded the same way). With
// `changed`, the controls whose properties (a picture box: or pixels) the load changed are
// added to it, for a view that catches up with only those.
void LoadGame(GameWindow& ss, Seam* seam, const GameState& state,
              std::vector<plat::Control*>* changed = nullptr);

} // namespace q2::replay
