// Choosing, starting, pausing, retrying and leaving a game; the two side-panel switches.
#include "game/Game.h"
#include "options/Options.h"

#include <array>

namespace q2 {

// Resets everything that a previous rally, pause or result may have left behind, but leaves scores
// alone, so it can serve between points as well as from NewGame.
void StartRally(GameWindow& ss) {
    ss.ballW = ss.ballH = 31;
    // The middle of the 280 by 420 court.
    ss.ballX = 140;
    ss.ballY = 210;
    ss.TOMEItimer.setEnabled(false);
    ss.whiteSwingTicks = ss.redSwingTicks = 0;
    ss.SMASHwT.setEnabled(false);
    ss.Random.setEnabled(false);
    ss.randomTicks = 0;
    // Of the four ball timers, just this one runs after a serve. motionMode must name the running
    // timer, 1 for Timer1, because PauseOrResume restarts whichever one it names.
    ss.Timer1.setEnabled(true);
    ss.motionMode = 1;
    ss.LabelTimer.setEnabled(false);
    ss.resultStep = 0;
    ss.label.setCaption("Get!");
    ss.label.setVisible(false);
    ResetCourt(ss);
    ss.Timer2.setEnabled(false);
    ss.smallBallTicks = 0;
    ss.Picture4.setPicture(ss.bigB.picture());
    ss.whiteLeft = ss.whiteRight = ss.whitePush = ss.whiteCharge = ss.whiteSmash = False;
    ss.redLeft = ss.redRight = ss.redPush = ss.redCharge = ss.redSmash = False;
    ss.baseW.setPicture(ss.WHITE.picture());
    ss.baseR.setPicture(ss.RED.picture());
    // Comes after both bases have their pictures back, since Picture1_Paint copies from them.
    ss.Picture1.refresh();
    ss.labelR.setVisible(false);
    ss.LabelW.setVisible(false);
    ss.paused = False;
    // Points to win are fixed during play; Retry opens the choice again.
    ss.Mwinpoint.setEnabled(false);
    ss.Frame1.setEnabled(false);
    ss.Command1.setEnabled(true);
    ss.Mstop.setEnabled(true);
    ss.jamapic.setVisible(false);
    ss.STAGE1B.setVisible(false);
    ss.stPicture.setVisible(false);
    ss.overPicture.setVisible(false);
}

// New game: a fresh rally with both scores, markers and smash points cleared.
void NewGame(GameWindow& ss) {
    StartRally(ss);
    for (int i = 1; i <= 5; ++i) {
        ss.PointR(i).setVisible(false);
        ss.PointW(i).setVisible(false);
    }
    ss.pointsR = ss.pointsW = 0;
    ss.Label23.setCaption("0");
    ss.Label24.setCaption("0");
}

void START_Click(GameWindow& ss) {
    NewGame(ss);
}
void Mstart_Click(GameWindow& ss) {
    NewGame(ss);
}

void STAGE1B_Click(GameWindow& ss) {
    NewGame(ss);
    ss.STAGE1B.setVisible(false);
}

namespace {

void Retry(GameWindow& ss) {
    NewGame(ss);
    // NewGame has just set the ball going; stopping Timer1 leaves a cleared court that waits for
    // the start button.
    ss.Timer1.setEnabled(false);
    // Stage 0 is the two-player match, the one mode where the players choose the points to win.
    if (ss.stage == 0) {
        ss.Mwinpoint.setEnabled(true);
        ss.Frame1.setEnabled(true);
    }
}

// The controls of a match: the title screen locks them, the two-player entry unlocks them.
std::array<plat::Control*, 7> MatchControls(GameWindow& ss) {
    // The array size is part of the return type, so another control here means changing the 7 too.
    return {&ss.Mgame,    &ss.Mwinpoint, &ss.CYarinaosi, &ss.Frame1,
            &ss.Command1, &ss.Cend,      &ss.START};
}

void LockForTitleScreen(GameWindow& ss) {
    for (plat::Control* c : MatchControls(ss))
        c->setEnabled(false);
}

void UnlockTwoPlayerMatch(GameWindow& ss) {
    for (plat::Control* c : MatchControls(ss))
        c->setEnabled(true);
}

void BackToTitle(GameWindow& ss) {
    // Must run before the lock: Retry enables Command1 and, at stage 0, the win-point choice,
    // which would otherwise stay usable behind the title.
    Retry(ss);
    ss.Picture5.setVisible(true);
    LockForTitleScreen(ss);
    ss.MMControl1.command("close");
}

void PauseOrResume(GameWindow& ss) {
    if (!isSet(ss.paused)) {
        // No ball is moving (a start screen, the countdown): nothing to pause, and no later
        // resume may set a ball moving that no rally served.
        if (!BallMoving(ss))
            return;
        // Stops every ball timer without asking which one runs. motionMode is left as it is, so
        // the resume below knows which to restart.
        ss.Timer1.setEnabled(false);
        ss.Random.setEnabled(false);
        ss.TOMEItimer.setEnabled(false);
        ss.SMASHwT.setEnabled(false);
        ss.Timer2.setEnabled(false);
        ss.paused = True;
        return;
    }
    // Timer2 belongs to the small ball, so it restarts only if that ball was in play; StartRally
    // stops it when it brings back the big one.
    if (ss.Picture4.picture() == ss.smallB.picture())
        ss.Timer2.setEnabled(true);
    switch (ss.motionMode) {
    case 1:
        ss.Timer1.setEnabled(true);
        break;
    case 2:
        ss.SMASHwT.setEnabled(true);
        break;
    case 3:
        ss.TOMEItimer.setEnabled(true);
        break;
    case 4:
        ss.Random.setEnabled(true);
        break;
    default:
        break;
    }
    ss.paused = False;
}

} // namespace

void CYarinaosi_Click(GameWindow& ss) {
    Retry(ss);
}
void Myarinaosi_Click(GameWindow& ss) {
    Retry(ss);
}
void Command1_Click(GameWindow& ss) {
    PauseOrResume(ss);
}
void Mstop_Click(GameWindow& ss) {
    PauseOrResume(ss);
}
void gotitle_Click(GameWindow& ss) {
    BackToTitle(ss);
}
void Command2_Click(GameWindow& ss) {
    BackToTitle(ss);
}

void Command6_Click(GameWindow& ss) {
    // From here on Retry treats the game as a CPU match and keeps the win-point choice closed. The
    // STAGE1B button shown below leads to NewGame when clicked.
    ss.stage = 1;
    BeginCpuGame(ss);
    ss.STAGE1B.setCaption(StageCaption(1));
    ss.STAGE1B.setVisible(true);
}

void EnableGameStartItems(GameWindow& ss) {
    // These two items are not among the MatchControls, so unlocking a match does not enable them
    // and each mode entry has to.
    SetEnabled(true, {&ss.Mstart, &ss.Myarinaosi});
}

void manvsman_Click(GameWindow& ss) {
    if (ss.Mbgm.checked())
        StartMusic(ss, "findout.mid", "OPEN", true);
    ss.Picture5.setVisible(false);
    UnlockTwoPlayerMatch(ss);
    EnableGameStartItems(ss);
    // Marks the match as two-player for Retry.
    ss.stage = 0;
}

// Ends at once; the unload steps do not run on this path.
void Cend_Click(GameWindow& ss) {
    ss.sys.process.end();
}
void Mend_Click(GameWindow& ss) {
    ss.sys.process.end();
}
void Tend_Click(GameWindow& ss) {
    ss.sys.process.end();
}

void Command4_Click(GameWindow& ss) {
    // A reference, so the assignment at the end flips the stored switch. Until then it holds the
    // old state: from 0, the interval goes from 10 to 50 ms, five times slower, and the caption
    // becomes "速". The button names the speed the next press will give.
    i16& on = ss.local.speedSwitch;
    int interval = on ? 10 : 50;
    for (plat::Timer* t : {&ss.Timer1, &ss.Random, &ss.TOMEItimer, &ss.SMASHwT})
        t->setInterval(interval);
    ss.Command4.setCaption(on ? "遅" : "速");
    on = on ? 0 : 1;
}

void Command3_Click(GameWindow& ss) {
    // Works like the speed switch: from 0, the factor becomes 3 and the caption "普", the setting
    // that the next press brings back.
    i16& on = ss.local.factorSwitch;
    ss.cpuFactor = on ? 1.0f : 3.0f;
    ss.Command3.setCaption(on ? "易" : "普");
    on = on ? 0 : 1;
}

} // namespace q2
