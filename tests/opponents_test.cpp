// The five computer opponents, driven with scripted random values.
#include "paddles/Paddles.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

// A stage ready to play, with the ball and paddles placed by the test. The opponent step
// runs on its own (MovePaddlesStageN also runs the white step, which draws nothing random).
struct Stage : HeadlessGame {
    // The stage number is written after Command6_Click has set up a game against the computer and
    // before START_Click begins play, so the start already runs under the wanted stage. The 0.9 is
    // queued first because starting takes one draw; if it were still waiting, the later draw
    // counts would be off by one.
    explicit Stage(int n) {
        Command6_Click(ss());
        ss().stage = static_cast<i16>(n);
        random.push(0.9f);
        START_Click(ss());
    }
    void ball(int x, int y) {
        ss().ballX = static_cast<i16>(x);
        ss().ballY = static_cast<i16>(y);
    }
    // Calls one opponent step directly, so no ball or timer step moves things between placing the
    // ball and checking the result. Any stage number outside 1 to 4 runs the stage 5 step.
    void tick() {
        switch (ss().stage) {
        case 1:
            MovePaddlesStage1(ss());
            break;
        case 2:
            MovePaddlesStage2(ss());
            break;
        case 3:
            MovePaddlesStage3(ss());
            break;
        case 4:
            MovePaddlesStage4(ss());
            break;
        default:
            MovePaddlesStage5(ss());
            break;
        }
    }
};

// The limit for the draw is 0.5 divided by cpuFactor, and the comparison is strict: 0.49 pushes
// and 0.5 does not. With factor 3 the limit is about 0.1667, so 0.16 pushes and 0.17 does not. Row
// 30 still counts as near and row 31 does not, even with a draw of 0.
TEST(Opponents, Stage1PushesOnlyWhenNearAndTheDrawIsBelowAHalf) {
    struct Case {
        int y;
        float factor, r;
        bool push;
    };
    for (const Case& c :
         {Case{30, 1, 0.49f, true}, Case{30, 1, 0.5f, false}, Case{31, 1, 0.0f, false},
          Case{30, 3, 0.16f, true}, Case{30, 3, 0.17f, false}}) {
        Stage s(1);
        s.ss().cpuFactor = c.factor;
        s.ball(100, c.y);
        s.random.push(c.r);
        s.tick();
        EXPECT_EQ(s.random.remaining(), 0u) << "the rule draws even when not near";
        // A push moves the paddle in the same tick, from its rest row 20 to 30, so both the row
        // and the flag are checked.
        EXPECT_EQ(s.ss().redY, c.push ? 30 : 20) << c.y << " " << c.r;
        EXPECT_EQ(s.ss().redPush, c.push ? True : False);
    }
}

// The rules of a stage are tried in order and the first match ends the search, so the number of
// draws shows how far it got. In stage 2 a big ball at row 30 pushes after two draws (0.9, 0.6),
// while 0.9, 0.7, 0.8 falls through to the third rule and charges.
TEST(Opponents, RuleOrderFirstMatchAndDrawsConsumed) {
    enum Ball { Big, Small };
    struct Case {
        const char* name;
        int stage;
        Ball ball;
        int y;
        bool fastInFlight;
        // The computer's score is given as text because the opponent step reads it from the
        // caption of Label23.
        const char* redPoints;
        int whiteW;
        float factor;
        std::vector<float> draws; // exactly what the tick must consume
        // The three flags expected after a single tick. A special shot shows as charge and smash
        // together, a plain charge as charge alone.
        i16 push, charge, smash;
        bool blind;
    };
    // Factors scale the limits here too: stage 4 pushes a near big ball below 1.4 divided by the
    // factor. Factor 1 gives 1.4, which no draw below 1 can reach, so 0.999 still pushes; factor 3
    // gives 7/15, about 0.467, so 0.46 pushes.
    const Case cases[] = {
        {"2: fast ball near, idle: ready special",
         2,
         Big,
         30,
         true,
         "0",
         70,
         1,
         {},
         False,
         True,
         True,
         false},
        {"2: small ball pushes when 1/factor draw low",
         2,
         Small,
         30,
         false,
         "0",
         70,
         3,
         {0.99f},
         True,
         False,
         False,
         false},
        {"2: small ball, draw high, rules 3-4 draw too",
         2,
         Small,
         30,
         false,
         "0",
         70,
         1,
         {0.4f, 0.0f, 0.0f},
         False,
         False,
         False,
         false},
        {"2: big ball push",
         2,
         Big,
         30,
         false,
         "0",
         70,
         1,
         {0.9f, 0.6f},
         True,
         False,
         False,
         false},
        {"2: big ball charge",
         2,
         Big,
         30,
         false,
         "0",
         70,
         1,
         {0.9f, 0.7f, 0.8f},
         False,
         True,
         False,
         false},
        {"2: not near: all three draws, nothing",
         2,
         Big,
         31,
         false,
         "0",
         70,
         1,
         {0.0f, 0.0f, 0.0f},
         False,
         False,
         False,
         false},
        {"3: special now",
         3,
         Big,
         30,
         false,
         "0",
         70,
         1,
         {0.0f, 0.9f, 0.9f, 0.85f},
         False,
         True,
         True,
         false},
        {"3: factor 3 makes the push rarer",
         3,
         Big,
         30,
         false,
         "0",
         70,
         3,
         {0.0f, 0.3f, 0.3f, 0.3f},
         False,
         False,
         False,
         false},
        {"4: blind and special at 3 points vs narrow white",
         4,
         Big,
         30,
         false,
         "3",
         30,
         1,
         {},
         False,
         True,
         True,
         true},
        {"4: charge at 5 points", 4, Big, 30, false, "5", 70, 1, {}, False, True, False, false},
        {"4: always pushes big near with factor 1",
         4,
         Big,
         30,
         false,
         "0",
         70,
         1,
         {0.0f, 0.999f},
         True,
         False,
         False,
         false},
        {"4: factor 3 push below 7/15",
         4,
         Big,
         30,
         false,
         "0",
         70,
         3,
         {0.0f, 0.46f},
         True,
         False,
         False,
         false},
        {"5: always pushes big near below 5 points",
         5,
         Big,
         30,
         true,
         "2",
         70,
         1,
         {},
         True,
         False,
         False,
         false},
        {"5: charge at 5 points", 5, Big, 30, false, "5", 70, 1, {0.0f}, False, True, False, false},
        {"5: small ball push 1/20",
         5,
         Small,
         30,
         false,
         "0",
         70,
         1,
         {0.04f},
         True,
         False,
         False,
         false},
    };
    for (const Case& c : cases) {
        // A fresh stage for each case keeps flags, tick counters and leftover draws of one case
        // out of the next.
        Stage s(c.stage);
        GameWindow& ss = s.ss();
        ss.cpuFactor = c.factor;
        // The size of the ball is told by which picture Picture4 holds, so sharing the picture of
        // smallB is enough to make it small. Big cases keep the picture the game started with.
        if (c.ball == Small)
            ss.Picture4.setPicture(ss.smallB.picture());
        // A fast ball in flight is expressed by SMASHwT running in place of Timer1, so the two are
        // switched together.
        ss.SMASHwT.setEnabled(c.fastInFlight);
        if (c.fastInFlight)
            ss.Timer1.setEnabled(false);
        ss.Label23.setCaption(c.redPoints);
        ss.whiteW = static_cast<i16>(c.whiteW);
        s.ball(100, c.y);
        for (float d : c.draws)
            s.random.push(d);
        s.tick();
        SCOPED_TRACE(c.name);
        // A leftover draw means that an earlier rule matched than the case expects, even if the
        // flags happen to agree.
        EXPECT_EQ(s.random.remaining(), 0u) << "draws consumed";
        // The push flag clears only after five ticks; charge/smash after ten.
        EXPECT_EQ(ss.redPush, c.push);
        EXPECT_EQ(ss.redCharge, c.charge);
        EXPECT_EQ(ss.redSmash, c.smash);
        EXPECT_EQ(ss.jamapic.visible(), c.blind);
    }
}

// The paddle moves a fixed 5 per tick and does not stop at the ball. From 149 with the ball at 150
// it goes to 154, is then right of the ball and steps back to 149, and so on.
TEST(Opponents, TrackBallOvershootsAndSwingsAroundTheBall) {
    Stage s(1);
    GameWindow& ss = s.ss();
    ss.ballY = 200; // far: the rule draws but never acts
    ss.ballX = 150;
    ss.redX = 149;
    std::vector<int> xs;
    for (int t = 0; t < 4; ++t) {
        s.random.push(0.9f);
        s.tick();
        xs.push_back(ss.redX);
    }
    EXPECT_EQ(xs, (std::vector<int>{154, 149, 154, 149}));
    // Equal positions are the one case without a step, so the swing ends only if the paddle lands
    // exactly on the ball's column.
    ss.redX = ss.ballX;
    s.random.push(0.9f);
    s.tick();
    EXPECT_EQ(ss.redX, 150) << "no move when level with the ball";
}

// With a width of 70, a paddle at 215 is already beyond the edge. The ball at 250 would call for a
// step right, which is refused; the ball at 100 allows the stage 2 step of 6 to the left, giving
// 209.
TEST(Opponents, APaddlePastTheRightEdgeOnlyMovesLeftTowardsABallOnItsLeft) {
    Stage s(2);
    GameWindow& ss = s.ss();
    ss.redX = 215; // right end at 285
    ss.ballY = 200;
    ss.ballX = 250;
    // A far ball makes stage 2 go through all three drawing rules without a match, so each tick
    // needs three values.
    s.random.push({0.9f, 0.9f, 0.9f});
    s.tick();
    EXPECT_EQ(ss.redX, 215);
    ss.ballX = 100;
    s.random.push({0.9f, 0.9f, 0.9f});
    s.tick();
    EXPECT_EQ(ss.redX, 209);
}

// TOMEItimer running in place of Timer1 marks the vanishing ball. At row 101 the step ends before
// any movement or draw; at row 100 the paddle goes 7 left, from 100 to 93, and the rules take four
// draws.
TEST(Opponents, Stage3HoldsStillWhileTheVanishingBallIsFarAway) {
    for (int y : {101, 100}) {
        Stage s(3);
        GameWindow& ss = s.ss();
        ss.Timer1.setEnabled(false);
        ss.TOMEItimer.setEnabled(true);
        ss.ballY = static_cast<i16>(y);
        ss.ballX = 10;
        if (y == 100)
            s.random.push({0.9f, 0.9f, 0.9f, 0.9f});
        s.tick();
        EXPECT_EQ(ss.redX, y == 101 ? 100 : 93) << y;
        EXPECT_EQ(s.random.remaining(), 0u);
    }
}

// The jump sets redX straight to ballX instead of stepping towards it, and needs a row strictly
// below 100: at row 100 the paddle stays at 100, at row 99 it lands on 240.
TEST(Opponents, Stage5JumpsOntoTheBallAboveRow100AndTurnsAFastShotBack) {
    Stage s(5);
    GameWindow& ss = s.ss();
    ss.ballX = 240;
    ss.ballY = 100;
    s.random.push({0.9f, 0.9f}); // rule 5 draws in each of the next two ticks
    s.tick();
    EXPECT_EQ(ss.redX, 100) << "still at row 100";
    ss.ballY = 99;
    s.tick();
    EXPECT_EQ(ss.redX, 240) << "jumps; its right end may leave the court";

    // A fast ball flying down past row 100: turned back with the bar picture.
    ss.Timer1.setEnabled(false);
    ss.SMASHwT.setEnabled(true);
    ss.ballY = 150;
    ss.ballDY = 24;
    s.tick();
    // The downward speed of 24 is replaced by 8 upwards, and the ball is handed from SMASHwT back
    // to Timer1, so just one of the two keeps moving it.
    EXPECT_EQ(ss.ballDY, -8);
    EXPECT_FALSE(ss.SMASHwT.enabled());
    EXPECT_TRUE(ss.Timer1.enabled());
    EXPECT_EQ(ss.baseR.picture(), ss.Bbar.picture());
}

// The bar picture is put in place first, so finding the RED picture afterwards proves that the
// push restored it. No draw is queued, because below 5 points a near big ball is pushed without
// one.
TEST(Opponents, Stage5PushAtFourPointsRestoresTheRestPicture) {
    Stage s(5);
    GameWindow& ss = s.ss();
    ss.baseR.setPicture(ss.Bbar.picture());
    ss.Label23.setCaption("4");
    ss.ballY = 30;
    s.tick();
    EXPECT_EQ(ss.redPush, True);
    EXPECT_EQ(ss.baseR.picture(), ss.RED.picture());
}

// A charge is already set, yet the picture and redSwingTicks stay as they were, so the stage 1
// step does not advance a swing. The draw of 0.9 is above the push limit and keeps a push out of
// the result.
TEST(Opponents, Stage1NeverChangesThePicture) {
    Stage s(1);
    GameWindow& ss = s.ss();
    ss.redCharge = True;
    s.random.push(0.9f);
    s.tick();
    EXPECT_EQ(ss.baseR.picture(), ss.RED.picture());
    EXPECT_EQ(ss.redSwingTicks, 0);
}

} // namespace
} // namespace q2::test
