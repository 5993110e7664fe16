#include "replay/Hash.h"

#include "common/Hash.h"
#include "replay/Seam.h"
#include "replay/State.h"

namespace q2::replay {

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
    HashWalk(Pixels pixels, Fields fields)
        : pixels_(pixels == Pixels::Every), local_(fields == Fields::All) {}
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

std::uint64_t WalkHash(GameWindow& ss, Seam* seam, Pixels pixels, Fields fields) {
    HashWalk w(pixels, fields);
    WalkGame(ss, seam, w);
    return w.h.h;
}

std::uint64_t StateHash(GameWindow& ss, Pixels pixels, Fields fields) {
    HashWalk w(pixels, fields);
    // The walk reads and writes back each field unchanged: the window is not altered.
    WalkGame(ss, nullptr, w);
    // The about window, created on first use, is the player's own.
    if (ss.version && fields == Fields::All) {
        std::vector<plat::Control*> form{&ss.version->version};
        for (std::size_t i = 0; i < form.size(); ++i)
            for (plat::Control* k : form[i]->children())
                form.push_back(k);
        for (plat::Control* c : form)
            c->walkState(w);
    }
    return w.h.h;
}

std::uint32_t RunHash(GameWindow& ss, const Seam& seam, Pixels pixels) {
    std::uint64_t h = StateHash(ss, pixels) ^ (seam.digest() * 0x9E3779B97F4A7C15ull);
    return Fold32(h);
}

std::uint32_t MatchHash(GameWindow& ss) {
    return Fold32(StateHash(ss, Pixels::Sizes, Fields::Shared));
}

} // namespace q2::replay
