// The help contents and the about window.
#include "options/Options.h"

namespace q2 {

namespace {

// Every control is built by put, whose call order is also the stacking order: Label2 starts at y
// 24, inside Label1's 8 to 33, and is drawn over it. Sizes are fixed to the 281 by 132 window; the
// OK button at 112 with height 20 ends exactly at its lower edge.
void DesignVersionForm(VersionForm& f) {
    auto put = [&](plat::Control& c, int x, int y, int w, int h) {
        f.version.add(c);
        c.setGeometry(x, y, w, h);
    };
    f.version.setCaption("Quendle 2 のﾊﾞｰｼﾞｮﾝ情報");
    f.version.setGeometry(0, 0, 281, 132);
    f.version.setFont(9);
    // Controls start out visible, so the form is hidden until VER_Click brings it to the front.
    f.version.setVisible(false);
    put(f.Image1, 8, 8, 32, 32);
    f.Image1.setPicture(WindowBitmaps().icon);
    put(f.Label1, 56, 8, 217, 25);
    f.Label1.setCaption("Quendle 2  Version 2.99792458");
    put(f.Label2, 56, 24, 217, 17);
    f.Label2.setCaption("この作品はフリーソフトウェアです。");
    put(f.Text1, 8, 48, 265, 18);
    f.Text1.setText("制作: Quendle 2 プロジェクト");
    put(f.Label3, 16, 72, 265, 17);
    f.Label3.setCaption("遊んでくれた皆さんに感謝します。");
    put(f.Text2, 8, 88, 265, 18);
    f.Text2.setText("遊び方はヘルプ (F6) にあります");
    put(f.Command1, 0, 112, 281, 20);
    f.Command1.setCaption("OK");
}

} // namespace

void HELPmokuji_Click(GameWindow& ss) {
    ss.sys.help.winHelp(ss.helpFile, plat::HelpViewer::HELP_CONTENTS, 0);
}

// The form is built on the first call and kept, so both hooks run once per form, wiring before the
// creation notice.
void VER_Click(GameWindow& ss) {
    if (!ss.version) {
        ss.version = std::make_unique<VersionForm>();
        DesignVersionForm(*ss.version);
        if (ss.wireVersionForm)
            ss.wireVersionForm(*ss.version);
        if (ss.onFormCreated)
            ss.onFormCreated(*ss.version);
    }
    ss.version->version.bringToFront(); // shown, or brought forward when already open
}

void version_Command1_Click(GameWindow& ss) {
    if (ss.version)
        ss.version->version.setVisible(false);
}

} // namespace q2
