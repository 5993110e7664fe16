#include "replay/Seam.h"

#include "common/Hash.h"

#include <algorithm>
#include <bit>

namespace q2::replay {

namespace {

void Walk(plat::Control& c, std::vector<plat::Control*>& out) {
    out.push_back(&c);
    for (plat::Control* k : c.children())
        Walk(*k, out);
}

} // namespace

const std::vector<plat::Control*>& Seam::controls() const {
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
    controls();
    auto it = index_.find(&c);
    return it == index_.end() ? -1 : it->second;
}

plat::EventArgs Seam::input(const Input& in) {
    if (onInput)
        onInput(in);
    ByteHasher d{digest_};
    for (std::int64_t v :
         {std::int64_t(in.kind), in.at, std::int64_t(in.control), std::int64_t(in.event),
          std::int64_t(in.button), std::int64_t(in.shift), std::int64_t(in.keyCode),
          std::int64_t(in.keyAscii), std::int64_t(in.x), std::int64_t(in.y),
          std::int64_t(in.answer), std::int64_t(in.text.size())})
        d.num(v);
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

namespace {

using Hasher = WordHasher;

// A picture by what it is: the index of the window bitmap it shows, or its size.
std::int64_t PictureId(const plat::Picture& p) {
    if (!p)
        return -1;
    const Bitmaps& b = WindowBitmaps();
    const plat::Picture* all[] = {&b.court, &b.bigB, &b.smallB,   &b.white,    &b.whiteT, &b.whiteR,
                                  &b.red,   &b.redT, &b.redR,     &b.bar,      &b.pointW, &b.pointR,
                                  &b.lamp,  &b.logo, &b.titleArt, &b.endTitle, &b.icon};
    for (std::size_t i = 0; i < std::size(all); ++i)
        if (all[i]->get() == p.get())
            return static_cast<std::int64_t>(i);
    return 1000 + p->width() * 10000 + p->height();
}

// Pixels in four lanes of words at a time: a court's three surfaces are over a megabyte,
// hashed once a second of play.
void HashSurface(Hasher& h, const plat::Surface& s) {
    h.num(s.width());
    h.num(s.height());
    const std::size_t n = static_cast<std::size_t>(s.width()) * s.height();
    const plat::Pixel* p = s.data();
    Hasher lane[4] = {{h.h}, {h.h ^ 1}, {h.h ^ 2}, {h.h ^ 3}};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k)
            lane[k].num(static_cast<std::int64_t>(
                p[i + 2 * k] | static_cast<std::uint64_t>(p[i + 2 * k + 1]) << 32));
    for (const Hasher& l : lane)
        h.num(static_cast<std::int64_t>(l.h));
    for (; i < n; ++i)
        h.num(p[i]);
}

// The hash as one more walker of the state: it sees what a save keeps, in the same order.
class HashWalk : public plat::StateWalk {
  public:
    HashWalk(bool pixels, bool local) : pixels_(pixels), local_(local) {}
    Hasher h;
    void integer(std::int64_t& v) override {
        if (!skip())
            h.num(v);
    }
    void text(std::string& s) override {
        if (!skip())
            h.str(s);
    }
    void picture(plat::Picture& p) override {
        if (!skip())
            h.num(PictureId(p));
    }
    void pixels(plat::Surface& s) override {
        if (skip())
            return;
        if (pixels_)
            HashSurface(h, s);
        else {
            h.num(s.width());
            h.num(s.height());
        }
    }

    void generator(std::mt19937&) override {} // its position is hashed

  private:
    // `local`: also what one player's machine keeps to itself (the sound switches' checks,
    // the pointer's shape), which two machines playing one match need not share.
    bool skip() const { return inLocal() && !local_; }
    bool pixels_, local_;
};

} // namespace

std::uint64_t WalkHash(GameWindow& ss, Seam* seam, bool pixels, bool local) {
    HashWalk w(pixels, local);
    WalkGame(ss, seam, w);
    return w.h.h;
}

std::uint64_t StateHash(const GameWindow& ss, bool pixels, bool local) {
    HashWalk w(pixels, local);
    // The walk reads and writes back each field unchanged: the window is not altered.
    GameWindow& window = const_cast<GameWindow&>(ss);
    WalkGame(window, nullptr, w);
    // The about window, created on first use, is the player's own.
    if (ss.version && local) {
        std::vector<plat::Control*> form;
        Walk(window.version->version, form);
        for (plat::Control* c : form)
            c->walkState(w);
    }
    return w.h.h;
}

std::uint32_t RunHash(const GameWindow& ss, const Seam& seam, bool pixels) {
    std::uint64_t h = StateHash(ss, pixels) ^ (seam.digest() * 0x9E3779B97F4A7C15ull);
    return Fold32(h);
}

} // namespace q2::replay
