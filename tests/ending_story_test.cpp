// The title story and the ending with its credits roll.
#include "ending/Ending.h"
#include "options/Options.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

// The first tick comes after 2000 ms, hides the notice and already moves the text by one. From
// then on a tick comes every 10 ms, so 100 ms more makes ten steps: 6299 to 6289.
TEST(Story, NoticeForTwoSecondsThenOneTwipSteps) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Command5_Click(ss);
    EXPECT_TRUE(ss.Picture6.visible());
    g.advance(1999);
    EXPECT_TRUE(ss.Label10.visible());
    EXPECT_EQ(ss.Picture8.top(), 6300);
    g.advance(1);
    EXPECT_FALSE(ss.Label10.visible());
    EXPECT_EQ(ss.Picture8.top(), 6299);
    g.advance(100);
    EXPECT_EQ(ss.Picture8.top(), 6289);
}

// Every handler gets its own game, closed in mid-scroll. At 3000 ms the text has made 101 steps
// and the interval is 10, so the checks for 6300 and 2000 fail if a close only hides the sheet.
TEST(Story, AClickClosesAndTheNextOpeningStartsAgain) {
    for (auto close :
         {Label3_Click, Label10_Click, Picture5_Click, Picture6_Click, Picture8_Click}) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        Command5_Click(ss);
        g.advance(3000);
        close(ss);
        EXPECT_FALSE(ss.Picture6.visible());
        EXPECT_FALSE(ss.Timer4.enabled());
        EXPECT_EQ(ss.Picture8.top(), 6300);
        EXPECT_EQ(ss.Timer4.interval(), 2000);
        EXPECT_TRUE(ss.Label10.visible());
    }
    HeadlessGame g;
    EXPECT_FALSE(g.ss().Label5.handles(plat::Event::Click)) << "Label5 has no click handler";
}

TEST(Story, AFullRunScrollsSlidesAndResets) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Command5_Click(ss);
    g.advance(2000);
    // The sheet leaves the top once its top is below -(6375) - 10.
    int ticks = 1;
    while (ss.Picture6.top() == 0 && ticks < 20000) {
        g.advance(10);
        ++ticks;
    }
    // After n ticks the text's top is 6300 - n. It first lies below -6385 at -6386, which is tick
    // 12686, and the sheet makes its first step of 10 in that same tick.
    EXPECT_EQ(ticks, 6300 + 6375 + 11);
    EXPECT_EQ(ss.Picture6.top(), 10);
    while (ss.Timer4.enabled() && ticks < 30000) {
        g.advance(10);
        ++ticks;
    }
    // The end of the run must leave the same state as a click, or the next opening would start
    // wrongly.
    EXPECT_FALSE(ss.Picture6.visible());
    EXPECT_EQ(ss.Picture6.top(), 0);
    EXPECT_EQ(ss.Picture8.top(), 6300);
    EXPECT_EQ(ss.Timer4.interval(), 2000);
}

// A game already in its ending, reached by the password and Enter (13) as a player would. The
// music log is emptied last, so the tests see only what the ending itself plays.
struct Ending : HeadlessGame {
    Ending() {
        ss().Text1.setText("QRV");
        i16 key = 13;
        Text1_KeyPress(ss(), key);
        music.log.clear();
    }
};

TEST(Ending, EpilogueThenMusicOnlyWhenCheckedWithoutNotification) {
    for (bool music : {true, false}) {
        Ending e;
        GameWindow& ss = e.ss();
        ss.Mbgm.setChecked(music);
        e.advance(2999);
        EXPECT_TRUE(ss.Label13.visible());
        e.advance(1);
        EXPECT_FALSE(ss.Label13.visible() || ss.Label17.visible() || ss.Label18.visible());
        EXPECT_EQ(ss.Timer5.interval(), 10);
        // The whole log is compared, so a trailing "notify", which the stage music does log, would
        // fail here. Unchecked, the log must stay empty.
        std::vector<std::string> want;
        if (music)
            want = {"file air.mid", "open", "PLAY"};
        EXPECT_EQ(e.music.log, want);
        EXPECT_EQ(ss.Picture7(0).top(), 415);
        EXPECT_EQ(ss.Picture7(1).top(), 699);
    }
}

TEST(Ending, PagesComeAtTheirTicksWithTheirActions) {
    Ending e;
    GameWindow& ss = e.ss();
    e.advance(3000); // tick 1
    // The tick at which each page begins, counted from the one at 3000 ms.
    const int pages[] = {581, 865, 1176, 1460, 1771, 2366, 2636, 2961};
    int tick = 1;
    for (int p = 0; p < 8; ++p) {
        // Runs to the tick just before the page, then one further, which pins the change to that
        // exact tick. For the first page that is 10 * (581 - 1 - 1) = 5790 ms, ending at tick 580.
        e.advance(10 * (pages[p] - 1 - tick));
        tick = pages[p] - 1;
        EXPECT_EQ(ss.local.endingPage, p) << "before tick " << pages[p];
        e.advance(10);
        tick = pages[p];
        EXPECT_EQ(ss.local.endingPage, p + 1) << "at tick " << pages[p];
        switch (p + 1) {
        case 1:
            EXPECT_EQ(ss.contents(0).caption(), "演出");
            EXPECT_EQ(ss.ballX, 100);
            EXPECT_EQ(ss.ballY, 30);
            break;
        case 2:
            EXPECT_EQ(ss.contents(1).caption(), "プログラム");
            EXPECT_EQ(ss.Picture4.picture(), ss.smallB.picture());
            EXPECT_EQ(ss.ballW, 9);
            break;
        case 3:
            EXPECT_EQ(ss.contents(0).caption(), "効果音");
            EXPECT_EQ(ss.Picture4.picture(), ss.bigB.picture());
            break;
        case 4:
            // Out of the way at 3000 until page 5 puts it back at 700.
            EXPECT_EQ(ss.Picture7(1).top(), 3000);
            break;
        case 5:
            EXPECT_EQ(ss.ENDFORM.left(), 0);
            EXPECT_EQ(ss.ENDFORM.width(), 431);
            EXPECT_EQ(ss.Picture7(0).width(), 180);
            // 431 / 2 - 90 is 125.5, which goes to the even 126.
            EXPECT_EQ(ss.Picture7(0).left(), CInt(431 / 2.0 - 90)) << "centred, halves to even";
            EXPECT_EQ(ss.Picture7(1).top(), 700);
            EXPECT_EQ(ss.contents(0).caption(), "グラフィック");
            EXPECT_TRUE(ss.Label14(0).visible() && ss.Label22.visible());
            EXPECT_FALSE(ss.namae(1).visible());
            EXPECT_EQ(ss.contents(1).caption(), "音楽");
            break;
        case 6:
            EXPECT_EQ(ss.contents(0).caption(), "制作協力者");
            EXPECT_FALSE(ss.Label14(0).visible());
            break;
        case 7:
            EXPECT_EQ(ss.Picture7(1).top(), 3000);
            break;
        case 8:
            EXPECT_TRUE(ss.Label11.visible() && ss.Label12.visible());
            // The last page hands over from Timer5 to Timer6, which brings the closing picture and
            // then stops itself.
            EXPECT_FALSE(ss.Timer5.enabled());
            EXPECT_TRUE(ss.Timer6.enabled());
            break;
        }
    }
    e.advance(8000);
    EXPECT_FALSE(ss.Label11.visible());
    EXPECT_TRUE(ss.Image3.visible() && ss.Label19.visible());
    // 87.5 rounds to the even 88; the label below comes to 123 exactly.
    EXPECT_EQ(ss.Image3.left(), CInt(215.5 - 128));
    EXPECT_EQ(ss.Label19.left(), CInt(215.5 - 92.5));
    EXPECT_FALSE(ss.Timer6.enabled());
    EXPECT_EQ(ss.Label19.caption(), "ENDING PASS WORD : QRV");
}

// Each check reads one back buffer pixel and the matching pixel of the source image, so the
// difference of the two gives where it was drawn: (105, 392) against (5, 2) puts the white bar at
// (100, 390). The mask drops the top byte, leaving the colour.
TEST(Ending, TheScenesDrawBallAndBarsIntoTheBackBuffer) {
    Ending e;
    GameWindow& ss = e.ss();
    e.advance(3000 + 10 * 580); // page 1: scene 1
    const plat::Image& ball = *ss.bigB.picture();
    EXPECT_EQ(Px(ss.Picture2, 105, 392), ss.WHITE.picture()->at(5, 2) & 0xFFFFFF);
    // Bar and ball both start at (100, 30), so this pixel lies in both and shows the drawing
    // order.
    EXPECT_EQ(Px(ss.Picture2, 110, 35), ss.RED.picture()->at(10, 5) & 0xFFFFFF)
        << "bar over the ball";
    EXPECT_EQ(Px(ss.Picture2, 115, 50), ball.at(15, 20) & 0xFFFFFF) << "ball below the bar";
    EXPECT_EQ(Px(ss.Picture2, 250, 200), Px(ss.Picture3, 250, 200)) << "court erased";
    // 865 - 581 = 284 ticks, and 1176 - 865 = 311 for the next scene.
    e.advance(10 * 284); // page 2: scene 2
    EXPECT_EQ(Px(ss.Picture2, 155, 392), ss.WHITEr.picture()->at(5, 2) & 0xFFFFFF);
    EXPECT_EQ(Px(ss.Picture2, 115, 50), Px(ss.Picture3, 115, 50)) << "old ball erased";
    EXPECT_EQ(Px(ss.Picture2, 204, 304), ss.smallB.picture()->at(4, 4) & 0xFFFFFF);
    e.advance(10 * 311); // page 3: scene 3
    EXPECT_EQ(Px(ss.Picture2, 135, 25), ss.Bbar.picture()->at(5, 5) & 0xFFFFFF);
    // The small ball of scene 2 was here; the court picture must show again.
    EXPECT_EQ(Px(ss.Picture2, 204, 304), Px(ss.Picture3, 204, 304));
}

TEST(Ending, TheMusicSheetsNamesStandEvenlySpacedInsideIt) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    const int sheet = ss.Picture7(1).height();
    std::vector<int> tops;
    for (const plat::Label* name : {&ss.Label14(1), &ss.Label15(1), &ss.Label16(1), &ss.Label22}) {
        tops.push_back(name->top());
        EXPECT_LE(name->top() + name->height(), sheet) << name->name();
    }
    // Starts at the third name, as the first two set the gap the others must match.
    for (std::size_t i = 2; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], tops[1] - tops[0]) << "line " << i;
}

TEST(Ending, IsOneWay) {
    Ending e;
    GameWindow& ss = e.ss();
    EXPECT_FALSE(ss.Mgame.enabled());
    EXPECT_FALSE(ss.Msettei.enabled());
    EXPECT_FALSE(ss.HELP.enabled());
    EXPECT_FALSE(ss.Mbgm.effectivelyEnabled());
    // Page 8 comes at 3000 + 10 * 2960 = 32600 ms and the closing picture within 8000 more, so a
    // minute runs well past the end, and the title still has not returned.
    e.advance(60000);
    EXPECT_FALSE(ss.Picture5.visible());
    EXPECT_FALSE(ss.Mgame.enabled());
}

} // namespace
} // namespace q2::test
