#include "replay/State.h"

#include "replay/Seam.h"

#include <bit>

namespace q2::replay {

namespace {

void WalkControl(plat::StateWalk& w, plat::Control& c, GameWindow& ss) {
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

class SaveWalk : public plat::StateWalk {
  public:
    GameState state;
    void integer(std::int64_t& v) override { state.numbers.push_back(v); }
    void text(std::string& s) override { state.texts.push_back(s); }
    void picture(plat::Picture& p) override { state.pictures.push_back(p); }
    void pixels(plat::Surface& s) override {
        state.surfaces.push_back({s.width(), s.height(), s.pixels()});
    }
    void generator(std::mt19937& g) override { state.generators.push_back(g); }
};

class LoadWalk : public plat::StateWalk {
  public:
    explicit LoadWalk(const GameState& s) : s_(s) {}
    void integer(std::int64_t& v) override { v = s_.numbers.at(n_++); }
    void text(std::string& s) override { s = s_.texts.at(t_++); }
    void picture(plat::Picture& p) override { p = s_.pictures.at(p_++); }
    void pixels(plat::Surface& s) override {
        const GameState::Pixels& px = s_.surfaces.at(s_i_++);
        s.restore(px.w, px.h, px.px);
    }
    void generator(std::mt19937& g) override { g = s_.generators.at(g_++); }

  private:
    const GameState& s_;
    std::size_t n_ = 0, t_ = 0, p_ = 0, s_i_ = 0, g_ = 0;
};

} // namespace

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
    std::uint32_t factor = std::bit_cast<std::uint32_t>(ss.cpuFactor);
    w.num(factor);
    ss.cpuFactor = std::bit_cast<float>(factor);
    w.beginLocal();
    w.text(ss.helpFile);
    w.endLocal();
    ss.sys.timers.walkState(w);
    WalkControl(w, ss.ss, ss);
    for (plat::MenuItem* m : ss.ss.menus)
        WalkControl(w, *m, ss);
    ss.sys.random.walkState(w);
    if (seam)
        seam->walkState(w);
}

GameState SaveGame(GameWindow& ss, Seam* seam) {
    SaveWalk w;
    WalkGame(ss, seam, w);
    return std::move(w.state);
}

void LoadGame(GameWindow& ss, Seam* seam, const GameState& state) {
    LoadWalk w(state);
    WalkGame(ss, seam, w);
}

} // namespace q2::replay
