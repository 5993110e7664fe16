// Choosing and running a game, and what follows each point, over virtual time.
#include "options/Options.h"
#include "rally/Rally.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

int BallTimersOn(GameWindow& ss) {
    return ss.Timer1.enabled() + ss.SMASHwT.enabled() + ss.TOMEItimer.enabled() +
           ss.Random.enabled();
}

TEST(Flow, TitleToMatchToRallyToPauseAndResume) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    manvsman_Click(ss);
    EXPECT_FALSE(ss.Picture5.visible());
    EXPECT_EQ(ss.stage, 0);
    EXPECT_TRUE(ss.Mgame.enabled());
    EXPECT_TRUE(ss.Frame1.enabled());
    EXPECT_FALSE(ss.Timer1.enabled()) << "ready, waiting for the start";
    g.random.push(0.1f);
    START_Click(ss);
    EXPECT_TRUE(ss.Timer1.enabled());
    EXPECT_EQ(ss.ballDX, -8);
    EXPECT_FALSE(ss.Frame1.enabled());
    EXPECT_FALSE(ss.Mwinpoint.enabled());
    g.advance(30);
    EXPECT_EQ(ss.ballY, 195 - 24);
    Command1_Click(ss);
    EXPECT_EQ(BallTimersOn(ss), 0);
    g.advance(1000);
    EXPECT_EQ(ss.ballY, 195 - 24) << "paused";
    Mstop_Click(ss);
    g.advance(10);
    EXPECT_EQ(ss.ballY, 195 - 32);
}

// The phase the game is in, as code outside the game reads it.
TEST(Flow, ThePhaseFollowsTheTitleTheMatchTheRallyAndThePause) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    EXPECT_EQ(CurrentPhase(ss), Phase::Title);
    EXPECT_TRUE(TitleShown(ss));
    manvsman_Click(ss);
    EXPECT_EQ(CurrentPhase(ss), Phase::BetweenPoints) << "ready, waiting for the start";
    g.random.push(0.1f);
    START_Click(ss);
    EXPECT_EQ(CurrentPhase(ss), Phase::Rally);
    EXPECT_TRUE(BallMoving(ss));
    g.advance(30);
    PauseButton(ss).fire(plat::Event::Click);
    EXPECT_EQ(CurrentPhase(ss), Phase::Paused);
    Mstop_Click(ss);
    EXPECT_EQ(CurrentPhase(ss), Phase::Rally);
    g.random.push(0.9f); // the court set anew
    BackToTitleButton(ss).fire(plat::Event::Click);
    EXPECT_EQ(CurrentPhase(ss), Phase::Title);
}

TEST(Flow, ResumeReenablesTheTimerOfTheModeAndTheSmallBallTimer) {
    struct Case {
        int mode;
        plat::Timer GameWindow::*timer;
    };
    for (const Case& c : {Case{1, &GameWindow::Timer1}, Case{2, &GameWindow::SMASHwT},
                          Case{3, &GameWindow::TOMEItimer}, Case{4, &GameWindow::Random}}) {
        HeadlessGame g;
        g.startMatch();
        GameWindow& ss = g.ss();
        ss.Picture4.setPicture(ss.smallB.picture());
        ss.Timer2.setEnabled(true);
        Command1_Click(ss);
        EXPECT_FALSE(ss.Timer2.enabled());
        ss.motionMode = static_cast<i16>(c.mode);
        Command1_Click(ss);
        EXPECT_TRUE((ss.*c.timer).enabled()) << c.mode;
        EXPECT_EQ(BallTimersOn(ss), 1);
        EXPECT_TRUE(ss.Timer2.enabled());
        EXPECT_EQ(ss.paused, False);
    }
}

TEST(Flow, NewGameDuringARallyOrAPauseStartsAfresh) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Command6_Click(ss);
    ss.stage = 3;
    g.random.push(0.9f);
    STAGE1B_Click(ss);
    EXPECT_FALSE(ss.STAGE1B.visible());
    ss.pointsW = 2;
    ss.PointW(1).setVisible(true);
    ss.Label24.setCaption("4");
    ss.ballX = 30;
    Command1_Click(ss);
    g.random.push(0.2f);
    Mstart_Click(ss);
    EXPECT_EQ(ss.pointsW, 0);
    EXPECT_FALSE(ss.PointW(1).visible());
    EXPECT_EQ(ss.Label24.caption(), "0");
    EXPECT_EQ(ss.ballX, 125);
    EXPECT_EQ(ss.ballDY, -8);
    EXPECT_EQ(ss.stage, 3);
    EXPECT_EQ(ss.paused, False);
    EXPECT_TRUE(ss.Timer1.enabled()) << "runs without a resume";
}

TEST(Flow, RetryStopsTheBallAndUnlocksWinPointsInAMatchOnly) {
    for (int stage : {0, 2}) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        manvsman_Click(ss);
        ss.stage = static_cast<i16>(stage);
        g.random.push(0.9f);
        START_Click(ss);
        g.random.push(0.9f);
        CYarinaosi_Click(ss);
        EXPECT_FALSE(ss.Timer1.enabled());
        EXPECT_EQ(ss.ballX, 125);
        EXPECT_EQ(ss.Frame1.enabled(), stage == 0);
        EXPECT_EQ(ss.Mwinpoint.enabled(), stage == 0);
    }
}

TEST(Flow, BackToTheTitleStopsTheMusicAndLocksTheGame) {
    HeadlessGame g;
    g.startMatch();
    GameWindow& ss = g.ss();
    g.music.log.clear();
    g.random.push(0.9f);
    Command2_Click(ss);
    EXPECT_TRUE(ss.Picture5.visible());
    EXPECT_EQ(g.music.log, (std::vector<std::string>{"close"}));
    for (plat::Control* c :
         std::initializer_list<plat::Control*>{&ss.Mgame, &ss.Mwinpoint, &ss.CYarinaosi, &ss.Frame1,
                                               &ss.Command1, &ss.Cend, &ss.START})
        EXPECT_FALSE(c->enabled()) << c->name();
    // Music on again only when the item is checked.
    ss.Mbgm.setChecked(false);
    g.music.log.clear();
    manvsman_Click(ss);
    EXPECT_TRUE(g.music.log.empty());
}

TEST(Flow, EndCommandsEndWithoutTheUnloadSteps) {
    for (auto handler : {Cend_Click, Mend_Click, Tend_Click}) {
        HeadlessGame g;
        handler(g.ss());
        EXPECT_EQ(g.process.ends, 1);
        EXPECT_TRUE(g.music.log.empty()) << "no CLOSE";
        EXPECT_TRUE(g.help.calls.empty());
    }
    HeadlessGame g;
    plat::EventArgs a;
    g.ss().ss.fire(plat::Event::Unload, a);
    EXPECT_EQ(g.music.log, (std::vector<std::string>{"CLOSE"}));
    ASSERT_EQ(g.help.calls.size(), 1u);
    EXPECT_EQ(g.help.calls[0].command, 2);
    EXPECT_EQ(g.process.ends, 1);
}

TEST(Flow, SpeedAndFactorSwitchesToggleWithTheirCaptions) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    Command4_Click(ss);
    for (plat::Timer* t : {&ss.Timer1, &ss.Random, &ss.TOMEItimer, &ss.SMASHwT})
        EXPECT_EQ(t->interval(), 50);
    EXPECT_EQ(ss.Timer2.interval(), 1000);
    EXPECT_EQ(ss.LabelTimer.interval(), 500);
    EXPECT_EQ(ss.Command4.caption(), "速");
    Command4_Click(ss);
    EXPECT_EQ(ss.SMASHwT.interval(), 10);
    EXPECT_EQ(ss.Command4.caption(), "遅");
    Command3_Click(ss);
    EXPECT_EQ(ss.cpuFactor, 3.0f);
    EXPECT_EQ(ss.Command3.caption(), "普");
    Command3_Click(ss);
    EXPECT_EQ(ss.cpuFactor, 1.0f);
    EXPECT_EQ(ss.Command3.caption(), "易");
}

// A match or stage running with the ball about to leave at one edge.
struct PointGame : HeadlessGame {
    explicit PointGame(int stage) {
        if (stage == 0) {
            manvsman_Click(ss());
        } else {
            Command6_Click(ss());
            ss().stage = static_cast<i16>(stage);
        }
        random.push(0.9f);
        START_Click(ss());
    }
    void whiteScores() {
        ss().ballY = 0;
        ss().ballX = 120;
        AwardPoint(ss());
    }
    void redScores() {
        ss().ballY = 400;
        AwardPoint(ss());
    }
};

TEST(ResultSequence, ANonDecidingPointCountsDownToANewRally) {
    PointGame p(0);
    GameWindow& ss = p.ss();
    p.whiteScores();
    EXPECT_EQ(ss.label.caption(), "Get!");
    p.advance(500);
    EXPECT_EQ(ss.label.caption(), "Ready!");
    p.advance(500);
    EXPECT_EQ(ss.label.caption(), "Go!");
    EXPECT_FALSE(ss.Timer1.enabled());
    ss.START.setEnabled(false);
    p.random.push(0.9f);
    p.advance(500);
    EXPECT_TRUE(ss.Timer1.enabled());
    EXPECT_FALSE(ss.label.visible());
    EXPECT_FALSE(ss.LabelTimer.enabled());
    EXPECT_TRUE(ss.START.enabled());
    EXPECT_TRUE(ss.Command1.enabled());
    EXPECT_EQ(ss.pointsW, 1);
}

TEST(ResultSequence, GetStandsItsFullTimeAfterAStall) {
    // The game's thread stalls 2 s; the catch-up runs the rally tick that scores. "Get!"
    // still stands 500 ms from that real moment.
    PointGame p(0);
    GameWindow& ss = p.ss();
    ss.ballX = 240; // clear of the red paddle, past the top edge: the next tick scores
    ss.ballY = 0;
    std::int64_t t = p.timers.now() + 2000;
    p.timers.catchUpTo(t);
    ASSERT_TRUE(ss.LabelTimer.enabled());
    EXPECT_EQ(ss.pointsW, 1);
    p.timers.catchUpTo(t + 499);
    EXPECT_EQ(ss.label.caption(), "Get!");
    p.timers.catchUpTo(t + 500);
    EXPECT_EQ(ss.label.caption(), "Ready!");
}

TEST(ResultSequence, WinningStagesOneToFourShowsTheClearPanelAndTheNextPassword) {
    const char* passwords[] = {"", "7", "61", "385", "5281"};
    for (int stage = 1; stage <= 4; ++stage) {
        PointGame p(stage);
        GameWindow& ss = p.ss();
        ss.pointsW = 2;
        p.whiteScores();
        p.advance(500);
        EXPECT_EQ(ss.LabelW.caption(), "Winner");
        EXPECT_EQ(ss.labelR.caption(), "Loser");
        EXPECT_TRUE(ss.stPicture.visible());
        EXPECT_EQ(ss.clear.caption(), "Stage" + std::to_string(stage) + " clear!");
        EXPECT_EQ(ss.password.caption(),
                  std::string("next stage's pass word: ") + passwords[stage]);
        EXPECT_EQ(StagePassword(stage + 1), passwords[stage]) << "the password the title accepts";
        EXPECT_EQ(ss.pointsW, 0);
        for (plat::Control* c : std::initializer_list<plat::Control*>{
                 &ss.Mwinpoint, &ss.Mstart, &ss.Mstop, &ss.Myarinaosi, &ss.Frame1, &ss.CYarinaosi,
                 &ss.START, &ss.Command1})
            EXPECT_FALSE(c->enabled()) << c->name();
    }
}

TEST(ResultSequence, LosingAStageShowsGameOverAndTryKeepsTheStage) {
    PointGame p(3);
    GameWindow& ss = p.ss();
    ss.pointsR = 2;
    p.redScores();
    p.advance(500);
    EXPECT_EQ(ss.labelR.caption(), "Winner");
    EXPECT_TRUE(ss.overPicture.visible());
    EXPECT_FALSE(ss.START.enabled());
    Try_Click(ss);
    EXPECT_FALSE(ss.overPicture.visible());
    EXPECT_TRUE(ss.STAGE1B.visible());
    EXPECT_EQ(ss.STAGE1B.caption(), StageCaption(3));
    EXPECT_EQ(ss.stage, 3);
    EXPECT_TRUE(ss.START.enabled());
    EXPECT_TRUE(ss.Command1.enabled());
    EXPECT_FALSE(ss.Frame1.enabled());
}

TEST(ResultSequence, RedIsTestedFirstAndAMatchShowsOnlyTheLabels) {
    PointGame p(0);
    GameWindow& ss = p.ss();
    ss.pointsR = 3;
    ss.pointsW = 3;
    ss.LabelTimer.setEnabled(true);
    p.advance(500);
    EXPECT_EQ(ss.labelR.caption(), "Winner");
    EXPECT_FALSE(ss.overPicture.visible());
    EXPECT_FALSE(ss.stPicture.visible());
    EXPECT_TRUE(ss.Frame1.enabled()) << "win points can change again";
    EXPECT_TRUE(ss.START.enabled());
}

TEST(ResultSequence, NextRaisesTheStageAndSwitchesTheMusicBeforeStage5) {
    for (bool music : {true, false}) {
        PointGame p(4);
        GameWindow& ss = p.ss();
        ss.Mbgm.setChecked(music);
        ss.pointsW = 2;
        p.whiteScores();
        p.advance(500);
        p.music.log.clear();
        p.random.push(0.9f);
        next_Click(ss);
        EXPECT_EQ(ss.stage, 5);
        EXPECT_EQ(ss.STAGE1B.caption(), " STAGE5 レティクル星人　　ゲーム開始(F1)");
        EXPECT_TRUE(ss.STAGE1B.visible());
        EXPECT_FALSE(ss.Timer1.enabled());
        EXPECT_FALSE(ss.stPicture.visible());
        std::vector<std::string> want = {"close", "close"};
        if (music)
            want = {"close", "file t_kjm_05.mid", "open", "PLAY", "notify"};
        EXPECT_EQ(p.music.log, want);
    }
    PointGame q(1);
    q.random.push(0.9f);
    q.music.log.clear();
    next_Click(q.ss());
    EXPECT_EQ(q.ss().stage, 2);
    EXPECT_EQ(q.ss().STAGE1B.caption(), StageCaption(2));
    EXPECT_TRUE(q.music.log.empty());
}

TEST(Flow, EveryModeEntryAfterAFinishedGameMakesF1AndF2ActAgain) {
    // A cleared or lost stage locks the start and retry items; any way back into a game
    // unlocks them, as on the first entry.
    using Entry = void (*)(HeadlessGame&);
    const std::pair<const char*, Entry> entries[] = {
        {"two players", [](HeadlessGame& g) { manvsman_Click(g.ss()); }},
        {"against the computer", [](HeadlessGame& g) { Command6_Click(g.ss()); }},
        {"by password", [](HeadlessGame& g) {
             g.ss().Text1.setText("61");
             i16 enter = 13;
             Text1_KeyPress(g.ss(), enter);
         }}};
    for (bool cleared : {true, false})
        for (auto [name, enter] : entries) {
            PointGame p(2);
            GameWindow& ss = p.ss();
            for (int i = 0; i < 8; ++i)
                p.random.push(0.9f); // court resets and the opponent's draws
            if (cleared) {
                ss.pointsW = 2;
                p.whiteScores();
            } else {
                ss.pointsR = 2;
                ss.ballY = 400;
                AwardPoint(ss);
            }
            p.advance(500);
            ASSERT_FALSE(ss.Mstart.enabled());
            gotitle_Click(ss);
            enter(p);
            EXPECT_TRUE(ss.Mstart.effectivelyEnabled()) << name;
            EXPECT_TRUE(ss.Myarinaosi.effectivelyEnabled()) << name;
            p.random.push(0.9f);
            ss.Mstart.fire(plat::Event::Click);
            EXPECT_TRUE(ss.Timer1.enabled()) << name << ": F1 starts the game";
        }
}

TEST(Flow, PauseWithNoBallMovingChangesNothing) {
    // A start screen with a mode left from an earlier rally, and the countdown after
    // baseW_Click: pause then resume must not set a ball moving.
    for (int screen = 0; screen < 3; ++screen) {
        PointGame p(0);
        GameWindow& ss = p.ss();
        for (int i = 0; i < 4; ++i)
            p.random.push(0.9f); // court resets
        p.advance(30);
        ss.motionMode = 3;
        if (screen == 0) {
            gotitle_Click(ss);
            Command6_Click(ss); // the stage start screen
            ss.motionMode = 3;
        } else if (screen == 1) {
            CYarinaosi_Click(ss); // retry: stopped, waiting for F1
        } else {
            p.whiteScores(); // the countdown runs, no ball
        }
        i16 x = ss.ballX, y = ss.ballY;
        Command1_Click(ss);
        EXPECT_EQ(ss.paused, False) << screen;
        Mstop_Click(ss);
        EXPECT_EQ(ss.paused, False) << screen;
        EXPECT_EQ(BallTimersOn(ss), 0) << screen;
        p.advance(200);
        if (screen < 2) {
            EXPECT_EQ(std::make_pair(ss.ballX, ss.ballY), std::make_pair(x, y)) << screen;
        }
    }
}

TEST(ResultSequence, TheEndingHidesTheResultCaptions) {
    PointGame p(5);
    GameWindow& ss = p.ss();
    ss.pointsW = 2;
    p.whiteScores();
    p.advance(500);
    ASSERT_TRUE(ss.ENDFORM.visible());
    EXPECT_FALSE(ss.labelR.visible());
    EXPECT_FALSE(ss.LabelW.visible());
    EXPECT_FALSE(ss.label.visible());
}

TEST(ResultSequence, WinningStage5StartsTheEndingWithThePaddlesDrawnIn) {
    PointGame p(5);
    GameWindow& ss = p.ss();
    ss.pointsW = 2;
    ss.whiteX = 30;
    ss.redX = 160;
    p.whiteScores();
    p.music.log.clear();
    p.advance(500);
    EXPECT_EQ(p.music.log, (std::vector<std::string>{"close"}));
    EXPECT_TRUE(ss.ENDFORM.visible());
    EXPECT_FALSE(ss.Picture1.visible());
    EXPECT_TRUE(ss.Picture2.visible());
    EXPECT_TRUE(ss.Timer5.enabled());
    EXPECT_FALSE(ss.Mgame.enabled() || ss.Msettei.enabled() || ss.HELP.enabled());
    EXPECT_EQ(Px(ss.Picture2, 35, 395), ss.WHITE.picture()->at(5, 5) & 0xFFFFFF);
    EXPECT_EQ(Px(ss.Picture2, 165, 25), ss.RED.picture()->at(5, 5) & 0xFFFFFF);
}

TEST(ResultSequence, BaseWClickWinsWithThreePointsAndIsMendedBelowThree) {
    // Usual case: three points to win, stage clear on the next tick.
    PointGame p(1);
    baseW_Click(p.ss());
    EXPECT_FALSE(p.ss().Timer1.enabled());
    p.advance(500);
    EXPECT_TRUE(p.ss().stPicture.visible());
    // One point to win in a match: white's 3 passes it, and the game still ends.
    PointGame m(0);
    GameWindow& ss = m.ss();
    ss.winPoints = 1;
    baseW_Click(ss);
    m.advance(500);
    EXPECT_EQ(ss.LabelW.caption(), "Winner");
    EXPECT_FALSE(ss.LabelTimer.enabled());
    EXPECT_EQ(ss.pointsW, 0);
    // With five points to win it only interrupts the rally, which restarts at 3 points.
    PointGame f(0);
    f.ss().winPoints = 5;
    baseW_Click(f.ss());
    f.random.push(0.9f);
    f.advance(1500);
    EXPECT_TRUE(f.ss().Timer1.enabled());
    EXPECT_EQ(f.ss().pointsW, 3);
    EXPECT_FALSE(f.ss().PointW(3).visible()) << "no marker";
}

} // namespace
} // namespace q2::test

namespace q2::test {
namespace {

TEST(Flow, ClosingTheWindowInAnyStateClosesTheMusicAndEnds) {
    struct Case {
        const char* name;
        void (*into)(HeadlessGame&);
    };
    const Case cases[] = {
        {"title", [](HeadlessGame&) {}},
        {"rally",
         [](HeadlessGame& g) {
             g.startMatch();
             g.advance(100);
         }},
        {"pause",
         [](HeadlessGame& g) {
             g.startMatch();
             Command1_Click(g.ss());
         }},
        {"story",
         [](HeadlessGame& g) {
             Command5_Click(g.ss());
             g.advance(2500);
         }},
        {"ending",
         [](HeadlessGame& g) {
             g.ss().Text1.setText("QRV");
             i16 key = 13;
             Text1_KeyPress(g.ss(), key);
             g.advance(5000);
         }},
    };
    for (const Case& c : cases) {
        HeadlessGame g;
        c.into(g);
        g.music.log.clear();
        plat::EventArgs a;
        g.ss().ss.fire(plat::Event::Unload, a);
        EXPECT_EQ(g.music.log, (std::vector<std::string>{"CLOSE"})) << c.name;
        EXPECT_EQ(g.process.ends, 1) << c.name;
    }
}

TEST(ResultKeys, EnterPressesTheResultButtonOnScreenAndNothingElse) {
    // Lost stage 3: Enter is "Try again".
    PointGame lost(3);
    GameWindow& a = lost.ss();
    a.pointsR = 2;
    lost.redScores();
    Form_KeyDown(a, kKeyReturn, 0);
    EXPECT_TRUE(a.LabelTimer.enabled()) << "before the result shows, Enter does nothing";
    lost.advance(500);
    ASSERT_TRUE(a.overPicture.visible());
    Form_KeyDown(a, kKeyReturn, 0);
    EXPECT_FALSE(a.overPicture.visible());
    EXPECT_EQ(a.stage, 3);
    EXPECT_TRUE(a.START.enabled());

    // Won stage 2: Enter is "Go to next stage", once.
    PointGame won(2);
    GameWindow& b = won.ss();
    b.pointsW = 2;
    won.whiteScores();
    won.advance(500);
    ASSERT_TRUE(b.stPicture.visible());
    won.random.push(0.9f);
    Form_KeyDown(b, kKeyReturn, 0);
    EXPECT_FALSE(b.stPicture.visible());
    EXPECT_EQ(b.stage, 3);
    Form_KeyDown(b, kKeyReturn, 0);
    EXPECT_EQ(b.stage, 3) << "no result on screen any more";

    // Back on the title, Enter starts nothing.
    PointGame covered(2);
    GameWindow& c = covered.ss();
    c.pointsR = 2;
    covered.redScores();
    covered.advance(500);
    covered.random.push(0.9f); // the court resets on the way to the title
    gotitle_Click(c);
    ASSERT_TRUE(c.Picture5.visible());
    EXPECT_EQ(ResultButtonOnScreen(c), nullptr);
    Form_KeyDown(c, kKeyReturn, 0);
    EXPECT_TRUE(c.Picture5.visible());
    EXPECT_FALSE(c.START.enabled());
    EXPECT_EQ(c.stage, 2);
}

TEST(ResultKeys, F5OnTheTitleEndsTheProgramAsItsButtonSays) {
    HeadlessGame g;
    ASSERT_TRUE(g.ss().Picture5.visible());
    Form_KeyDown(g.ss(), kKeyF5, 0);
    EXPECT_EQ(g.process.ends, 1);
    // In a match the key is the Game menu's; the key handler leaves it alone.
    HeadlessGame m;
    m.startMatch();
    Form_KeyDown(m.ss(), kKeyF5, 0);
    EXPECT_EQ(m.process.ends, 0);
}

} // namespace
// The first serve of a game comes at once, as every serve does: F1 starts the rally tick
// with the ball in the middle (125, 195) on a diagonal of 8 pixels a tick, and both paddles
// at x = 100. A paddle that stays where it is misses it: at 10 ms a tick the ball passes the
// white paddle's row at column 181 (served down-right, off the right wall) or the red one's at
// column 69 (served up-left, off the left wall), and the point falls at the 26th tick, 260 ms
// after F1. Moving towards it from the start returns it. (Later rallies have the same serve,
// after "Ready!" and "Go!".)
TEST(Flow, TheFirstServeIsDecidedInTwentySixTicks) {
    struct Case {
        float serve;
        i16 key; // held by white from F1 (0: none)
        int redPoints, whitePoints;
    };
    for (const Case c : {Case{0.9f, 0, 1, 0}, Case{0.1f, 0, 0, 1}, Case{0.9f, kKeypad6, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.serve) + " key " + std::to_string(c.key));
        HeadlessGame g;
        GameWindow& ss = g.ss();
        manvsman_Click(ss);
        g.random.push(c.serve);
        START_Click(ss);
        if (c.key)
            Form_KeyDown(ss, c.key, 0);
        g.advance(250);
        EXPECT_EQ(ss.pointsR + ss.pointsW, 0) << "nothing is decided in 25 ticks";
        g.advance(10);
        EXPECT_EQ(ss.pointsR, c.redPoints);
        EXPECT_EQ(ss.pointsW, c.whitePoints);
    }
}

} // namespace q2::test
