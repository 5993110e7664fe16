// The paddle step of both sides and the player input that drives it.
#include "paddles/Paddles.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

// Drives the paddle step and the input handlers of a headless game directly, without waiting for
// timers or real keys. The step tests set a swing or move flag on the window, call the step
// function once per tick and read back position, picture and counter. The input tests go the other
// way: they send key or mouse events and look at the flags those leave behind for the step. A
// fresh game is built per test or table row, so flags and swing counters cannot leak from one to
// the next.
struct Match : HeadlessGame {
    Match() { startMatch(); }
};

// The two markers tell erasing from redrawing. With the paddle at column 100 and row 390, column
// 99 lies just outside it and must stay green, while column 120 lies inside and must show picture
// pixel (20, 2) again.
TEST(PaddleStep, AnIdlePaddleIsRedrawnWithoutErasing) {
    Match m;
    GameWindow& ss = m.ss();
    // Paint a marker where an erase would restore the court, just left of the paddle.
    plat::Surface dot(1, 1, 0xFF00FF00);
    plat::bitBlt(ss.Picture1.surface, 99, 392, 1, 1, dot, 0, 0, plat::Rop::SRCCOPY);
    plat::bitBlt(ss.Picture1.surface, 120, 392, 1, 1, dot, 0, 0, plat::Rop::SRCCOPY);
    StepWhitePaddle(ss);
    EXPECT_EQ(Px(ss.Picture1, 99, 392), 0x00FF00u) << "not erased";
    EXPECT_EQ(Px(ss.Picture1, 120, 392), ss.WHITE.picture()->at(20, 2) & 0xFFFFFF) << "redrawn";
}

// The limit is compared with the position before the move, hence the overshoot. Going right, 210
// still steps to 220 and then stops; going left, 0 still steps to -10. The flag is set once per
// case and must survive the step, or the third case would stop at 110.
TEST(PaddleStep, MovesTenPixelsAndOvershootsAnEdgeByOneStepAtMost) {
    struct Case {
        int from;
        bool right;
        std::vector<int> path;
    };
    for (const Case& c : {Case{200, true, {210, 220, 220}}, Case{10, false, {0, -10, -10}},
                          Case{100, true, {110, 120, 130}}}) {
        Match m;
        GameWindow& ss = m.ss();
        ss.whiteX = static_cast<i16>(c.from);
        (c.right ? ss.whiteRight : ss.whiteLeft) = True;
        for (int want : c.path) {
            StepWhitePaddle(ss);
            EXPECT_EQ(ss.whiteX, want) << c.from;
        }
    }
}

// Red rests at row 20 and shows the push at row 30, toward the middle of the court. The sixth tick
// puts it back and clears both the flag and the counter, so a new push can start from zero.
TEST(PaddleStep, PushShowsFiveTicksForwardThenRests) {
    Match m;
    GameWindow& ss = m.ss();
    ss.redPush = True;
    std::vector<int> tops;
    for (int t = 0; t < 7; ++t) {
        StepRedPaddleByKeys(ss);
        tops.push_back(ss.redY);
        // Comes after the third tick; if it restarted the count, row 30 would show for eight ticks
        // instead of five.
        if (t == 2)
            ss.redPush = True; // a second push request during the push changes nothing
    }
    EXPECT_EQ(tops, (std::vector<int>{30, 30, 30, 30, 30, 20, 20}));
    EXPECT_EQ(ss.redPush, False);
    EXPECT_EQ(ss.redSwingTicks, 0);
}

// A charge lasts ten ticks and the eleventh restores the resting picture. A smash changes the look
// from the second tick on but does not lengthen the swing, and the end of the swing clears both
// flags.
TEST(PaddleStep, ChargeAndSmashPictureSequences) {
    using Pic = plat::PictureBox GameWindow::*;
    struct Case {
        const char* name;
        bool smashBefore;       // charge and smash both set before the first tick
        int smashAtTick;        // or smash released at this tick (0: never)
        std::vector<Pic> looks; // what baseW shows after each tick
    };
    // Pointers to members let the table name pictures before a window exists; they are resolved
    // against the window of the running case.
    Pic T = &GameWindow::WHITEt, R = &GameWindow::WHITEr, W = &GameWindow::WHITE;
    const Case cases[] = {
        {"charge only", false, 0, {T, T, T, T, T, T, T, T, T, T, W}},
        {"charge and smash together", true, 0, {T, R, R, R, R, R, R, R, R, R, W}},
        {"smash at counter 10 never shows", false, 10, {T, T, T, T, T, T, T, T, T, T, W}},
    };
    for (const Case& c : cases) {
        Match m;
        GameWindow& ss = m.ss();
        ss.whiteCharge = True;
        if (c.smashBefore)
            ss.whiteSmash = True;
        for (std::size_t t = 0; t < c.looks.size(); ++t) {
            // The index counts from zero, so 10 sets the smash just before the eleventh step,
            // which already ends the swing.
            if (c.smashAtTick && static_cast<int>(t) == c.smashAtTick)
                ss.whiteSmash = True;
            StepWhitePaddle(ss);
            EXPECT_EQ(ss.baseW.picture(), (ss.*c.looks[t]).picture())
                << c.name << " tick " << t + 1;
        }
        EXPECT_EQ(ss.whiteCharge, False) << c.name;
        EXPECT_EQ(ss.whiteSmash, False) << c.name;
        EXPECT_EQ(ss.whiteSwingTicks, 0) << c.name;
    }
}

// Order matters in the two-key rows. Keypad 8 first starts a push that blocks the charge of keypad
// 2, whereas keypad 2 first turns keypad 8 into a smash and leaves the push flag alone.
TEST(Input, KeyDispatchByMode) {
    struct Case {
        const char* name;
        int stage;
        std::vector<i16> keys;
        i16 GameWindow::*flag;
        i16 want;
    };
    const Case cases[] = {
        {"red keys ignored against the computer", 1, {kKeyS}, &GameWindow::redLeft, False},
        {"red charge ignored against the computer", 1, {kKeyE}, &GameWindow::redCharge, False},
        {"red moves in a match", 0, {kKeyF}, &GameWindow::redRight, True},
        {"no charge while pushing", 0, {kKeypad8, kKeypad2}, &GameWindow::whiteCharge, False},
        {"smash when charged", 0, {kKeypad2, kKeypad8}, &GameWindow::whiteSmash, True},
        {"smash does not push", 0, {kKeypad2, kKeypad8}, &GameWindow::whitePush, False},
        {"push clears the move", 0, {kKeypad4, kKeypad8}, &GameWindow::whiteLeft, False},
        {"charge clears the move", 2, {kKeypad6, kKeypad2}, &GameWindow::whiteRight, False},
        {"red charge then smash", 0, {kKeyE, kKeyC}, &GameWindow::redSmash, True},
        {"other keys ignored", 0, {32, 65, 13}, &GameWindow::whitePush, False},
    };
    for (const Case& c : cases) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        ss.stage = static_cast<i16>(c.stage);
        for (i16 k : c.keys)
            Form_KeyDown(ss, k, 0);
        EXPECT_EQ(ss.*c.flag, c.want) << c.name;
    }
}

// The later direction key wins, and letting go of the earlier one must not stop the paddle that
// now moves the other way.
TEST(Input, HoldingLeftThenRightThenReleasingLeft) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Form_KeyDown(ss, kKeypad4, 0);
    Form_KeyDown(ss, kKeypad6, 0);
    EXPECT_EQ(ss.whiteLeft, False);
    EXPECT_EQ(ss.whiteRight, True);
    Form_KeyUp(ss, kKeypad4, 0);
    EXPECT_EQ(ss.whiteRight, True);
    Form_KeyUp(ss, kKeypad8, 0);
    Form_KeyDown(ss, kKeypad8, 0);
    Form_KeyUp(ss, kKeypad8, 0);
    EXPECT_EQ(ss.whitePush, True) << "a release never clears a swing";
    // Red's keys act in stage 0; if the key down were ignored, the last check would pass without
    // testing the release.
    ss.stage = 0;
    Form_KeyDown(ss, kKeyS, 0);
    Form_KeyUp(ss, kKeyS, 0);
    EXPECT_EQ(ss.redLeft, False);
}

// Button 1 must come first: its charge is what makes button 2 a smash instead of a push.
TEST(Input, MouseButtonsActAsKeypadKeysInEveryMode) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Picture1_MouseDown(ss, 1, 0, 5, 5);
    EXPECT_EQ(ss.whiteCharge, True);
    jamapic_MouseDown(ss, 2, 0, 5, 5);
    EXPECT_EQ(ss.whiteSmash, True);
    Picture1_MouseDown(ss, 4, 0, 5, 5);
    EXPECT_EQ(ss.whitePush, False);
}

// Halves round to the even neighbour, so 42.5 gives 42 but 43.5 gives 44. Negative columns pass
// through unchanged.
TEST(Input, MouseMovePlacesThePaddleClampedOnTheRightOnly) {
    struct Case {
        double x;
        int want;
    };
    for (const Case& c :
         {Case{275.0, 210}, Case{210.0, 210}, Case{-20.0, -20}, Case{42.5, 42}, Case{43.5, 44}}) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        Picture1_MouseMove(ss, 0, 0, c.x, 100);
        EXPECT_EQ(ss.whiteX, c.want) << c.x;
        EXPECT_EQ(ss.ss.mousePointer(), 9);
    }
}

TEST(Input, MouseMoveRedrawsWithTheChargedLookAndErasesTheOldPlace) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    // Paints the paddle at its old place first, so that the move has something to erase.
    Picture1_Paint(ss);
    ss.whiteCharge = True;
    Picture1_MouseMove(ss, 0, 0, 20, 0);
    EXPECT_EQ(Px(ss.Picture1, 25, 392), ss.WHITEt.picture()->at(5, 2) & 0xFFFFFF);
    EXPECT_EQ(Px(ss.Picture1, 150, 392), Px(ss.Picture3, 150, 392)) << "old place erased";
    Form_MouseMove(ss, 0, 0, 300, 10);
    EXPECT_EQ(ss.ss.mousePointer(), 0);
}

TEST(Input, OverTheBlindThePaddleFollowsThePointerInCourtPixels) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    // The blind starts 8 pixels into the court and reports twips from its own edge.
    jamapic_MouseMove(ss, 0, 0, 50 * 15, 0);
    // 50 * 15 twips are 50 pixels, and the blind's offset of 8 makes 58.
    EXPECT_EQ(ss.whiteX, 58);
}

} // namespace
} // namespace q2::test
