// The ending: the last court picture with the paddles drawn in, an epilogue, then two
// credit sheets rolling up one pixel a tick with three still scenes, and the last credit.
#include "ending/Ending.h"
#include "game/Game.h"
#include "game/Texts.h"
#include "options/Options.h"

namespace q2 {

namespace {

void Bar(GameWindow& ss, plat::PictureBox& bar, int x, int y) {
    Blt(ss.Picture2, x, y, 70, 10, bar, 0, 0);
}

// Copies the same rectangle back from Picture3, which has to hold the bare background at the same
// coordinates as Picture2.
void Erase(GameWindow& ss, int x, int y, int w, int h) {
    Blt(ss.Picture2, x, y, w, h, ss.Picture3, x, y);
}

// Writes the position into the window's shared ballX and ballY, so whatever the game had there is
// lost.
void Ball(GameWindow& ss, i16 x, i16 y) {
    ss.ballX = x;
    ss.ballY = y;
    DrawMaskedSprite(ss, ss.Picture2, ss.ballX, ss.ballY, ss.Picture4);
}

void Scene1(GameWindow& ss) {
    // Clears the whole court, since the paddles StartEnding drew can stand anywhere. The later
    // scenes erase only what the scene before them drew.
    Erase(ss, 0, 0, ss.courtWidth, ss.courtHeight);
    Ball(ss, 100, 30);
    Bar(ss, ss.RED, 100, 30);
    Bar(ss, ss.WHITE, 100, 390);
    ss.Picture2.refresh();
}

void Scene2(GameWindow& ss) {
    // These three rectangles are the places Scene1 used for its white bar, ball and red bar. Move
    // something there and it must move here too, or a remnant stays in the picture.
    Erase(ss, 100, 390, 70, 10);
    Erase(ss, 100, 30, ss.ballAreaW, ss.ballAreaH);
    Erase(ss, 100, 30, 70, 10);
    ss.Picture4.setAutoSize(true);
    ss.Picture4.setPicture(ss.smallB.picture());
    ss.ballW = ss.ballH = 9;
    Ball(ss, 200, 300);
    Bar(ss, ss.RED, 80, 20);
    Bar(ss, ss.WHITEr, 150, 390);
    ss.Picture2.refresh();
}

void Scene3(GameWindow& ss) {
    // Undoes Scene2 at its own coordinates, so the scenes work only in the order 1, 2, 3.
    Erase(ss, 150, 390, 70, 10);
    Erase(ss, 200, 300, ss.ballAreaW, ss.ballAreaH);
    Erase(ss, 80, 20, 70, 10);
    ss.Picture4.setAutoSize(true);
    ss.Picture4.setPicture(ss.bigB.picture());
    // The size goes with the picture set just above and is changed before Ball draws with it.
    ss.ballW = ss.ballH = 31;
    Ball(ss, 150, 80);
    Bar(ss, ss.Bbar, 130, 20);
    Bar(ss, ss.WHITE, 130, 390);
    ss.Picture2.refresh();
}

// Left = ScaleWidth of the panel / 2 - own width / 2.
void CentreInEnding(GameWindow& ss, plat::Control& c) {
    c.setLeft(CInt(ss.ENDFORM.scaleWidth() / 2.0 - c.width() / 2.0));
}

void ShowNames(GameWindow& ss, int i, bool show) {
    ss.Label14(i).setVisible(show);
    ss.Label15(i).setVisible(show);
    ss.Label16(i).setVisible(show);
}

void Relayout(GameWindow& ss) {
    ss.Picture7(0).setTop(430);
    ss.Picture7(1).setTop(700);
    ss.ENDFORM.setLeft(0);
    ss.ENDFORM.setWidth(431);
    ss.Picture7(0).setWidth(180);
    // Centring reads the current widths of the form and the sheet, so both are set before this
    // call.
    CentreInEnding(ss, ss.Picture7(0));
    ss.contents(0).setWidth(160);
    ss.contents(0).setCaption("グラフィック");
    ss.namae(0).setCaption(texts::CreditName(5));
    ShowNames(ss, 0, true);
    ss.Picture7(1).setWidth(160);
    CentreInEnding(ss, ss.Picture7(1));
    ss.contents(1).setCaption("音楽");
    ss.namae(1).setVisible(false);
    ShowNames(ss, 1, true);
    ss.Label22.setVisible(true);
}

// Called after the caller has put sheet i back at 430, so a page may override that place. The page
// number counts the crossings of both sheets together, not of each.
void PageAction(GameWindow& ss, int page, int i) {
    switch (page) {
    case 1:
        ss.contents(i).setCaption("演出");
        ss.namae(i).setCaption(texts::CreditName(2));
        Scene1(ss);
        break;
    case 2:
        ss.contents(i).setCaption("プログラム");
        ss.namae(i).setCaption(texts::CreditName(3));
        Scene2(ss);
        break;
    case 3:
        ss.contents(i).setCaption("効果音");
        ss.namae(i).setCaption(texts::CreditName(4));
        Scene3(ss);
        break;
    case 4:
    case 7:
        // Replaces the 430 just set. From 3000 the sheet needs 3165 ticks to reach -165, which
        // keeps it out of the way while the other one rolls; after page 4, Relayout fetches it
        // back.
        ss.Picture7(i).setTop(3000);
        break;
    case 5:
        Relayout(ss);
        break;
    case 6:
        // Index 0 is fixed because sheet 0 crosses first after Relayout: 595 ticks from 430 to
        // -165, against 865 from 700 for sheet 1. Sheet 1 then gives page 7, and sheet 0 crosses
        // again for page 8.
        ss.contents(0).setWidth(150);
        ss.contents(0).setCaption("制作協力者");
        ss.namae(0).setCaption(texts::CreditName(12));
        ShowNames(ss, 0, false);
        break;
    case 8:
        CentreInEnding(ss, ss.Label11);
        CentreInEnding(ss, ss.Label12);
        ss.Label11.setVisible(true);
        ss.Label12.setVisible(true);
        // Ends the roll: no later tick moves the sheets or counts a page, and Timer6 carries on
        // from here.
        ss.Timer5.setEnabled(false);
        ss.Timer6.setEnabled(true);
        break;
    default:
        break;
    }
}

} // namespace

void StartEnding(GameWindow& ss, EndingForm form) {
    ss.MMControl1.command("close");
    if (form == EndingForm::FinalStage) {
        // After the final stage the paddles are drawn where play left them; the password form uses
        // fixed places instead.
        Blt(ss.Picture2, ss.redX, ss.redY, ss.redW, 10, ss.baseR, 0, 0);
        Blt(ss.Picture2, ss.whiteX, ss.whiteY, ss.whiteW, 10, ss.baseW, 0, 0);
    } else {
        Blt(ss.Picture2, 100, 390, ss.whiteW, 10, ss.baseW, 0, 0);
        Blt(ss.Picture2, 100, 20, ss.redW, 10, ss.baseR, 0, 0);
    }
    // The result captions of the last game would stand over the ending's scenes.
    for (plat::Label* caption : {&ss.label, &ss.labelR, &ss.LabelW})
        caption->setVisible(false);
    ss.Timer5.setEnabled(true);
    ss.ENDFORM.setVisible(true);
    ss.Picture1.setVisible(false);
    ss.Picture2.move(0, 0);
    ss.Picture2.setVisible(true);
    ss.Mgame.setEnabled(false);
    ss.Msettei.setEnabled(false);
    ss.HELP.setEnabled(false);
    if (form == EndingForm::Password)
        ss.Picture5.setVisible(false);
}

void Timer5_Timer(GameWindow& ss) {
    i16& started = ss.local.endingStarted;
    i16& page = ss.local.endingPage;
    // One-time set-up on the first tick: the epilogue labels go, the music starts if the menu has
    // it on, and the interval drops to 10 for the roll.
    if (started == 0) {
        ss.Timer5.setInterval(10);
        ss.Label13.setVisible(false);
        ss.Label17.setVisible(false);
        ss.Label18.setVisible(false);
        if (ss.Mbgm.checked())
            StartMusic(ss, "air.mid", "open", false);
        started = static_cast<i16>(started + 1);
    }
    ss.Picture7(0).setTop(ss.Picture7(0).top() - 1);
    ss.Picture7(1).setTop(ss.Picture7(1).top() - 1);
    for (int i = 0; i <= 1; ++i) {
        if (ss.Picture7(i).top() <= -165) {
            // The reset comes before PageAction so that pages 4, 5 and 7 can place the sheets
            // themselves.
            ss.Picture7(i).setTop(430);
            page = static_cast<i16>(page + 1);
            PageAction(ss, page, i);
        }
    }
}

} // namespace q2
