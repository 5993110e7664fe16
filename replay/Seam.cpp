/*
 * Builds an Input from each thing that happens outside and applies it to the window. The live
 * calls stop when the seam is closed, fill the Input, offer it to `divert` and hand the rest to
 * `input`; a box answer skips `divert`. `input` tells the recorder, extends the digest, then acts
 * by kind. A control travels only as its index in `controls()`, so a replay must build the same
 * list in the same order.
 */
#include "replay/Seam.h"

#include "common/Hash.h"

#include <algorithm>

namespace q2::replay {

namespace {

// Parent before children, depth first: a window holding a frame with a label, then a button, gives
// window, frame, label, button.
void Walk(plat::Control& c, std::vector<plat::Control*>& out) {
    out.push_back(&c);
    for (plat::Control* k : c.children())
        Walk(*k, out);
}

} // namespace

const std::vector<plat::Control*>& Seam::controls() const {
    // Rebuilt when the about window comes or goes. It is appended last, so the indices before it
    // keep their meaning.
    if (controls_.empty() || withVersion_ != (ss_.version != nullptr)) {
        controls_.clear();
        Walk(ss_.ss, controls_);
        for (plat::MenuItem* m : ss_.ss.menus)
            Walk(*m, controls_);
        withVersion_ = ss_.version != nullptr;
        if (withVersion_)
            Walk(ss_.version->version, controls_);
        index_.clear();
        for (std::size_t i = 0; i < controls_.size(); ++i)
            index_[controls_[i]] = static_cast<int>(i);
    }
    return controls_;
}

int Seam::indexOf(const plat::Control& c) const {
    // Called for its effect: until the list is built, `index_` is empty or behind.
    controls();
    auto it = index_.find(&c);
    return it == index_.end() ? -1 : it->second;
}

plat::EventArgs Seam::input(const Input& in) {
    // Told before the checks below, so an input that is then ignored is recorded and hashed too.
    if (onInput)
        onInput(in);
    ByteHasher d{digest_};
    for (std::int64_t v :
         {std::int64_t(in.kind), in.at, std::int64_t(in.control), std::int64_t(in.event),
          std::int64_t(in.button), std::int64_t(in.shift), std::int64_t(in.keyCode),
          std::int64_t(in.keyAscii), std::int64_t(in.x), std::int64_t(in.y),
          std::int64_t(in.answer), std::int64_t(in.text.size())})
        d.num(v);
    // Through unsigned char, because plain char is signed on some platforms: byte 0xE3 must count
    // as 227 everywhere, not as -29.
    for (char c : in.text)
        d.num(static_cast<unsigned char>(c));
    digest_ = d.h;
    plat::EventArgs a;
    if (in.kind == InputKind::Clock) {
        ss_.sys.timers.catchUpTo(in.at);
        if (afterClock)
            afterClock();
        return a;
    }
    if (in.kind == InputKind::BoxAnswer)
        return a;
    const std::vector<plat::Control*>& all = controls();
    // An index past the list is ignored, as when it names a control of an about window that does
    // not exist yet.
    if (in.control >= all.size())
        return a;
    plat::Control& c = *all[in.control];
    // The window's own events (keys, pointer over the client area, its close) always arrive.
    if (&c != &ss_.ss && !c.reachable())
        return a;
    switch (in.kind) {
    case InputKind::Event:
        a.button = in.button;
        a.shift = in.shift;
        a.x = in.x;
        a.y = in.y;
        a.keyCode = in.keyCode;
        a.keyAscii = in.keyAscii;
        c.fire(in.event, a);
        break;
    case InputKind::Option:
        // The index alone does not prove the type, so the kind is checked before the cast.
        if (c.kind() == plat::Kind::OptionButton) {
            auto& o = static_cast<plat::OptionButton&>(c);
            if (!o.value())
                o.setValue(true);
        }
        break;
    case InputKind::TextEdit:
        if (c.kind() == plat::Kind::TextBox)
            // A replay shows the recorded text; live, the box already shows what was typed.
            static_cast<plat::TextBox&>(c).setText(in.text, !live);
        break;
    default:
        break;
    }
    return a;
}

bool Seam::on(const plat::Control& c, InputKind kind, Input& in) const {
    int i = indexOf(c);
    if (i < 0)
        return false;
    in.kind = kind;
    in.at = ss_.sys.timers.now();
    in.control = static_cast<std::uint16_t>(i);
    return true;
}

plat::EventArgs Seam::event(plat::Control& c, plat::Event e, const plat::EventArgs& a) {
    Input in;
    // When the seam is closed, the control unlisted or the input diverted, the caller gets its own
    // arguments back unchanged, since no handler ran.
    if (!live || !on(c, InputKind::Event, in))
        return a;
    in.event = e;
    in.button = static_cast<std::int16_t>(a.button);
    in.shift = static_cast<std::int16_t>(a.shift);
    // The pointer as the game's integers: what is recorded is what is applied.
    in.x = static_cast<std::int32_t>(a.x);
    in.y = static_cast<std::int32_t>(a.y);
    in.keyCode = a.keyCode;
    in.keyAscii = a.keyAscii;
    // `divert` gets the input by reference: what it changes before returning false is what gets
    // applied.
    if (divert && divert(in))
        return a;
    return input(in);
}

void Seam::option(plat::OptionButton& o) {
    Input in;
    if (live && on(o, InputKind::Option, in) && !(divert && divert(in)))
        input(in);
}

void Seam::textEdit(plat::TextBox& box, const std::string& text) {
    Input in;
    if (!live || !on(box, InputKind::TextEdit, in))
        return;
    // Cut to what one input carries, at a character's start, before anything sees it.
    std::size_t n = std::min(text.size(), kMaxText);
    // `text[n]` is the first byte cut off; 10xxxxxx there means the cut is inside a character. If
    // a three-byte character starts at kMaxText - 1, n steps back once and the whole character is
    // dropped. Text that fits skips the loop.
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    in.text = text.substr(0, n);
    if (!(divert && divert(in)))
        input(in);
}

void Seam::clock(std::int64_t t) {
    // The queue is already there: bringing it to its own present changes nothing.
    if (!live || t <= ss_.sys.timers.now())
        return;
    Input in;
    in.kind = InputKind::Clock;
    in.at = t;
    if (!(divert && divert(in)))
        input(in);
}

void Seam::boxAnswered(plat::MsgAnswer a) {
    if (!live)
        return;
    Input in;
    in.kind = InputKind::BoxAnswer;
    in.at = ss_.sys.timers.now();
    in.answer = a;
    input(in);
}

} // namespace q2::replay
