/*
 * Saves and restores a game with one traversal: `WalkGame` visits the values in a fixed order, and
 * the walk passed to it copies them out or in. `SaveWalk` appends to one vector per sort of value,
 * and `LoadWalk` reads each back with its own counter. A saved value has no name, only its
 * position, so the window must hold the same controls in the same order at load as at save.
 */
#include "replay/State.h"

#include "replay/Seam.h"

#include <cstring>

namespace q2::replay {

namespace {

void WalkControl(plat::StateWalk& w, plat::Control& c, GameWindow& ss) {
    // Announced before its values, so that a load can credit their differences to this control and
    // not to its parent.
    w.control(&c);
    if (&c == &ss.Mbgm || &c == &ss.Mkoukaon) {
        // The sound switches are each player's own: their check marks stay out of a match.
        c.Control::walkState(w);
        w.beginLocal();
        static_cast<plat::MenuItem&>(c).walkChecked(w);
        w.endLocal();
    } else {
        c.walkState(w);
    }
    for (plat::Control* k : c.children())
        WalkControl(w, *k, ss);
}

// Saves into a state's own vectors, overwriting in place: the pixels' room is kept.
class SaveWalk : public plat::StateWalk {
  public:
    // The surfaces are not cleared with the rest, since their pixel buffers are to be reused.
    // `previous` must be a different state from `s`: `pixels` writes the new version before
    // comparing, and a state compared with itself would always seem undrawn.
    SaveWalk(GameState& s, const GameState* previous) : state(s), previous_(previous) {
        state.numbers.clear();
        state.texts.clear();
        state.pictures.clear();
        state.generators.clear();
    }
    // Drops what a longer earlier save left: with five surfaces before and three walked now, three
    // stay.
    ~SaveWalk() override { state.surfaces.resize(s_i_); }
    GameState& state;
    void integer(std::int64_t& v) override { state.numbers.push_back(v); }
    void text(std::string& s) override { state.texts.push_back(s); }
    void picture(plat::Picture& p) override { state.pictures.push_back(p); }
    void pixels(plat::Surface& s) override {
        if (s_i_ == state.surfaces.size())
            state.surfaces.emplace_back();
        GameState::Pixels& to = state.surfaces[s_i_];
        const GameState::Pixels* before =
            previous_ && s_i_ < previous_->surfaces.size() ? &previous_->surfaces[s_i_] : nullptr;
        ++s_i_;
        to.w = s.width();
        to.h = s.height();
        to.version = s.version();
        if (before && before->px && before->version == s.version() && before->w == s.width() &&
            before->h == s.height()) {
            // Both states now share one buffer, which is why the code below writes in place only
            // when it is the sole owner.
            to.px = before->px; // not drawn on since: the same pixels
            return;
        }
        // With a count of 2, another state still needs the old pixels, so a new buffer is made and
        // that state keeps its own.
        if (to.px && to.px.use_count() == 1)
            to.px->assign(s.pixels().begin(), s.pixels().end()); // its own room, reused
        else
            to.px = std::make_shared<std::vector<plat::Pixel>>(s.pixels());
    }
    void generator(std::mt19937& g) override { state.generators.push_back(g); }

  private:
    const GameState* previous_;
    std::size_t s_i_ = 0;
};

// Writes the saved values into the game by reference. Reads go through `at`, so a state with too
// few values throws instead of reading past the end. Without `changed`, texts, pictures and pixels
// are not compared.
class LoadWalk : public plat::StateWalk {
  public:
    LoadWalk(const GameState& s, std::vector<plat::Control*>* changed) : s_(s), changed_(changed) {}
    // Reports the last control when a walk ends on one; `changed` must still exist then.
    ~LoadWalk() override { note(); }
    void control(plat::Control* c) override {
        note();
        at_ = c;
    }
    void integer(std::int64_t& v) override {
        const std::int64_t was = v;
        v = s_.numbers.at(n_++);
        differs_ |= v != was;
    }
    void text(std::string& s) override {
        const std::string& to = s_.texts.at(t_++);
        if (changed_ && s != to)
            differs_ = true;
        s = to;
    }
    void picture(plat::Picture& p) override {
        const plat::Picture& to = s_.pictures.at(p_++);
        if (changed_ && !(p == to))
            differs_ = true;
        p = to;
    }
    void pixels(plat::Surface& s) override {
        const GameState::Pixels& px = s_.surfaces.at(s_i_++);
        if (s.version() == px.version && s.width() == px.w && s.height() == px.h)
            return; // not drawn on since it was saved
        // The size is compared first, as it is cheap. A surface redrawn to the same pixels is
        // restored but not counted as changed.
        if (changed_ && (s.width() != px.w || s.height() != px.h || s.pixels() != *px.px))
            differs_ = true;
        s.restore(px.w, px.h, *px.px);
    }
    // Not counted as a difference.
    void generator(std::mt19937& g) override { g = s_.generators.at(g_++); }

  private:
    // The control walked last is told as changed when anything of it differed.
    void note() {
        // `at_` is null before the first control and after `control(nullptr)`, so values that
        // belong to no control are not reported. The flag is cleared even then, or they would be
        // charged to the next control.
        if (changed_ && at_ && differs_)
            changed_->push_back(at_);
        differs_ = false;
    }
    const GameState& s_;
    std::vector<plat::Control*>* changed_;
    plat::Control* at_ = nullptr;
    bool differs_ = false;
    std::size_t n_ = 0, t_ = 0, p_ = 0, s_i_ = 0, g_ = 0;
};

} // namespace

// The order here is the layout of a saved state: a value added, removed or moved shifts those of
// its sort after it, for saving and loading alike.
void WalkGame(GameWindow& ss, Seam* seam, plat::StateWalk& w) {
    for (i16* v : {&ss.courtWidth,
                   &ss.courtHeight,
                   &ss.smallBallTicks,
                   &ss.ballX,
                   &ss.ballY,
                   &ss.ballDX,
                   &ss.ballDY,
                   &ss.ballAreaW,
                   &ss.ballAreaH,
                   &ss.ballW,
                   &ss.ballH,
                   &ss.redX,
                   &ss.redFrontY,
                   &ss.redY,
                   &ss.redW,
                   &ss.whiteX,
                   &ss.whiteY,
                   &ss.whiteW,
                   &ss.redLeft,
                   &ss.redRight,
                   &ss.redPush,
                   &ss.redCharge,
                   &ss.redSmash,
                   &ss.whiteLeft,
                   &ss.whiteRight,
                   &ss.whitePush,
                   &ss.whiteCharge,
                   &ss.whiteSmash,
                   &ss.whiteSwingTicks,
                   &ss.redSwingTicks,
                   &ss.motionMode,
                   &ss.randomTicks,
                   &ss.pointsR,
                   &ss.pointsW,
                   &ss.paused,
                   &ss.resultStep,
                   &ss.stage,
                   &ss.winPoints,
                   &ss.local.speedSwitch,
                   &ss.local.factorSwitch,
                   &ss.local.smallBallSign,
                   &ss.local.blinkPhase,
                   &ss.local.endingStarted,
                   &ss.local.endingPage})
        w.num(*v);
    // Its bits as they are (memcpy: the browser build's library has no std::bit_cast).
    std::uint32_t factor = 0;
    static_assert(sizeof factor == sizeof ss.cpuFactor);
    std::memcpy(&factor, &ss.cpuFactor, sizeof factor);
    w.num(factor);
    // On a save this puts back the same bits; on a load `factor` now holds the saved ones.
    std::memcpy(&ss.cpuFactor, &factor, sizeof factor);
    w.beginLocal();
    w.text(ss.helpFile);
    w.endLocal();
    ss.sys.timers.walkState(w);
    WalkControl(w, ss.ss, ss);
    // The about window is not walked, so its creation shifts no position.
    for (plat::MenuItem* m : ss.ss.menus)
        WalkControl(w, *m, ss);
    // Closes the last menu, so that the random numbers and the digest are not credited to it.
    w.control(nullptr);
    ss.sys.random.walkState(w);
    // Give a seam to both save and load, or to neither: a state saved without one lacks the
    // digest.
    if (seam)
        seam->walkState(w);
}

GameState SaveGame(GameWindow& ss, Seam* seam) {
    GameState s;
    SaveGame(ss, seam, s);
    return s;
}

// For repeated saves: `into` keeps its buffers, and surfaces unchanged since `previous` are
// shared, not copied. The surface list is trimmed when `w` goes out of scope.
void SaveGame(GameWindow& ss, Seam* seam, GameState& into, const GameState* previous) {
    SaveWalk w(into, previous);
    WalkGame(ss, seam, w);
}

// `changed` is appended to, not cleared, with a parent ahead of its children.
void LoadGame(GameWindow& ss, Seam* seam, const GameState& state,
              std::vector<plat::Control*>* changed) {
    LoadWalk w(state, changed);
    WalkGame(ss, seam, w);
}

} // namespace q2::replay
