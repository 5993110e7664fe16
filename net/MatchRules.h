// The rules of a network match in one table: which of the window's inputs both sides share
// (a paddle key, white's pointer on the court, the buttons of the match), which stay this
// machine's own (the help, the about window, the sound switches, the pointer's shape over the
// panel, repaints), which end the session (F4, F5, closing) and which do nothing (the title's
// buttons, the computer's level, the panel's paddle). The runner and the program follow it;
// the match's hash leaves out what the local controls keep (replay::MatchHash).
#pragma once

#include "game/GameWindow.h"
#include "net/Wire.h"
#include "replay/Seam.h"

#include <cstdint>
#include <vector>

namespace q2::net {

// The controls a side may press for both, in the order their numbers travel.
std::vector<plat::Control*> SharedControls(GameWindow& ss);

// The control that takes a match's window back to the title once the match is over on this
// side (pressed as the window's own input), or null when none can be pressed now.
plat::Control* BackToTitleAfterMatch(GameWindow& ss);

enum class Route {
    Share, // `action` goes to both sides for a frame
    Local, // acts on this machine only
    Leave, // ends the session, then acts here as it always does
    Drop,  // nothing in a match
};

class MatchRules {
  public:
    MatchRules(GameWindow& ss, replay::Seam& seam, Side side);

    // Where one of this window's inputs goes; for Share, the action that travels.
    Route route(const replay::Input& in, Action& action) const;
    // A side's action as the input it applies on this window, at the present moment; false
    // for one that names nothing.
    bool toInput(Side s, const Action& a, replay::Input& in) const;
    // Whether an action changes the pause (one change a frame, whoever asks).
    bool pauses(const Action& a) const;
    // Whether an event of one of this window's controls would end the match (F4, F5, the
    // title button, closing the window).
    bool ends(const plat::Control& c, plat::Event e) const;

  private:
    struct Rule {
        const plat::Control* c;
        Route route;
    };
    Route ruleOf(const plat::Control& c) const;
    GameWindow& ss_;
    replay::Seam& seam_;
    Side side_;
    std::vector<plat::Control*> shared_;
    std::vector<Rule> table_;
};

} // namespace q2::net
