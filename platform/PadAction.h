// What a game pad did, in the game's terms: a key going down or up, or one of the two
// shortcuts a pad's Start and Back stand for. Toolkit-free, so that the window that runs it
// need not know where pads are read.
#pragma once

namespace plat {

struct PadAction {
    enum Kind { KeyDown, KeyUp, StartGame, Pause } kind;
    int keyCode = 0; // for KeyDown and KeyUp: the game's key code
    bool operator==(const PadAction&) const = default;
};

} // namespace plat
