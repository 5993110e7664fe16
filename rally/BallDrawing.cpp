/*
 * Carries the ball between three surfaces: Picture3 is the clean background, Picture2 the back
 * buffer, Picture1 what shows. The ball's window starts 8 pixels up and left of it, one rally
 * step, so the place a ball going down or right has just left is cleaned too. Paddle widths go
 * straight to Picture1.
 */
#include "game/Game.h"
#include "game/SingleFloat.h"
#include "rally/Rally.h"

namespace q2 {

void EraseBallWindow(GameWindow& ss) {
    int x = ss.ballX - 8, y = ss.ballY - 8;
    Blt(ss.Picture2, x, y, ss.ballAreaW, ss.ballAreaH, ss.Picture3, x, y);
    Blt(ss.Picture1, x, y, ss.ballAreaW, ss.ballAreaH, ss.Picture2, x, y);
}

void DrawBallWindow(GameWindow& ss) {
    int x = ss.ballX - 8, y = ss.ballY - 8;
    Blt(ss.Picture2, x, y, ss.ballAreaW, ss.ballAreaH, ss.Picture3, x, y);
    DrawMaskedSprite(ss, ss.Picture2, ss.ballX, ss.ballY, ss.Picture4);
    Blt(ss.Picture1, x, y, ss.ballAreaW, ss.ballAreaH, ss.Picture2, x, y);
}

namespace {
// The erase needs the old width, so w changes only after it: from 75 to 30, the other order would
// leave 45 pixels of paddle on screen.
void SetWidth(GameWindow& ss, i16& x, i16& y, i16& w, i16 newW, plat::PictureBox& base) {
    Blt(ss.Picture1, x, y, w, 10, ss.Picture3, x, y);
    w = newW;
    Blt(ss.Picture1, x, y, w, 10, base, 0, 0);
}
} // namespace

void ChangePaddleWidths(GameWindow& ss, bool whiteHits) {
    if (whiteHits) {
        SetWidth(ss, ss.whiteX, ss.whiteY, ss.whiteW, 75, ss.baseW);
        SetWidth(ss, ss.redX, ss.redY, ss.redW, 30, ss.baseR);
    } else {
        SetWidth(ss, ss.redX, ss.redY, ss.redW, 70, ss.baseR);
        SetWidth(ss, ss.whiteX, ss.whiteY, ss.whiteW, 30, ss.baseW);
    }
}

void WarpBall(GameWindow& ss) {
    EraseBallWindow(ss);
    // The column is taken before the row from one generator, so swapping them moves the warps of a
    // given seed.
    ss.ballX = RandomColumn(ss);
    ss.ballY = RandomRow(ss);
    DrawMaskedSprite(ss, ss.Picture2, ss.ballX, ss.ballY, ss.Picture4); // no restore first
    int x = ss.ballX - 8, y = ss.ballY - 8;
    Blt(ss.Picture1, x, y, ss.ballAreaW, ss.ballAreaH, ss.Picture2, x, y);
}

i16 RandomColumn(GameWindow& ss) {
    return IntPart(MulF(ss.sys.random.next(), static_cast<float>(ss.Picture3.scaleWidth())));
}
i16 RandomRow(GameWindow& ss) {
    return IntPart(MulF(ss.sys.random.next(), static_cast<float>(ss.Picture3.scaleHeight())));
}

} // namespace q2
