// Fast-ball flight, vanishing and warping ball, the small ball and the blinking box.
#include "rally/Rally.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

// Sets up the ball and the shot flags by hand, runs one of the ball timers and checks where the
// ball went and which timer took over. The timers hand the ball to each other, so a test that
// wants one kind of flight first turns off Timer1, the normal rally, and then enables its own.
// Random values are pushed in the order in which the code draws them, and a draw too many throws.
// Some tests call the timer handler directly for a single tick, others advance the clock.
struct Flight : HeadlessGame {
    Flight() {
        startMatch();
        ss().Timer1.setEnabled(false);
        ss().SMASHwT.setEnabled(true);
        wave.played.clear();
    }
    void place(int x, int y, int dy) {
        ss().ballX = static_cast<i16>(x);
        ss().ballY = static_cast<i16>(y);
        ss().ballDY = static_cast<i16>(dy);
    }
    void coin(bool red) { ss().rb.setBackColour(red ? 0x0000FF : 0xFF0000); }
};

// A return ends the fast flight and slows the ball from 24 rows a tick to 8. Most rows list the
// restart position plus one flight step, such as 360 - 8 for a white block. The vanishing returns
// skip that step and hand over to TOMEItimer instead of Timer1. For the special return the colour
// of the box decides the direction, whichever side played it.
TEST(FastBall, ReturnsAndTheirRestartRows) {
    enum Flags { None, Push, Charge, ChargeSmash };
    struct Case {
        const char* name;
        bool white;
        Flags flags;
        bool coinRed;
        const char* sound;
        int x, y, dy; // after the tick (flight step included)
        plat::Timer GameWindow::*running;
    };
    const Case cases[] = {
        {"white block", true, None, true, "pon.wav", 120, 360 - 8, -8, &GameWindow::Timer1},
        {"white fast return", true, Push, true, "FIN.wav", 70, 120 - 8, -8, &GameWindow::Timer1},
        {"white special, coin red: up", true, ChargeSmash, true, "FIN.wav", 70, 150 - 8, -8,
         &GameWindow::Timer1},
        {"white special, coin blue: down", true, ChargeSmash, false, "FIN.wav", 70, 150 + 8, 8,
         &GameWindow::Timer1},
        {"red block", false, None, false, "pon.wav", 120, 20 + 8, 8, &GameWindow::Timer1},
        {"red fast return", false, Push, false, "FIN.wav", 70, 300 - 31 + 8, 8,
         &GameWindow::Timer1},
        {"red special, coin red: up", false, ChargeSmash, true, "FIN.wav", 70, 270 - 31 - 8, -8,
         &GameWindow::Timer1},
        {"white vanishing return", true, Charge, true, "FON.wav", 120, 360, -8,
         &GameWindow::TOMEItimer},
        {"red vanishing return", false, Charge, true, "FON.wav", 120, 20, 8,
         &GameWindow::TOMEItimer},
    };
    for (const Case& c : cases) {
        Flight f;
        GameWindow& ss = f.ss();
        if (c.white)
            f.place(120, 360, 24);
        else
            f.place(120, 20, -24);
        f.coin(c.coinRed);
        i16& push = c.white ? ss.whitePush : ss.redPush;
        i16& charge = c.white ? ss.whiteCharge : ss.redCharge;
        i16& smash = c.white ? ss.whiteSmash : ss.redSmash;
        push = c.flags == Push ? True : False;
        charge = (c.flags == Charge || c.flags == ChargeSmash) ? True : False;
        smash = c.flags == ChargeSmash ? True : False;
        // Blocks and vanishing returns get no value, so a draw there would throw and fail the
        // case.
        if (c.flags == Push || c.flags == ChargeSmash)
            f.random.push(0.25f); // column 70
        SMASHwT_Timer(ss);
        SCOPED_TRACE(c.name);
        // Stops here if no sound was played, because front() on an empty list is undefined.
        ASSERT_FALSE(f.wave.played.empty());
        EXPECT_EQ(f.wave.played.front(), c.sound);
        EXPECT_EQ(ss.ballX, c.x);
        EXPECT_EQ(ss.ballY, c.y);
        EXPECT_EQ(ss.ballDY, c.dy);
        EXPECT_TRUE((ss.*c.running).enabled());
        EXPECT_FALSE(ss.SMASHwT.enabled());
        EXPECT_EQ(ss.motionMode, 2);
    }
}

TEST(FastBall, VanishingReturnWithFivePointsAndTheWhiteCoinOnTheSideStep) {
    Flight f;
    GameWindow& ss = f.ss();
    f.place(120, 360, 24);
    ss.ballDX = 8;
    f.coin(true);
    ss.whiteCharge = True;
    // The five points in Label24 are spent by this return: the caption drops to 0 and the paddle
    // widths become 75 for white and 30 for red.
    ss.Label24.setCaption("5");
    SMASHwT_Timer(ss);
    EXPECT_EQ(ss.ballDX, -8);
    EXPECT_EQ(ss.Label24.caption(), "0");
    EXPECT_EQ(ss.whiteW, 75);
    EXPECT_EQ(ss.redW, 30);
    EXPECT_EQ(ss.ballY, 360) << "the flight step is skipped";
}

// With the paddle at row 330 and a ball 31 high, contact begins at 299, so both rows would touch.
// The ball is returned at 311 but flies on at 310, which pins the edge of the zone.
TEST(FastBall, ZonesAreWider) {
    for (int y : {311, 310}) {
        Flight f;
        GameWindow& ss = f.ss();
        f.place(120, y, 24);
        ss.whiteY = 330; // contact from 299: only the zone decides
        SMASHwT_Timer(ss);
        EXPECT_EQ(ss.SMASHwT.enabled(), y == 310) << y;
    }
}

// The award stops both ball timers, yet the same tick still moves the ball from 0 to -24. With the
// timers off, later time cannot score it again.
TEST(FastBall, AtTheEdgeAwardsOnceStopsAndStillMoves) {
    Flight f;
    GameWindow& ss = f.ss();
    f.place(20, 0, -24);
    SMASHwT_Timer(ss);
    EXPECT_EQ(ss.pointsW, 1);
    EXPECT_FALSE(ss.SMASHwT.enabled());
    EXPECT_FALSE(ss.Timer1.enabled());
    EXPECT_EQ(ss.ballY, -24);
    f.advance(100);
    EXPECT_EQ(ss.pointsW, 1) << "no second award";
}

// Closeness to an edge is not enough to reappear; the ball must also be heading for it. This one
// starts at row 30 going down, so the top edge does not count.
TEST(VanishingBall, BouncesSilentlyAndReappearsOnlyInItsDirection) {
    HeadlessGame g;
    g.startMatch();
    GameWindow& ss = g.ss();
    ss.Timer1.setEnabled(false);
    ss.TOMEItimer.setEnabled(true);
    g.wave.played.clear();
    // A red vanishing shot close to the top does not come back at once.
    ss.ballX = 0;
    ss.ballY = 30;
    ss.ballDX = -8;
    ss.ballDY = 8;
    TOMEItimer_Timer(ss);
    EXPECT_EQ(ss.ballDX, 8);
    EXPECT_TRUE(ss.TOMEItimer.enabled());
    EXPECT_TRUE(g.wave.played.empty());
    // Down to the bottom: reappears once its lower edge passes 370.
    int ticks = 0;
    // The limit of 100 ends the loop if the ball never reappears. Rows run 30, 38 and so on to
    // 334, which is not past 339, and then 342, which is.
    while (ss.TOMEItimer.enabled() && ticks < 100) {
        TOMEItimer_Timer(ss);
        ++ticks;
    }
    EXPECT_EQ(ss.ballY, 342) << "first row past 370 - 31";
    EXPECT_TRUE(ss.Timer1.enabled());
    EXPECT_EQ(ss.motionMode, 3);
    EXPECT_EQ(ss.pointsR + ss.pointsW, 0);
}

TEST(VanishingBall, StagesOneAndTwoLetTheRedPaddleRestWhileItIsUnseen) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Command6_Click(ss);
    ss.stage = 2;
    // Meant for START_Click, leaving none for the vanishing tick.
    g.random.push(0.9f);
    START_Click(ss);
    ss.Timer1.setEnabled(false);
    ss.TOMEItimer.setEnabled(true);
    // Far to the left of the red paddle at 100, so an opponent that followed the ball would have
    // to move.
    ss.ballX = 20;
    ss.ballY = 200;
    ss.ballDY = 8;
    TOMEItimer_Timer(ss); // would throw if the opponent drew a random value
    EXPECT_EQ(ss.redX, 100);
}

TEST(WarpingBall, TwentyJumpsThenFinOnTheClosingTick) {
    HeadlessGame g;
    g.startMatch();
    GameWindow& ss = g.ss();
    ss.Timer1.setEnabled(false);
    ss.Random.setEnabled(true);
    g.wave.played.clear();
    // Two values per jump, 40 in all, and each pair of 0.5 lands on (140, 210). The closing tick
    // at 210 ms must draw none, or it would throw.
    for (int i = 0; i < 20; ++i)
        g.random.push({0.5f, 0.5f});
    g.advance(200);
    EXPECT_EQ(ss.randomTicks, 20);
    EXPECT_EQ(ss.ballX, 140);
    EXPECT_EQ(ss.ballY, 210);
    EXPECT_TRUE(g.wave.played.empty());
    g.advance(10);
    EXPECT_EQ(g.wave.played, (std::vector<std::string>{"FIN.wav"}));
    EXPECT_FALSE(ss.Random.enabled());
    EXPECT_TRUE(ss.Timer1.enabled());
    EXPECT_EQ(ss.randomTicks, 0);
    EXPECT_EQ(ss.ballX, 140) << "stays where it is on the closing tick";
}

// The vertical direction is fixed when the small phase begins, and a start of 0 counts as up. With
// a start of 8 the first tick gives 6, the test turns it to -6, and the next tick gives 6 again.
TEST(SmallBall, KeepsItsVerticalSignAndComesBackBigWithBothStepsNonZero) {
    for (int dy : {-8, 8, 0}) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        ss.Picture4.setPicture(ss.smallB.picture());
        ss.ballW = ss.ballH = 9;
        ss.ballDY = static_cast<i16>(dy);
        ss.Timer2.setEnabled(true);
        int sign = dy > 0 ? 1 : -1;
        for (int t = 0; t < 15; ++t) {
            g.random.push({0.9f, 0.5f, 0.7f});
            g.advance(1000);
            EXPECT_EQ(ss.ballDX, 4);
            EXPECT_EQ(ss.ballDY, sign * 6) << dy;
            ss.ballDY = static_cast<i16>(-ss.ballDY); // a bounce in between changes nothing
        }
        // Sixteenth tick: zero steps are drawn again until non-zero.
        g.random.push({0.2f, 0.01f, 0.02f, 0.3f, 0.04f, 0.5f});
        g.advance(1000);
        EXPECT_FALSE(ss.Timer2.enabled());
        EXPECT_EQ(ss.Picture4.picture(), ss.bigB.picture());
        EXPECT_EQ(ss.ballW, 31);
        EXPECT_EQ(ss.ballDY, sign * 2);
        EXPECT_EQ(ss.ballDX, -4);
        EXPECT_EQ(ss.smallBallTicks, 0);
    }
}

TEST(SmallBall, APauseDoesNotShortenIt) {
    HeadlessGame g;
    g.startMatch();
    GameWindow& ss = g.ss();
    ss.Picture4.setPicture(ss.smallB.picture());
    ss.Timer2.setEnabled(true);
    ss.ballX = 100;
    ss.ballY = 200;
    ss.ballDX = ss.ballDY = 0; // stands still, so the rally tick draws nothing random
    // Five ticks of three values use up the list, so a small-ball tick during the pause would
    // throw. The zeros keep the ball standing still; only the closing tick insists on non-zero
    // steps.
    for (int i = 0; i < 5; ++i)
        g.random.push({0.9f, 0.0f, 0.0f});
    g.advance(5000);
    // The same button pauses and resumes, and the ten seconds between must not count toward the
    // sixteen ticks.
    Command1_Click(ss);
    g.advance(10000);
    Command1_Click(ss);
    EXPECT_EQ(ss.smallBallTicks, 5);
    EXPECT_TRUE(ss.Timer2.enabled());
}

// The box already starts red and the first tick sets red again, so the first change to blue comes
// after two seconds. Colours hold blue in the high byte, so 0x0000FF is red.
TEST(BlinkBox, RedFirstThenBlueEverySecond) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    EXPECT_EQ(ss.rb.backColour(), 0x0000FF);
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 4; ++i) {
        g.advance(1000);
        seen.push_back(ss.rb.backColour());
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000}));
}

} // namespace
} // namespace q2::test
