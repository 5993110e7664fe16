// The rally tick and the point award, driven one tick at a time in a two-player match.
#include "options/Options.h"
#include "rally/Rally.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

// A two-player match with the rally running and the ball placed by the test.
struct Rally : HeadlessGame {
    Rally() {
        startMatch();
        wave.played.clear();
    }
    void place(int x, int y, int dx, int dy) {
        ss().ballX = static_cast<i16>(x);
        ss().ballY = static_cast<i16>(y);
        ss().ballDX = static_cast<i16>(dx);
        ss().ballDY = static_cast<i16>(dy);
    }
};

TEST(RallyTick, ZonesStartAt331MovingDownAndBelow50AtTheTop) {
    struct Case {
        int y, dy;
        bool white; // which paddle is pushed and placed to meet the ball
        bool shot;
    };
    for (const Case& c :
         {Case{331, 8, true, true}, Case{330, 8, true, false}, Case{331, -8, true, false},
          Case{49, -8, false, true}, Case{49, 8, false, true}, Case{50, -8, false, false}}) {
        Rally r;
        GameWindow& ss = r.ss();
        r.place(120, c.y, 8, c.dy);
        ss.whiteY = 340;   // white contact from y 309,
        ss.redFrontY = 60; // red contact up to y 60: only the zone decides
        if (c.white)
            ss.whitePush = True;
        else
            ss.redPush = True;
        ss.redX = ss.whiteX = 100;
        Timer1_Timer(ss);
        EXPECT_EQ(ss.SMASHwT.enabled(), c.shot) << c.y << " " << c.dy;
        EXPECT_EQ(ss.Timer1.enabled(), !c.shot);
    }
}

TEST(RallyTick, EachShotByEachSide) {
    enum Flags { None, Push, Charge, ChargeSmash };
    struct Case {
        const char* name;
        bool white;
        Flags flags;
        const char* counterBefore;
        const char* counterAfter;
        const char* sound;
        int ballDY;
        plat::Timer GameWindow::*running;
        int whiteW, redW;
    };
    const Case cases[] = {
        {"white plain", true, None, "2", "2", "pon.wav", -8, &GameWindow::Timer1, 70, 70},
        {"white fast", true, Push, "0", "1", "bon.wav", -24, &GameWindow::SMASHwT, 70, 70},
        {"white fast at 5", true, Push, "5", "5", "bon.wav", -24, &GameWindow::SMASHwT, 70, 70},
        {"white vanishing at 4", true, Charge, "4", "4", "FON'.wav", -8, &GameWindow::TOMEItimer,
         70, 70},
        {"white vanishing at 5", true, Charge, "5", "0", "FON'.wav", -8, &GameWindow::TOMEItimer,
         75, 30},
        {"white small ball", true, ChargeSmash, "3", "0", "PECO.wav", -8, &GameWindow::Timer1, 70,
         70},
        {"white warp", true, ChargeSmash, "2", "0", "FIN.wav", -8, &GameWindow::Random, 70, 70},
        {"red plain", false, None, "0", "0", "pon.wav", 8, &GameWindow::Timer1, 70, 70},
        {"red fast", false, Push, "2", "3", "bon.wav", 24, &GameWindow::SMASHwT, 70, 70},
        {"red vanishing at 5", false, Charge, "5", "0", "FON'.wav", 8, &GameWindow::TOMEItimer, 30,
         70},
        {"red small ball", false, ChargeSmash, "5", "0", "PECO.wav", 8, &GameWindow::Timer1, 70,
         70},
        {"red warp", false, ChargeSmash, "1", "0", "FIN.wav", 8, &GameWindow::Random, 70, 70},
    };
    for (const Case& c : cases) {
        Rally r;
        GameWindow& ss = r.ss();
        if (c.white)
            r.place(120, 360, 8, 8); // overlaps the white paddle at 100..170, 390
        else
            r.place(120, 28, 8, -8);
        i16& push = c.white ? ss.whitePush : ss.redPush;
        i16& charge = c.white ? ss.whiteCharge : ss.redCharge;
        i16& smash = c.white ? ss.whiteSmash : ss.redSmash;
        push = c.flags == Push ? True : False;
        charge = (c.flags == Charge || c.flags == ChargeSmash) ? True : False;
        smash = c.flags == ChargeSmash ? True : False;
        plat::Label& counter = c.white ? ss.Label24 : ss.Label23;
        counter.setCaption(c.counterBefore);
        if (std::string(c.name).find("warp") != std::string::npos)
            r.random.push({0.5f, 0.25f}); // the first jump: column 140, row 105
        Timer1_Timer(ss);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counter.caption(), c.counterAfter);
        ASSERT_FALSE(r.wave.played.empty());
        EXPECT_EQ(r.wave.played.front(), c.sound);
        EXPECT_EQ(ss.ballDY, c.ballDY);
        EXPECT_TRUE((ss.*c.running).enabled());
        int enabled = ss.Timer1.enabled() + ss.SMASHwT.enabled() + ss.TOMEItimer.enabled() +
                      ss.Random.enabled();
        EXPECT_EQ(enabled, 1) << "one ball timer at a time";
        EXPECT_EQ(ss.whiteW, c.whiteW);
        EXPECT_EQ(ss.redW, c.redW);
    }
}

TEST(RallyTick, SpecialShotsShapeTheBall) {
    Rally small;
    GameWindow& ss = small.ss();
    small.place(120, 360, 8, 8);
    ss.whiteCharge = ss.whiteSmash = True;
    ss.Label24.setCaption("4");
    Timer1_Timer(ss);
    EXPECT_EQ(ss.Picture4.picture(), ss.smallB.picture());
    EXPECT_EQ(ss.ballW, 9);
    EXPECT_EQ(ss.ballH, 9);
    EXPECT_TRUE(ss.Timer2.enabled());
    EXPECT_EQ(ss.ballY, 360) << "not moved in the tick of the shot";

    Rally warp;
    GameWindow& sw = warp.ss();
    warp.place(120, 360, 8, 8);
    sw.whiteCharge = sw.whiteSmash = True;
    sw.Label24.setCaption("1");
    warp.random.push({0.999f, 0.5f});
    Timer1_Timer(sw);
    EXPECT_EQ(sw.ballX, 279) << "integer part of random times the width";
    EXPECT_EQ(sw.ballY, 210);
}

TEST(RallyTick, SwingsMissWithNoPointsOrASmallBall) {
    struct Case {
        const char* name;
        bool smallBall;
        i16 push, charge, smash;
        const char* counter;
        bool returned;
    };
    for (const Case& c : {Case{"special with 0 points", false, False, True, True, "0", false},
                          Case{"small ball pushed", true, True, False, False, "3", false},
                          Case{"small ball charged", true, False, True, False, "3", false},
                          Case{"small ball special", true, False, True, True, "3", false},
                          Case{"small ball no swing", true, False, False, False, "3", true}}) {
        Rally r;
        GameWindow& ss = r.ss();
        if (c.smallBall) {
            ss.Picture4.setPicture(ss.smallB.picture());
            ss.ballW = ss.ballH = 9;
            r.place(120, 382, 0, 8);
        } else {
            r.place(120, 360, 0, 8);
        }
        ss.whitePush = c.push;
        ss.whiteCharge = c.charge;
        ss.whiteSmash = c.smash;
        ss.Label24.setCaption(c.counter);
        i16 y = ss.ballY;
        Timer1_Timer(ss);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ss.ballDY, c.returned ? -8 : 8);
        EXPECT_EQ(ss.ballY, y + ss.ballDY) << "the ball moves on in the same tick";
        EXPECT_EQ(ss.Label24.caption(), c.counter);
        EXPECT_TRUE(ss.Timer1.enabled());
        EXPECT_FALSE(ss.SMASHwT.enabled() || ss.TOMEItimer.enabled() || ss.Random.enabled());
    }
}

TEST(RallyTick, SideWallsSetTheDirectionAndSound) {
    struct Case {
        int x, dx, wantDX;
        bool sound;
    };
    for (const Case& c : {Case{0, 8, 8, true}, Case{0, -8, 8, true}, Case{-3, -8, 8, true},
                          Case{249, 8, -8, true}, Case{248, 8, 8, false}, Case{1, -8, -8, false}}) {
        Rally r;
        r.place(c.x, 200, c.dx, 8);
        Timer1_Timer(r.ss());
        EXPECT_EQ(r.ss().ballDX, c.wantDX) << c.x;
        EXPECT_EQ(r.ss().ballX, c.x + c.wantDX);
        EXPECT_EQ(r.wave.played == std::vector<std::string>{"can.wav"}, c.sound) << c.x;
    }
}

TEST(RallyTick, ThePointGoesBySideOfTheEdgeAndTheTickGoesOn) {
    struct Case {
        int y, dy;
        bool whiteScores;
    };
    for (const Case& c : {Case{389, 8, false}, Case{0, -8, true}, Case{-5, 8, true}}) {
        Rally r;
        GameWindow& ss = r.ss();
        r.place(20, c.y, 8, c.dy);
        ss.whiteRight = True;
        Timer1_Timer(ss);
        EXPECT_EQ(ss.pointsW, c.whiteScores ? 1 : 0);
        EXPECT_EQ(ss.pointsR, c.whiteScores ? 0 : 1);
        EXPECT_TRUE((c.whiteScores ? ss.PointW(1) : ss.PointR(1)).visible());
        EXPECT_FALSE(ss.Timer1.enabled());
        EXPECT_TRUE(ss.LabelTimer.enabled());
        EXPECT_TRUE(ss.label.visible());
        EXPECT_EQ(ss.label.caption(), "Get!");
        EXPECT_FALSE(ss.Command1.enabled());
        EXPECT_FALSE(ss.Mstop.enabled());
        EXPECT_EQ(ss.ballY, c.y + c.dy) << "still moved";
        EXPECT_EQ(ss.whiteX, 110) << "the paddle step still runs";
    }
}

TEST(AwardPoint, LightsTheNextLampHidesTheBlindAndNeverPassesThePointsToWin) {
    Rally r;
    GameWindow& ss = r.ss();
    ss.jamapic.setVisible(true);
    ss.ballY = 300;
    AwardPoint(ss);
    AwardPoint(ss);
    AwardPoint(ss);
    EXPECT_EQ(ss.pointsR, 3);
    EXPECT_TRUE(ss.PointR(3).visible());
    EXPECT_FALSE(ss.jamapic.visible());
    // At the points to win already: steps 1 to 5 only.
    ss.jamapic.setVisible(true);
    ss.LabelTimer.setEnabled(false);
    ss.ballY = 0;
    AwardPoint(ss);
    EXPECT_EQ(ss.pointsW, 0);
    EXPECT_EQ(ss.pointsR, 3);
    EXPECT_TRUE(ss.LabelTimer.enabled());
    EXPECT_TRUE(ss.jamapic.visible());
}

TEST(RallyTick, DrawsTheBallThroughItsWindowOnBothSurfaces) {
    Rally r;
    GameWindow& ss = r.ss();
    r.place(100, 200, 8, 8);
    Timer1_Timer(ss);
    // The new position is drawn on the back buffer and shown on the screen...
    EXPECT_TRUE(SameRect(ss.Picture1.surface, ss.Picture2.surface, 100, 200, 47, 47));
    EXPECT_NE(Px(ss.Picture2, 123, 223), Px(ss.Picture3, 123, 223));
    // ...and the old one is gone from both.
    EXPECT_EQ(Px(ss.Picture2, 101, 201), Px(ss.Picture3, 101, 201));
}

} // namespace
} // namespace q2::test
