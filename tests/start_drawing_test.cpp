// The window after loading, and the sprite drawing every court picture is made of.
#include "tests/Fixture.h"

namespace q2::test {
namespace {

TEST(FormLoad, SetsTheStartValuesAndServesFromTheCentre) {
    for (float serve : {0.9f, 0.5f}) {
        HeadlessGame g(serve);
        GameWindow& ss = g.ss();
        // Both directions share one step, so the serve runs along a diagonal: 8 and 8 for 0.9, -8
        // and -8 for 0.5.
        i16 step = serve > 0.5f ? 8 : -8; // 0.5 itself is not above a half
        // The 31-pixel ball centred on a 280 by 420 court would start at 124.5 and 194.5; the
        // start values are these rounded up.
        EXPECT_EQ(ss.ballX, 125);
        EXPECT_EQ(ss.ballY, 195);
        EXPECT_EQ(ss.ballDX, step);
        EXPECT_EQ(ss.ballDY, step);
        EXPECT_EQ(ss.redW, 70);
        EXPECT_EQ(ss.whiteW, 70);
        EXPECT_EQ(ss.redX, 100);
        EXPECT_EQ(ss.whiteX, 100);
        EXPECT_EQ(ss.redY, 20);
        EXPECT_EQ(ss.redFrontY, 30);
        EXPECT_EQ(ss.whiteY, 390);
        EXPECT_EQ(ss.ballAreaW, 47);
        EXPECT_EQ(ss.ballAreaH, 47);
        EXPECT_EQ(ss.courtWidth, 280);
        EXPECT_EQ(ss.courtHeight, 420);
        EXPECT_EQ(ss.stage, 1);
        EXPECT_EQ(ss.winPoints, 3);
        EXPECT_EQ(ss.cpuFactor, 1.0f);
        EXPECT_EQ(ss.Timer1.interval(), 10);
        EXPECT_FALSE(ss.Timer1.enabled());
        EXPECT_TRUE(ss.Timer3.enabled());
        EXPECT_EQ(ss.helpFile, "zqhelp.hlp");
        EXPECT_EQ(g.process.folderChanges, 1);
    }
}

TEST(FormLoad, WinPointsAgreeWithTheMenuAndOnlyThePaddlePicturesShow) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    EXPECT_TRUE(ss.WP(3).checked());
    EXPECT_TRUE(ss.Owinpoint(3).value());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(ss.daiR(k).visible(), k <= 3);
        EXPECT_EQ(ss.daiW(k).visible(), k <= 3);
    }
    EXPECT_TRUE(ss.baseW.visible());
    EXPECT_TRUE(ss.baseR.visible());
    // These boxes are hidden but still in use: the drawing tests below take court, ball and paddle
    // pixels from several of them.
    for (plat::PictureBox* p :
         {&ss.Bbar, &ss.bigB, &ss.smallB, &ss.REDr, &ss.WHITEr, &ss.REDt, &ss.WHITEt, &ss.RED,
          &ss.WHITE, &ss.Picture2, &ss.Picture3, &ss.Picture4})
        EXPECT_FALSE(p->visible()) << p->name();
    EXPECT_TRUE(ss.Picture5.visible());
    // The title picture is up after loading, so the game's menus and buttons must not respond yet.
    EXPECT_FALSE(ss.Mgame.enabled());
    EXPECT_FALSE(ss.Mwinpoint.enabled());
    for (plat::Control* c :
         std::initializer_list<plat::Control*>{&ss.START, &ss.CYarinaosi, &ss.Command1, &ss.Cend})
        EXPECT_FALSE(c->enabled()) << c->name();
}

TEST(FormLoad, BackBufferHoldsTheCourtWithTheBigBallAtTheServe) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    const plat::Image& ball = *ss.bigB.picture();
    int changed = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 280; ++x) {
            bool inBall = x >= 125 && x < 156 && y >= 195 && y < 226;
            // The ball picture holds its colours in rows 0 to 30 and its mask from row 31 down,
            // where black means opaque. Court pixel (125, 195) takes its mask from (0, 31) and its
            // colour from (0, 0). The 0xFFFFFF keeps the top byte out of the comparison.
            bool opaque = inBall && (ball.at(x - 125, y - 195 + 31) & 0xFFFFFF) == 0;
            std::uint32_t want = opaque ? ball.at(x - 125, y - 195) & 0xFFFFFF
                                        : ss.Picture3.surface.at(x, y) & 0xFFFFFF;
            ASSERT_EQ(Px(ss.Picture2, x, y), want) << x << "," << y;
            changed += opaque;
        }
    // Counts opaque mask pixels out of the square's 961. Without it, a mask with no black would
    // make the loop expect bare court and pass.
    EXPECT_GT(changed, 600) << "the ball is drawn, not just the court";
}

TEST(DrawMaskedSprite, ChangesOnlyTheBallShapeAndIsIdempotent) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    // Loading has already drawn a ball at this very place, so the court is laid down afresh;
    // otherwise the first draw would prove nothing.
    Blt(ss.Picture2, 0, 0, 280, 420, ss.Picture3, 0, 0);
    i16 x = 125, y = 195;
    DrawMaskedSprite(ss, ss.Picture2, x, y, ss.Picture4);
    plat::Surface once = ss.Picture2.surface;
    // A second draw at the same place must change nothing, which a draw that merely inverted
    // pixels would fail.
    DrawMaskedSprite(ss, ss.Picture2, x, y, ss.Picture4);
    EXPECT_TRUE(SameRect(once, ss.Picture2.surface, 0, 0, 280, 420));
    // Outside the 31 × 31 square from (125, 195) to (155, 225) the court is untouched.
    for (int yy = 0; yy < 420; ++yy) {
        for (int xx = 0; xx < 280; ++xx) {
            if (xx < 125 || xx > 155 || yy < 195 || yy > 225) {
                ASSERT_EQ(once.at(xx, yy), ss.Picture3.surface.at(xx, yy));
            }
        }
    }
    EXPECT_EQ(x, 125) << "the position is read, never changed";
}

TEST(DrawMaskedSprite, APartlyOutsideSpriteIsClipped) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Blt(ss.Picture2, 0, 0, 280, 420, ss.Picture3, 0, 0);
    // The sprite would cover columns 270 to 300 and rows -10 to 20, so only its columns 0 to 9 and
    // rows 10 to 30 fall on the court.
    i16 x = 270, y = -10;
    DrawMaskedSprite(ss, ss.Picture2, x, y, ss.Picture4);
    const plat::Image& ball = *ss.bigB.picture();
    // The ball's visible corner: sprite column 10 lands on court column 280 - 1 = 279.
    int sx = 9, sy = 15; // sprite pixel inside the ball, drawn at (279, 5)
    // Checked first because a transparent pixel would show the court, and the comparison below
    // would then say nothing about clipping.
    ASSERT_EQ(ball.at(sx, sy + 31) & 0xFFFFFF, 0u) << "chosen pixel is opaque";
    EXPECT_EQ(Px(ss.Picture2, 279, 5), ball.at(sx, sy) & 0xFFFFFF);
}

TEST(Picture1Paint, ShowsTheBackBufferAndBothPaddlesWhereTheyAre) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    // Positions and red picture differ from those set at loading, so painting from fixed start
    // values would fail here.
    ss.whiteX = 40;
    ss.redX = 150;
    ss.redY = 30;
    ss.baseR.setPicture(ss.REDt.picture());
    Picture1_Paint(ss);
    // This band starts at row 100 and ends above row 390, clear of both paddles, so it must equal
    // the back buffer.
    EXPECT_TRUE(SameRect(ss.Picture1.surface, ss.Picture2.surface, 0, 100, 280, 280));
    for (int x = 0; x < 70; ++x) {
        // Row 4 of each paddle picture is compared: white at y 390 puts it on row 394, red at y 30
        // on row 34.
        EXPECT_EQ(Px(ss.Picture1, 40 + x, 394), ss.WHITE.picture()->at(x, 4) & 0xFFFFFF);
        EXPECT_EQ(Px(ss.Picture1, 150 + x, 34), ss.REDt.picture()->at(x, 4) & 0xFFFFFF);
    }
    EXPECT_EQ(Px(ss.Picture1, 10, 394), Px(ss.Picture2, 10, 394)) << "beside the paddle: court";
}

} // namespace
} // namespace q2::test
