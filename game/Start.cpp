// Start-up, the court reset of every rally, and closing the window.
#include "game/Game.h"

namespace q2 {

// The order matters: picture sizes are settled first, the court surfaces copy them, and ResetCourt
// then measures and draws on those surfaces.
void Form_Load(GameWindow& ss) {
    ss.sys.process.makeProgramFolderCurrent();
    ss.helpFile = "zqhelp.hlp";
    ss.stage = 1;
    ss.winPoints = 3;
    ss.cpuFactor = 1.0f;
    ss.sys.random.seedAtLoad();
    ss.redLeft = ss.redRight = ss.whitePush = ss.redPush = ss.redCharge = ss.whiteCharge = False;
    ss.ss.setUnitsPerPixel(1);
    for (plat::PictureBox* p :
         {&ss.Bbar, &ss.baseR, &ss.baseW, &ss.bigB, &ss.smallB, &ss.REDr, &ss.WHITEr, &ss.REDt,
          &ss.WHITEt, &ss.RED, &ss.WHITE, &ss.Picture3, &ss.Picture4}) {
        // Pixel units and auto-size give each picture box its bitmap's size. Only baseR and baseW
        // stay visible; the others serve as hidden sources for drawing.
        p->setUnitsPerPixel(1);
        p->setAutoSize(true);
        p->setVisible(p == &ss.baseR || p == &ss.baseW);
    }
    ss.Picture1.setUnitsPerPixel(1);
    // Both court surfaces take their size from the background Picture3, so this must follow the
    // loop that auto-sizes it.
    ss.Picture1.setWidth(ss.Picture3.width());
    ss.Picture1.setHeight(ss.Picture3.height());
    ss.Picture1.sizeSurfaceToControl();
    ss.Picture2.setUnitsPerPixel(1);
    ss.Picture2.setWidth(ss.Picture3.width());
    ss.Picture2.setHeight(ss.Picture3.height());
    ss.Picture2.sizeSurfaceToControl();
    ss.Picture2.setVisible(false);
    ss.Picture5.move(0, 0);
    ResetCourt(ss);
    ss.Timer1.setInterval(10);
}

// Puts paddles, ball and back buffer in their opening state; the score and the stage are not
// touched.
void ResetCourt(GameWindow& ss) {
    ss.courtWidth = CInt(ss.Picture2.scaleWidth());
    ss.courtHeight = CInt(ss.Picture2.scaleHeight());
    Blt(ss.Picture2, 0, 0, ss.courtWidth, ss.courtHeight, ss.Picture3, 0, 0);
    ss.redW = 70;
    ss.whiteW = 70;
    ss.ballW = 31;
    ss.ballH = 31;
    ss.redX = 100;
    ss.redFrontY = 30;
    ss.redY = 20;
    ss.whiteX = 100;
    ss.whiteY = 390;
    ss.ballX = 125;
    ss.ballY = 195;
    // One value serves both axes, so the ball leaves diagonally: 8 sends it right and down towards
    // white at 390, -8 left and up towards red at 20.
    i16 serve = ss.sys.random.next() > 0.5f ? 8 : -8;
    ss.ballDX = serve;
    ss.ballDY = serve;
    // The ball's area is 16 pixels larger than the ball each way, 47 for a ball of 31.
    ss.ballAreaW = static_cast<i16>(ss.ballW + 16);
    ss.ballAreaH = static_cast<i16>(ss.ballH + 16);
    DrawMaskedSprite(ss, ss.Picture2, ss.ballX, ss.ballY, ss.Picture4);
}

void Form_Unload(GameWindow& ss) {
    ss.MMControl1.command("CLOSE");
    ss.sys.help.winHelp(ss.helpFile, plat::HelpViewer::HELP_QUIT, 0);
    // The about window exists only after its first use, so the pointer may still be null here.
    if (ss.version)
        ss.version->version.setVisible(false);
    ss.sys.process.end();
}

} // namespace q2
