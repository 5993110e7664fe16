// The one door into the game from outside. The window's view, the pads, the clock and the
// tests hand every input to `Seam::input`; the seam tells a recorder, then applies it, and
// re-checks on the way in that the input's control can be reached (visible and enabled).
// Nothing else changes the game's state from outside, so the same inputs in the same order
// give the same game, tick for tick.
#pragma once

#include "game/GameWindow.h"
#include "replay/Input.h"
#include "replay/State.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace q2::replay {

class Seam {
  public:
    // The salt (a recording's seed) starts the inputs' digest.
    explicit Seam(GameWindow& ss, std::uint64_t salt = 0) : ss_(ss) { digest_ ^= salt; }
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    // Everything from outside enters here. Returns the event's arguments after its handler
    // ran (a key handler may swallow the key by clearing its code).
    plat::EventArgs input(const Input& in);

    // The inputs the view and the pads give, built here.
    plat::EventArgs event(plat::Control& c, plat::Event e, const plat::EventArgs& a);
    void option(plat::OptionButton& o);
    void textEdit(plat::TextBox& box, const std::string& text);
    void clock(std::int64_t t);
    void boxAnswered(plat::MsgAnswer a); // recorded; the box's caller has the answer

    // The window's controls in a fixed order: the window and all it holds, then the menus,
    // then the about window's once it exists. An index names a control in a recording.
    const std::vector<plat::Control*>& controls() const;
    int indexOf(const plat::Control& c) const;

    // Whether the live sources (the window, the pads, the real clock) are let in; a replay
    // closes the seam to them and feeds it the recording.
    bool live = true;

    // A running hash of every input applied so far: a recording checks its inputs with it
    // as well as the state they lead to.
    std::uint64_t digest() const { return digest_; }
    // The digest, for saving and loading a game's state.
    void walkState(plat::StateWalk& w) { w.num(digest_); }

    // Told each input before it is applied (the recorder).
    std::function<void(const Input&)> onInput;
    // Offered each live input first; when it returns true the input is taken elsewhere (a
    // network session fixes it for a later frame, or drops it) and not applied now.
    std::function<bool(Input&)> divert;
    // Told after each clock input was applied.
    std::function<void()> afterClock;

  private:
    // An input on a control, at the queue's present; false when the control is not listed.
    bool on(const plat::Control& c, InputKind kind, Input& in) const;
    GameWindow& ss_;
    std::uint64_t digest_ = 1469598103934665603ull;
    // The list is fixed once built; it grows once, when the about window is created.
    mutable std::vector<plat::Control*> controls_;
    mutable bool withVersion_ = false;
    mutable std::unordered_map<const plat::Control*, int> index_;
};

// The message boxes a live run shows, with each answer recorded through the seam.
// (The window is built with its services before its seam exists: the seam is set after.)
class SeamMessageBoxes : public plat::MessageBoxes {
  public:
    explicit SeamMessageBoxes(plat::MessageBoxes& inner) : inner_(inner) {}
    plat::MsgAnswer show(const std::string& text, const std::string& title,
                         plat::MsgButtons b) override {
        plat::MsgAnswer a = inner_.show(text, title, b);
        if (seam)
            seam->boxAnswered(a);
        return a;
    }
    Seam* seam = nullptr;

  private:
    plat::MessageBoxes& inner_;
};

} // namespace q2::replay
