/*
 * Puts recorders in place of the listeners and surface reports it finds when built, merges what
 * they hear into one Held record a control, and replays the records from the destructor. In
 * between, controls changed by a load are passed to loaded(). The recorders keep `this` and an
 * index into held_, so the controls must outlive the hold and held_ must keep its order.
 */
#include "replay/ViewHold.h"

#include <algorithm>

namespace q2::replay {

namespace {

// The order in which one control's changes are told; a property missing here would be gathered but
// never told.
constexpr plat::Prop kEveryProp[] = {
    plat::Prop::Geometry, plat::Prop::Caption, plat::Prop::Style,
    plat::Prop::Colour,   plat::Prop::Picture, plat::Prop::Enabled,
    plat::Prop::Checked,  plat::Prop::Text,    plat::Prop::Visible};

std::uint32_t Bit(plat::Prop p) {
    return 1u << static_cast<int>(p);
}

} // namespace

ViewHold::ViewHold(GameWindow& ss) {
    hold(ss.ss);
    for (plat::MenuItem* m : ss.ss.menus)
        hold(*m);
    if (ss.version)
        hold(ss.version->version);
}

void ViewHold::hold(plat::Control& c) {
    // Indexes, not pointers: the list grows while it is filled.
    const std::size_t i = held_.size();
    Held h;
    h.c = &c;
    h.listener = std::move(c.listener);
    held_.push_back(std::move(h));
    // A moved-from std::function may still hold something, so it is emptied by hand.
    c.listener = nullptr;
    if (held_[i].listener)
        c.listener = [this, i](plat::Control&, plat::Prop p) { held_[i].props |= Bit(p); };
    if (c.kind() == plat::Kind::PictureBox) {
        plat::Surface& s = static_cast<plat::PictureBox&>(c).surface;
        held_[i].onChanged = std::move(s.onChanged);
        s.onChanged = nullptr;
        if (held_[i].onChanged)
            s.onChanged = [this, i](const plat::Rect& r) {
                Held& h = held_[i];
                // An empty box means nothing gathered yet, so the first area is taken as it is.
                // Later ones widen it: (10, 10) sized 5 by 5, then (20, 0) sized 5 by 5, give x 10
                // to 25 and y 0 to 15.
                if (h.x1 <= h.x0 || h.y1 <= h.y0) {
                    h.x0 = r.x, h.y0 = r.y, h.x1 = r.x + r.w, h.y1 = r.y + r.h;
                    return;
                }
                h.x0 = std::min(h.x0, r.x);
                h.y0 = std::min(h.y0, r.y);
                h.x1 = std::max(h.x1, r.x + r.w);
                h.y1 = std::max(h.y1, r.y + r.h);
            };
    }
    for (plat::Control* k : c.children())
        hold(*k);
}

void ViewHold::loaded(const std::vector<plat::Control*>& changed) {
    for (Held& h : held_)
        if (std::find(changed.begin(), changed.end(), h.c) != changed.end()) {
            for (plat::Prop p : kEveryProp)
                h.props |= Bit(p);
            // Outranks the gathered area, as the load changed pixels without a report.
            h.whole = true;
        }
}

ViewHold::~ViewHold() {
    // Every hook goes back before any is told: a listener may look at any control.
    for (Held& h : held_) {
        h.c->listener = h.listener;
        if (h.c->kind() == plat::Kind::PictureBox)
            static_cast<plat::PictureBox&>(*h.c).surface.onChanged = h.onChanged;
    }
    for (Held& h : held_) {
        if (h.listener)
            for (plat::Prop p : kEveryProp)
                if (h.props & Bit(p))
                    h.listener(*h.c, p);
        if (!h.onChanged)
            continue;
        const plat::Surface& s = static_cast<plat::PictureBox&>(*h.c).surface;
        if (h.whole)
            h.onChanged({0, 0, s.width(), s.height()});
        else if (h.x1 > h.x0 && h.y1 > h.y0)
            h.onChanged({h.x0, h.y0, h.x1 - h.x0, h.y1 - h.y0});
    }
}

} // namespace q2::replay
