// A game window's state saved, loaded and hashed by one walk: what runs after a load runs as
// it did the first time (the "sync test" of rollback), and a load tells no one.
#include "ending/Ending.h"
#include "game/Game.h"
#include "platform/headless/HeadlessRun.h"
#include "replay/Seam.h"
#include "replay/State.h"
#include "replay/ViewHold.h"
#include "wiring/Wiring.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <vector>

namespace q2 {
namespace {

struct Game {
    explicit Game(std::uint32_t seed)
        : random(seed),
          window(LoadGameWindow({timers, random, wave, music, dialogs, help, process})),
          seam(*window, seed) {}
    plat::TimerQueue timers;
    plat::FixedSeedRandom random;
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes dialogs; // answers OK
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<GameWindow> window;
    replay::Seam seam;
};

// One frame of random play: what a player could do in 10 ms (keys down and up, a click on
// something shown and enabled, a password), or now and then a stall of the clock.
struct Frame {
    struct Key {
        i16 code;
        bool down;
    };
    std::vector<Key> keys;
    int click = -1; // which of the controls that can be clicked then
    std::string text;
    std::int64_t ms = 10;
};

Frame RandomFrame(std::mt19937& gen, std::size_t controls) {
    static constexpr i16 kKeys[] = {kKeypad4, kKeypad6, kKeypad8, kKeypad2,  kKeyS,
                                    kKeyF,    kKeyC,    kKeyE,    kKeyReturn};
    Frame f;
    std::uniform_int_distribution<int> pct(0, 99);
    if (pct(gen) < 30)
        f.keys.push_back({kKeys[gen() % std::size(kKeys)], pct(gen) < 55});
    if (pct(gen) < 4)
        f.click = static_cast<int>(gen() % controls);
    if (pct(gen) < 1)
        f.text = std::to_string(gen() % 10000);
    if (pct(gen) < 1)
        f.ms = 10 + gen() % 400;
    return f;
}

void Play(Game& g, const Frame& f, std::int64_t until) {
    for (const Frame::Key& k : f.keys) {
        plat::EventArgs a;
        a.keyCode = k.code;
        g.seam.event(g.window->ss, k.down ? plat::Event::KeyDown : plat::Event::KeyUp, a);
    }
    if (f.click >= 0) {
        // One of what a player could click now, in the game's own window: the quit item
        // would end the run, and the about window is the player's own, outside the state
        // (created on first use, no load undoes it).
        std::vector<plat::Control*> can;
        const GameWindow& w = *g.window;
        for (plat::Control* c : g.seam.controls())
            if (c->reachable() && c->handles(plat::Event::Click) && c != &w.Mend && c != &w.Cend &&
                c != &w.VER && !(w.version && c->name().rfind("version", 0) == 0))
                can.push_back(c);
        if (!can.empty())
            g.seam.event(*can[static_cast<std::size_t>(f.click) % can.size()], plat::Event::Click,
                         {});
    }
    if (!f.text.empty() && g.window->Text1.reachable())
        g.seam.textEdit(g.window->Text1, f.text);
    g.seam.clock(until);
}

// Everything a save keeps, this machine's own fields included; the pixels now and then (they
// are megabytes).
std::uint64_t Hash(Game& g, bool pixels) {
    return replay::WalkHash(*g.window, &g.seam,
                            pixels ? replay::Pixels::Every : replay::Pixels::Sizes,
                            replay::Fields::All);
}

TEST(GameState, AFrameRunAgainAfterALoadRunsTheSame) {
    for (std::uint32_t seed : {1u, 2u}) {
        Game g(seed);
        std::mt19937 gen(seed);
        std::int64_t now = 0;
        bool rally = false, point = false;
        for (int frame = 0; frame < 1500; ++frame) {
            const bool pixels = frame % 16 == 0;
            const Frame f = RandomFrame(gen, g.seam.controls().size());
            const std::uint64_t before = Hash(g, pixels);
            const replay::GameState saved = replay::SaveGame(*g.window, &g.seam);
            Play(g, f, now + f.ms);
            const std::uint64_t first = Hash(g, pixels);
            replay::LoadGame(*g.window, &g.seam, saved);
            ASSERT_EQ(Hash(g, pixels), before)
                << "seed " << seed << ", frame " << frame << ": the load";
            Play(g, f, now + f.ms);
            ASSERT_EQ(Hash(g, pixels), first) << "seed " << seed << ", frame " << frame
                                              << ": the frame ran differently after a load";
            now += f.ms;
            rally = rally || g.window->Timer1.enabled();
            point = point || g.window->pointsR != 0 || g.window->pointsW != 0;
        }
        EXPECT_TRUE(rally && point) << "seed " << seed << ": the play reached no rally and point";
    }
}

// As a rollback goes: every frame, run eight frames ahead on other inputs (a wrong prediction),
// load back and run the true frame. The play must stay exactly that of a window that never
// went back; a field that the walk forgets keeps its value from the wrong future and shows.
TEST(GameState, PlayThatGoesBackEightFramesEveryFrameStaysThePlay) {
    for (std::uint32_t seed : {4u, 5u}) {
        Game straight(seed), rolled(seed);
        std::mt19937 gen(seed), wrong(seed + 100);
        std::int64_t now = 0;
        for (int frame = 0; frame < 1500; ++frame) {
            const Frame f = RandomFrame(gen, straight.seam.controls().size());
            Play(straight, f, now + f.ms);
            const replay::GameState saved = replay::SaveGame(*rolled.window, &rolled.seam);
            std::int64_t ahead = now;
            for (int k = 0; k < 8; ++k) {
                const Frame guess = RandomFrame(wrong, rolled.seam.controls().size());
                ahead += guess.ms;
                Play(rolled, guess, ahead);
            }
            replay::LoadGame(*rolled.window, &rolled.seam, saved);
            Play(rolled, f, now + f.ms);
            now += f.ms;
            const bool pixels = frame % 16 == 0;
            ASSERT_EQ(Hash(rolled, pixels), Hash(straight, pixels))
                << "seed " << seed << ", frame " << frame;
        }
    }
}

TEST(GameState, ALoadTellsNoView) {
    Game g(7);
    manvsman_Click(*g.window);
    START_Click(*g.window);
    g.seam.clock(2000);
    const replay::GameState saved = replay::SaveGame(*g.window, &g.seam);
    g.seam.clock(3000);
    int told = 0;
    std::function<void(plat::Control&)> listen = [&](plat::Control& c) {
        c.listener = [&](plat::Control&, plat::Prop) { ++told; };
        if (c.kind() == plat::Kind::PictureBox)
            static_cast<plat::PictureBox&>(c).surface.onChanged = [&](const plat::Rect&) {
                ++told;
            };
        for (plat::Control* k : c.children())
            listen(*k);
    };
    listen(g.window->ss);
    for (plat::MenuItem* m : g.window->ss.menus)
        listen(*m);
    const std::size_t sounds = g.wave.played.size();
    replay::LoadGame(*g.window, &g.seam, saved);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(g.wave.played.size(), sounds);
    EXPECT_EQ(g.timers.now(), 2000);
}

// A view that shows what it was told: each control as it was when last heard of.
struct ShownView {
    struct Look {
        std::string caption;
        bool visible, enabled;
        int left, top, width, height;
        bool operator==(const Look&) const = default;
    };
    static Look LookOf(const plat::Control& c) {
        return {c.caption(), c.visible(), c.enabled(), c.left(), c.top(), c.width(), c.height()};
    }
    std::map<const plat::Control*, Look> shown;
    std::map<std::pair<const plat::Control*, plat::Prop>, int> told;
    std::map<const plat::Control*, int> painted;
    std::vector<plat::Control*> all;
    void watch(plat::Control& c) {
        all.push_back(&c);
        shown[&c] = LookOf(c);
        c.listener = [this](plat::Control& ctl, plat::Prop p) {
            shown[&ctl] = LookOf(ctl);
            ++told[{&ctl, p}];
        };
        if (c.kind() == plat::Kind::PictureBox)
            static_cast<plat::PictureBox&>(c).surface.onChanged = [this, &c](const plat::Rect&) {
                ++painted[&c];
            };
        for (plat::Control* k : c.children())
            watch(*k);
    }
    void clear() {
        told.clear();
        painted.clear();
    }
};

// After a correction (the state of 40 frames ago put back, the frames since run again on
// other keys, and without what changed a caption) the view hears nothing while the frames run, then
// once of each property that changed and once of each court, and then shows every control as it is.
TEST(GameState, AfterFramesRunAgainTheViewIsToldOnceOfWhatChanged) {
    Game g(11);
    manvsman_Click(*g.window);
    START_Click(*g.window);
    g.seam.clock(2000);
    ShownView view;
    view.watch(g.window->ss);
    for (plat::MenuItem* m : g.window->ss.menus)
        view.watch(*m);
    const replay::GameState saved = replay::SaveGame(*g.window, &g.seam);
    plat::EventArgs right;
    right.keyCode = kKeypad6;
    g.seam.event(g.window->ss, plat::Event::KeyDown, right);
    for (int t = 2010; t <= 2400; t += 10) {
        g.seam.clock(t);
        if (t == 2200) // what the correction undoes and the frames run again do not do
            g.window->STAGE1B.setCaption("STAGE 9");
    }
    view.clear();
    {
        replay::ViewHold hold(*g.window);
        std::vector<plat::Control*> changed;
        replay::LoadGame(*g.window, &g.seam, saved, &changed);
        EXPECT_FALSE(changed.empty()) << "the court and the paddle moved since";
        hold.loaded(changed);
        plat::EventArgs left;
        left.keyCode = kKeypad4;
        g.seam.event(g.window->ss, plat::Event::KeyDown, left);
        for (int t = 2010; t <= 2400; t += 10)
            g.seam.clock(t);
        EXPECT_TRUE(view.told.empty());
        EXPECT_TRUE(view.painted.empty());
    }
    for (auto [what, n] : view.told)
        EXPECT_EQ(n, 1) << what.first->name() << " property " << int(what.second);
    EXPECT_EQ(view.painted[&g.window->Picture1], 1);
    for (auto [box, n] : view.painted)
        EXPECT_EQ(n, 1) << box->name();
    for (const plat::Control* c : view.all)
        EXPECT_TRUE(view.shown[c] == ShownView::LookOf(*c)) << c->name();
}

// A save and a load at the awkward moments: loading gives back exactly the state saved, and
// the same inputs after it play the same, tick for tick.
TEST(GameState, SavedAtAnAwkwardMomentPlaysOnTheSameAfterALoad) {
    auto rally = [](Game& g) {
        manvsman_Click(*g.window);
        START_Click(*g.window);
        g.seam.clock(g.timers.now() + 2000);
    };
    // Runs on until `until` holds (at most a minute of play).
    auto playUntil = [](Game& g, const std::function<bool()>& until) {
        for (int n = 0; n < 6000 && !until(); ++n)
            g.seam.clock(g.timers.now() + 10);
        return until();
    };
    struct Moment {
        const char* what;
        std::function<bool(Game&)> reach;
    } moments[] = {
        {"mid-rally", [&](Game& g) { return rally(g), true; }},
        {"the countdown after a point",
         [&](Game& g) {
             rally(g);
             GameWindow& ss = *g.window;
             return playUntil(g, [&] { return ss.pointsR + ss.pointsW > 0; });
         }},
        {"the small ball",
         [&](Game& g) {
             rally(g);
             GameWindow& ss = *g.window;
             ss.Picture4.setPicture(ss.smallB.picture());
             ss.ballW = ss.ballH = 9;
             ss.Timer2.setEnabled(true);
             return true;
         }},
        {"the warping ball",
         [&](Game& g) {
             rally(g);
             g.window->Timer1.setEnabled(false);
             g.window->Random.setEnabled(true);
             g.seam.clock(g.timers.now() + 50);
             return g.window->randomTicks > 0;
         }},
        {"a stage's result panel",
         [&](Game& g) {
             Command6_Click(*g.window);
             STAGE1B_Click(*g.window);
             GameWindow& ss = *g.window;
             ss.pointsR = ss.pointsW = static_cast<i16>(ss.winPoints - 1);
             return playUntil(g,
                              [&] { return ss.stPicture.visible() || ss.overPicture.visible(); });
         }},
        {"the ending's roll",
         [&](Game& g) {
             StartEnding(*g.window, EndingForm::Password);
             g.seam.clock(g.timers.now() + 5000);
             return true;
         }},
        {"a pause", [&](Game& g) { return rally(g), Command1_Click(*g.window), true; }},
    };
    auto play = [](Game& g) {
        plat::EventArgs right;
        right.keyCode = kKeypad6;
        for (int f = 0; f < 150; ++f) {
            if (f == 10)
                g.seam.event(g.window->ss, plat::Event::KeyDown, right);
            if (f == 60)
                g.seam.event(g.window->ss, plat::Event::KeyUp, right);
            g.seam.clock(g.timers.now() + 10);
        }
        return replay::WalkHash(*g.window, &g.seam, replay::Pixels::Every, replay::Fields::All);
    };
    for (const Moment& m : moments) {
        Game g(31);
        ASSERT_TRUE(m.reach(g)) << m.what << ": not reached";
        const std::uint64_t atSave =
            replay::WalkHash(*g.window, &g.seam, replay::Pixels::Every, replay::Fields::All);
        const replay::GameState saved = replay::SaveGame(*g.window, &g.seam);
        const std::uint64_t first = play(g);
        replay::LoadGame(*g.window, &g.seam, saved);
        EXPECT_EQ(replay::WalkHash(*g.window, &g.seam, replay::Pixels::Every, replay::Fields::All),
                  atSave)
            << m.what;
        EXPECT_EQ(play(g), first) << m.what;
    }
}

} // namespace
} // namespace q2
