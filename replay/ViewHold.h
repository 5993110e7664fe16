// Holds back what the view is told while a game's frames run again after its state was put
// back (a network match's correction): every control's listener and every picture box's
// change report are set aside, and what they would have heard is gathered. When the hold
// ends the view is told once: each property that changed, once; each picture box's changed
// area, once; and everything of a control that the load itself changed (a load tells no one).
#pragma once

#include "game/GameWindow.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace q2::replay {

class ViewHold {
  public:
    explicit ViewHold(GameWindow& ss);
    ~ViewHold(); // tells the view
    ViewHold(const ViewHold&) = delete;
    ViewHold& operator=(const ViewHold&) = delete;

    // Controls a load changed: all their properties are told (a picture box: all its pixels).
    void loaded(const std::vector<plat::Control*>& changed);

  private:
    struct Held {
        plat::Control* c;
        std::function<void(plat::Control&, plat::Prop)> listener;
        std::uint32_t props = 0; // one bit a property
        // A picture box's report, and the area changed (x0, y0, x1, y1).
        std::function<void(const plat::Rect&)> onChanged;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool whole = false;
    };
    void hold(plat::Control& c);
    std::vector<Held> held_;
};

} // namespace q2::replay
