// What follows a point: the countdown to the next rally, or the end of the game with its
// result labels and the game-over, stage-clear or ending screen.
#include "ending/Ending.h"
#include "game/Game.h"
#include "options/Options.h"

namespace q2 {

namespace {

// Must run after EndGame, which enables START, Mwinpoint and Frame1 again; in the other order the
// lock would be undone. Try_Click and next_Click lift it.
void LockForResult(GameWindow& ss) {
    SetEnabled(false, {&ss.Mwinpoint, &ss.Mstart, &ss.Mstop, &ss.Myarinaosi, &ss.Frame1,
                       &ss.CYarinaosi, &ss.START});
}

// Steps 2 to 4, shared by both results.
void EndGame(GameWindow& ss) {
    // Clears the score and stops LabelTimer, so the result is judged once and the next game counts
    // from 0.
    ss.START.setEnabled(true);
    ss.Command1.setEnabled(false);
    ss.LabelTimer.setEnabled(false);
    ss.resultStep = 0;
    ss.pointsR = ss.pointsW = 0;
    ss.Label23.setCaption("0");
    ss.Label24.setCaption("0");
    ss.Mwinpoint.setEnabled(true);
    ss.Frame1.setEnabled(true);
}

void ShowResult(GameWindow& ss, const char* red, const char* white) {
    ss.labelR.setCaption(red);
    ss.LabelW.setCaption(white);
    ss.labelR.setVisible(true);
    ss.LabelW.setVisible(true);
}

} // namespace

// Each tick first judges the score, red before white, and only an undecided game goes on to the
// countdown.
void LabelTimer_Timer(GameWindow& ss) {
    // A side at or past the points to win has won: a count can pass winPoints when
    // baseW_Click sets white's points to 3 with fewer points to win.
    if (ss.pointsR >= ss.winPoints) {
        ShowResult(ss, "Winner", "Loser");
        EndGame(ss);
        // At stage 0 the result labels are all that appears, and START stays usable.
        if (ss.stage > 0) {
            ss.overPicture.setVisible(true);
            LockForResult(ss);
        }
    } else if (ss.pointsW >= ss.winPoints) {
        ShowResult(ss, "Loser", "Winner");
        EndGame(ss);
        if (ss.stage == 5) {
            StartEnding(ss, EndingForm::FinalStage);
        } else if (ss.stage > 0) {
            ss.stPicture.setVisible(true);
            LockForResult(ss);
            ss.clear.setCaption("Stage" + std::to_string(ss.stage) + " clear!");
            // Stage 5 has already branched to the ending, so the highest request from here is
            // clearing stage 4, which asks for the password of stage 5.
            ss.password.setCaption("next stage's pass word: " + StagePassword(ss.stage + 1));
        }
    } else {
        // One step per tick: "Ready!", "Go!", then the rally. The last step puts the counter back
        // to 0 and stops the timer, so the next point starts at "Ready!" again.
        switch (ss.resultStep) {
        case 0:
            ss.label.setCaption("Ready!");
            ss.resultStep = 1;
            break;
        case 1:
            ss.label.setCaption("Go!");
            ss.resultStep = 2;
            break;
        case 2:
            StartRally(ss);
            ss.LabelTimer.setEnabled(false);
            ss.resultStep = 0;
            ss.START.setEnabled(true);
            break;
        default:
            break;
        }
    }
}

// Prepares the following stage but leaves it waiting behind STAGE1B, with the rally timer held
// off.
void next_Click(GameWindow& ss) {
    NewGame(ss);
    ss.Timer1.setEnabled(false);
    ss.Mstart.setEnabled(true);
    ss.Mstop.setEnabled(true);
    ss.Myarinaosi.setEnabled(true);
    ss.stPicture.setVisible(false);
    ss.CYarinaosi.setEnabled(true);
    ss.START.setEnabled(true);
    // Keeps the old number because stage is raised on the next line while the tests below ask
    // which stage was cleared. Clearing 2 makes stage 3, and the button takes the caption for 3.
    int cleared = ss.stage;
    ss.stage = static_cast<i16>(ss.stage + 1);
    if (cleared == 4) {
        // Going from stage 4 to 5 changes the tune, so the device is closed before another file is
        // opened on it.
        ss.MMControl1.command("close");
        if (ss.Mbgm.checked())
            StartMusic(ss, "t_kjm_05.mid", "open", true);
        else
            ss.MMControl1.command("close");
    }
    if (cleared >= 1 && cleared <= 4)
        ss.STAGE1B.setCaption(StageCaption(ss.stage));
    ss.STAGE1B.setVisible(true);
}

// Offers the same stage again: stage is left alone, and the points were already zeroed by EndGame.
// The points-to-win choices stay disabled.
void Try_Click(GameWindow& ss) {
    ss.Command1.setEnabled(true);
    ss.overPicture.setVisible(false);
    ss.Mwinpoint.setEnabled(false);
    ss.Frame1.setEnabled(false);
    ss.CYarinaosi.setEnabled(true);
    ss.START.setEnabled(true);
    ss.Mstart.setEnabled(true);
    ss.Mstop.setEnabled(true);
    ss.Myarinaosi.setEnabled(true);
    if (ss.stage >= 1 && ss.stage <= 5)
        ss.STAGE1B.setCaption(StageCaption(ss.stage));
    ss.STAGE1B.setVisible(true);
}

// Stops the rally and lets the next LabelTimer tick decide. With winPoints at 3 or less white
// wins, unless red has also reached it; with 5 the countdown runs and play goes on with white at
// 3.
void baseW_Click(GameWindow& ss) {
    ss.pointsW = 3;
    ss.LabelTimer.setEnabled(true);
    ss.Timer1.setEnabled(false);
}

} // namespace q2
