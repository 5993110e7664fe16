#include "game/Game.h"
#include "rally/Rally.h"

namespace q2 {

void AwardPoint(GameWindow& ss) {
    ss.Picture1.refresh();
    ss.Timer1.setEnabled(false);
    ss.label.setCaption("Get!");
    ss.label.setVisible(true);
    ss.LabelTimer.setEnabled(true);
    ss.Command1.setEnabled(false);
    ss.Mstop.setEnabled(false);
    // A side that already has the points to win gets no more, so no lamp past the last.
    if (ss.pointsW >= ss.winPoints || ss.pointsR >= ss.winPoints)
        return;
    if (ss.ballY < 100) {
        ss.pointsW = static_cast<i16>(ss.pointsW + 1);
        ss.PointW(ss.pointsW).setVisible(true);
    } else {
        ss.pointsR = static_cast<i16>(ss.pointsR + 1);
        ss.PointR(ss.pointsR).setVisible(true);
    }
    ss.jamapic.setVisible(false);
}

} // namespace q2
