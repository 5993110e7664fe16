// The window as designed: every control's place, caption, look and start state, the
// timers with their design intervals and the menu tree. Form_Load runs after this.
#include "game/GameWindow.h"
#include "game/Texts.h"

#include "platform/Embedded.h"

#include <cmath>
#include <stdexcept>

namespace q2 {

namespace {

// Looks the name up among the embedded files and decodes it as a BMP. An empty result becomes an
// exception that carries the name, so a bad build stops at start-up instead of running with a
// blank sprite.
plat::Picture loadBitmap(const char* name) {
    plat::EmbeddedFile f = plat::embeddedFile(name);
    plat::Picture p = plat::decodeBmp(f.data, f.size);
    if (!p)
        throw std::runtime_error(std::string("bitmap missing from the build: ") + name);
    return p;
}

// Places a control inside its container, given in pixels; twip containers get twips.
template <class C> C& put(plat::Control& parent, C& c, int x, int y, int w, int h) {
    parent.add(c);
    // The scale is read from the parent at the moment of the call, so a container's
    // setUnitsPerPixel must come before its children are placed. With 15 units per pixel, an x of
    // 40 is stored as 600.
    int u = parent.unitsPerPixel();
    c.setGeometry(x * u, y * u, w * u, h * u);
    return c;
}

// Made to wrap put(): put() returns the control it placed, so one statement can place a control
// and dress it. A colour of 0, used for most buttons, is black.
void text(plat::Control& c, const std::string& caption, int size, bool bold, plat::Colour fore,
          plat::Align a = plat::Align::Left) {
    c.setCaption(caption);
    c.setFont(size, bold);
    c.setForeColour(fore);
    c.setAlign(a);
}

constexpr plat::Colour kWindowBack = RGB(24, 28, 44);
constexpr plat::Colour kWhiteText = RGB(236, 236, 244);
constexpr plat::Colour kSoftText = RGB(170, 176, 200);
constexpr plat::Colour kGold = RGB(255, 214, 90);

} // namespace

const Bitmaps& WindowBitmaps() {
    // The bitmaps load on the first call and are shared from then on. If one load throws, the
    // static stays uninitialised and the next call tries again. The names are matched to the
    // fields of Bitmaps by position, so both lists must keep the same order.
    static const Bitmaps b{
        loadBitmap("court.bmp"),    loadBitmap("bigB.bmp"),   loadBitmap("smallB.bmp"),
        loadBitmap("white.bmp"),    loadBitmap("whiteT.bmp"), loadBitmap("whiteR.bmp"),
        loadBitmap("red.bmp"),      loadBitmap("redT.bmp"),   loadBitmap("redR.bmp"),
        loadBitmap("bar.bmp"),      loadBitmap("pointW.bmp"), loadBitmap("pointR.bmp"),
        loadBitmap("lamp.bmp"),     loadBitmap("logo.bmp"),   loadBitmap("titleart.bmp"),
        loadBitmap("endtitle.bmp"), loadBitmap("icon.bmp")};
    return b;
}

// A sign or a space counts as a non-digit: "12a" gives 12, while "-3" and " 7" both give 0.
i16 CaptionValue(const plat::Control& c) {
    // Read as a number the way the captions were written: leading digits, else 0.
    int v = 0;
    for (char ch : c.caption()) {
        if (ch < '0' || ch > '9')
            break;
        v = v * 10 + (ch - '0');
        if (v > 32767)
            break;
    }
    return static_cast<i16>(v);
}

// Each pointer is followed without a test, so callers pass addresses of existing members and never
// null.
void SetEnabled(bool on, std::initializer_list<plat::Control*> controls) {
    for (plat::Control* c : controls)
        c->setEnabled(on);
}

// The counterpart of CaptionValue: a number from 0 to 32767 written here reads back unchanged, but
// a negative one reads back as 0 because of its sign.
void SetCaptionValue(plat::Control& c, int v) {
    c.setCaption(std::to_string(v));
}

// Rounds to nearest, with ties going to the even number in the default rounding mode: 2.5 gives 2
// and 3.5 gives 4. The result has to fit 16 bits; callers keep to that range.
i16 CInt(double v) {
    return static_cast<i16>(std::nearbyint(v));
}
// Rounds down, not towards zero: -0.5 gives -1, where CInt gives 0. The two are not
// interchangeable for negative values.
i16 IntPart(double v) {
    return static_cast<i16>(std::floor(v));
}

// The returned reference points into a static table and stays valid for the whole run. A stage
// outside 1 to 5, such as the 0 of a two-player match, falls back to entry 0 instead of reading
// past the table.
const std::string& StageCaption(int stage) {
    static const std::string captions[] = {
        "",
        "    STAGE1 地球人　　　　　ゲーム開始(F1)",
        "    STAGE2 火星人　　　　　ゲーム開始(F1)",
        "    STAGE3 金星人　　　　　ゲーム開始(F1)",
        " STAGE4 プレアデス星人　　ゲーム開始(F1)",
        " STAGE5 レティクル星人　　ゲーム開始(F1)",
    };
    return captions[(stage >= 1 && stage <= 5) ? stage : 0];
}

GameWindow::~GameWindow() {
    // The music device outlives the window; a piece that ends later must not report here.
    MMControl1.onDone = nullptr;
}

// Timer3 is the one timer that starts switched on; the rest wait for a handler to enable them. In
// the body, the order of the put() calls matters as well as their numbers, because controls added
// later to a container lie in front of earlier ones.
GameWindow::GameWindow(const Platform& p)
    : sys(p), MMControl1(p.music), Timer1(p.timers, "Timer1", 0, false),
      SMASHwT(p.timers, "SMASHwT", 10, false), TOMEItimer(p.timers, "TOMEItimer", 10, false),
      Random(p.timers, "Random", 10, false), st1Timer(p.timers, "st1Timer", 10, false),
      Timer2(p.timers, "Timer2", 1000, false), Timer3(p.timers, "Timer3", 1000, true),
      LabelTimer(p.timers, "LabelTimer", 500, false), Timer4(p.timers, "Timer4", 2000, false),
      Timer5(p.timers, "Timer5", 3000, false), Timer6(p.timers, "Timer6", 8000, false) {
    // Fetched before any control is placed. If a bitmap is missing, the exception leaves the
    // constructor here; the members are destroyed, but ~GameWindow does not run.
    const Bitmaps& bmp = WindowBitmaps();

    // The window. Picture boxes start in twips, as designed; Form_Load switches the court
    // surfaces and sprites to pixels.
    ss.setCaption("Quendle2");
    // Placed directly because the window has no container to scale by. The width of 419 is the 280
    // of the court plus the 139 of the side panel.
    ss.setGeometry(0, 0, 419, 425);
    ss.setBackColour(kWindowBack);
    ss.setFont(9);

    // Court and its overlays, bottom to top.
    put(ss, Picture1, 0, 0, 280, 420).setUnitsPerPixel(15);
    put(ss, Picture2, 0, 0, 280, 420).setVisible(false);
    Picture2.setUnitsPerPixel(15);
    put(ss, jamapic, 8, 32, 265, 321).setVisible(false);
    jamapic.setUnitsPerPixel(15);
    jamapic.setBackColour(RGB(34, 30, 52));
    jamapic.setBorder(true);
    text(put(ss, label, 40, 176, 201, 65), "Get!", 36, true, kGold, plat::Align::Centre);
    label.setVisible(false);
    text(put(ss, labelR, 56, 56, 185, 57), "Winner", 30, true, RGB(255, 110, 110),
         plat::Align::Centre);
    labelR.setVisible(false);
    text(put(ss, LabelW, 48, 328, 193, 57), "Winner", 30, true, kWhiteText, plat::Align::Centre);
    LabelW.setVisible(false);

    // The message and the button are children of this panel, so showing or hiding the panel takes
    // both along. StartRally relies on that and hides just the panel; stPicture below works the
    // same way.
    put(ss, overPicture, 16, 152, 241, 105).setVisible(false);
    overPicture.setBackColour(RGB(70, 20, 28));
    overPicture.setBorder(true);
    text(put(overPicture, gover, 8, 12, 225, 40), "Game over", 24, true, RGB(255, 150, 150),
         plat::Align::Centre);
    text(put(overPicture, Try, 56, 62, 129, 29), "Try again", 10, false, 0);

    put(ss, stPicture, 8, 144, 257, 137).setVisible(false);
    stPicture.setBackColour(RGB(20, 40, 80));
    stPicture.setBorder(true);
    text(put(stPicture, clear, 8, 10, 241, 36), "Stage1 clear!", 20, true, kGold,
         plat::Align::Centre);
    text(put(stPicture, password, 8, 54, 241, 22), "next stage's pass word: st2", 11, false,
         kWhiteText, plat::Align::Centre);
    text(put(stPicture, next, 48, 92, 161, 29), "Go to next stage", 10, false, 0);

    text(put(ss, STAGE1B, 48, 168, 193, 65), StageCaption(1), 11, true, 0);
    STAGE1B.setVisible(false);

    // Sprite pictures: sized to their bitmaps; only baseR and baseW are ever seen.
    struct Sprite {
        // References, so the loop below changes the window's own boxes and shares the loaded
        // bitmaps instead of copying either.
        plat::PictureBox& box;
        const plat::Picture& pic;
        int x, y;
    };
    for (const Sprite& s : {Sprite{Bbar, bmp.bar, 0, 0}, Sprite{baseR, bmp.red, 288, 8},
                            Sprite{baseW, bmp.white, 288, 408}, Sprite{bigB, bmp.bigB, 0, 0},
                            Sprite{smallB, bmp.smallB, 0, 0}, Sprite{REDr, bmp.redR, 0, 0},
                            Sprite{WHITEr, bmp.whiteR, 0, 0}, Sprite{REDt, bmp.redT, 0, 0},
                            Sprite{WHITEt, bmp.whiteT, 0, 0}, Sprite{RED, bmp.red, 0, 0},
                            Sprite{WHITE, bmp.white, 0, 0}}) {
        // The 70 by 10 is a provisional size that autosizing replaces with the bitmap's own.
        put(ss, s.box, s.x, s.y, 70, 10);
        s.box.setUnitsPerPixel(15);
        s.box.setAutoSize(true);
        s.box.setPicture(s.pic);
        // Compares addresses, which works because box refers to the member itself. For the other
        // nine sprites the box is a hidden picture store that drawing code copies from.
        s.box.setVisible(&s.box == &baseR || &s.box == &baseW);
    }
    put(ss, Picture3, 0, 0, 280, 420).setVisible(false);
    Picture3.setUnitsPerPixel(15);
    Picture3.setAutoSize(true);
    Picture3.setPicture(bmp.court);
    // Holds the ball picture in use. Its 62 rows are two halves of 31, the layout DrawMaskedSprite
    // expects, and 31 is also the ball size StartRally sets. PauseOrResume compares this picture
    // with smallB's to tell which ball is in play.
    put(ss, Picture4, 0, 0, 31, 62).setVisible(false);
    Picture4.setUnitsPerPixel(15);
    Picture4.setAutoSize(true);
    Picture4.setPicture(bmp.bigB);

    // Side panel.
    for (int i = 1; i <= 5; ++i) {
        // Steps of 24 for a width of 17 leave gaps of 7 pixels: the first lamp starts at 288 and
        // the fifth at 384.
        put(ss, daiR(i), 288 + 24 * (i - 1), 24, 17, 17).setPicture(bmp.lamp);
        put(ss, daiW(i), 288 + 24 * (i - 1), 384, 17, 17).setPicture(bmp.lamp);
        // Each point marker is a child of its lamp and covers it completely, so it can be seen
        // only while that lamp is visible too.
        put(daiR(i), PointR(i), 0, 0, 17, 17).setPicture(bmp.pointR);
        put(daiW(i), PointW(i), 0, 0, 17, 17).setPicture(bmp.pointW);
        PointR(i).setVisible(false);
        PointW(i).setVisible(false);
        // Three lamps match the three points to win selected at the end of this constructor.
        daiR(i).setVisible(i <= 3);
        daiW(i).setVisible(i <= 3);
    }
    text(put(ss, Label23, 296, 40, 22, 24), "0", 14, true, kGold);
    text(put(ss, Label24, 296, 352, 22, 24), "0", 14, true, kGold);
    text(put(ss, Label25, 320, 48, 97, 14), "←ｽﾏｯｼｭﾎﾟｲﾝﾄ", 9, false, kSoftText);
    text(put(ss, Label26, 320, 360, 97, 14), "←ｽﾏｯｼｭﾎﾟｲﾝﾄ", 9, false, kSoftText);
    text(put(ss, Frame1, 288, 80, 129, 57), "勝ちポイント", 9, false, kWhiteText);
    text(put(Frame1, Label1, 8, 16, 120, 14), "1  2  3  4  5", 9, false, kWhiteText);
    // Positions count from Frame1's corner, giving 8, 32, 56, 80 and 104. As children of the
    // frame, the options are locked and unlocked together with it, which is how StartRally and
    // Retry control the choice.
    for (int k = 1; k <= 5; ++k)
        put(Frame1, Owinpoint(k), 8 + 24 * (k - 1), 32, 17, 17);
    // The captions here and on Command3 are the ones their click handlers put back when the switch
    // returns to 0, so they belong to the 10 ms interval and the factor 1.
    text(put(ss, Command4, 288, 144, 33, 25), "遅", 10, false, 0);
    text(put(ss, Command2, 336, 144, 33, 25), "Ｔ", 10, false, 0);
    text(put(ss, Command3, 384, 144, 33, 25), "易", 10, false, 0);
    put(ss, rb, 288, 176, 129, 41).setBackColour(0x0000FF);
    rb.setBorder(true);
    text(put(ss, START, 288, 224, 129, 25), "ゲーム開始(F1)", 9, false, 0);
    text(put(ss, CYarinaosi, 288, 256, 129, 25), "やり直し(F2)", 9, false, 0);
    text(put(ss, Command1, 288, 288, 129, 25), "一時停止(F3)", 9, false, 0);
    text(put(ss, Cend, 288, 320, 129, 25), "終了(F5)", 9, false, 0);
    // Locked because the title screen comes up first; UnlockTwoPlayerMatch enables all four when a
    // two-player match is chosen.
    SetEnabled(false, {&START, &CYarinaosi, &Command1, &Cend});

    // The ending panel (pixel scale inside), hidden until the ending.
    put(ss, ENDFORM, 280, 0, 139, 425).setVisible(false);
    ENDFORM.setBackColour(RGB(6, 6, 16));
    text(put(ENDFORM, Label13, 0, 136, 139, 24), "2035年", 14, true, kWhiteText,
         plat::Align::Centre);
    text(put(ENDFORM, Label17, 0, 200, 139, 24), "12月1日", 14, true, kWhiteText,
         plat::Align::Centre);
    text(put(ENDFORM, Label18, 0, 264, 139, 24), "人類は勝利した。", 12, true, kGold,
         plat::Align::Centre);
    for (int i = 0; i <= 1; ++i) {
        // Page 0 starts at 416, with just its top 9 rows inside the 425-high panel; page 1 starts
        // at 700, wholly below it. The x of -8 cancels the labels' own 8, which lines them up with
        // the panel's left edge.
        put(ENDFORM, Picture7(i), -8, i == 0 ? 416 : 700, 145, 161);
        Picture7(i).setBackColour(RGB(6, 6, 16));
        text(put(Picture7(i), contents(i), 8, 8, 129, 20), i == 0 ? "製作総指揮" : "監督", 11, true,
             kGold, plat::Align::Centre);
        // The name indices are split over the pages: page 0 takes 0, 6 and 7, page 1 takes 1, 8
        // and 9.
        text(put(Picture7(i), namae(i), 8, 40, 129, 20), texts::CreditName(i == 0 ? 0 : 1), 10,
             false, kWhiteText, plat::Align::Centre);
        text(put(Picture7(i), Label14(i), 8, 72, 129, 20), "提供者", 10, false, kSoftText,
             plat::Align::Centre);
        text(put(Picture7(i), Label15(i), 8, 96, 129, 20), texts::CreditName(i == 0 ? 6 : 8), 10,
             false, kWhiteText, plat::Align::Centre);
        text(put(Picture7(i), Label16(i), 8, 120, 129, 20), texts::CreditName(i == 0 ? 7 : 9), 10,
             false, kWhiteText, plat::Align::Centre);
        Label14(i).setVisible(false);
        Label15(i).setVisible(false);
        Label16(i).setVisible(false);
    }
    // Page 1 has one name more than page 0. At 144 with a height of 17 it ends exactly at the
    // page's lower edge of 161.
    text(put(Picture7(1), Label22, 8, 144, 129, 17), texts::CreditName(10), 10, false, kWhiteText,
         plat::Align::Centre);
    Label22.setVisible(false);
    text(put(ENDFORM, Label11, 0, 160, 80, 24), "制作", 14, true, kGold, plat::Align::Centre);
    text(put(ENDFORM, Label12, 0, 200, 180, 24), texts::CreditName(11), 12, true, kWhiteText,
         plat::Align::Centre);
    Label11.setVisible(false);
    Label12.setVisible(false);
    put(ENDFORM, Image3, 0, 150, 256, 57).setPicture(bmp.endTitle);
    Image3.setVisible(false);
    text(put(ENDFORM, Label19, 0, 400, 185, 17), "ENDING PASS WORD : QRV", 10, true, kWhiteText,
         plat::Align::Centre);
    Label19.setVisible(false);

    // The title screen, in front of everything; its inside is in twips.
    put(ss, Picture5, 0, 0, 419, 433);
    // Has to precede the children below, since put() multiplies their pixel positions by this
    // value.
    Picture5.setUnitsPerPixel(15);
    Picture5.setBackColour(RGB(8, 10, 30));
    put(Picture5, Image1, 40, 20, 340, 110).setPicture(bmp.logo);
    put(Picture5, Image2, 130, 138, 160, 80).setPicture(bmp.titleArt);
    text(put(Picture5, Label2, 80, 226, 249, 16), "Version 2.99792458", 9, false, kSoftText,
         plat::Align::Centre);
    text(put(Picture5, Label21, 80, 246, 249, 16), texts::TitleCredit, 9, false, kSoftText,
         plat::Align::Centre);
    text(put(Picture5, Label27, 336, 368, 80, 14), texts::TitleNote1, 8, false, kSoftText);
    text(put(Picture5, Label28, 336, 384, 80, 30), texts::TitleNote2, 8, false, kSoftText);
    text(put(Picture5, Label20, 336, 304, 80, 20), "PASS WORD", 9, true, kWhiteText);
    put(Picture5, Text1, 336, 328, 65, 25);
    text(put(Picture5, manvsman, 80, 288, 249, 25), "vs MODE(&M)", 10, false, 0);
    text(put(Picture5, Command6, 80, 320, 249, 25), "vs CPU MODE(&C)", 10, false, 0);
    text(put(Picture5, Command5, 80, 352, 249, 25), "STORY(&S)", 10, false, 0);
    text(put(Picture5, Tend, 80, 384, 249, 25), "END(F5)", 10, false, 0);

    // Last child of the title screen, so the story hides the logo and the mode buttons once it is
    // shown.
    put(Picture5, Picture6, 0, 0, 409, 433).setVisible(false);
    Picture6.setUnitsPerPixel(15);
    Picture6.setBackColour(RGB(0, 0, 0));
    put(Picture6, Picture8, 0, 0, 409, 425);
    // In twips, as Picture6 has 15 units per pixel: 6300 is 420 pixels. The first story line sits
    // 20 pixels further down, at 440, just outside Picture6's height of 433, so no text shows at
    // first.
    Picture8.setTop(6300);
    Picture8.setUnitsPerPixel(15);
    Picture8.setBackColour(RGB(0, 0, 0));
    // Ordered by story line, as the index picks the text and the height. Lines are 56 pixels apart
    // and 48 high; the seventh starts at 356 and ends at 404, inside the 425 of Picture8.
    plat::Label* story[] = {&Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9};
    for (int i = 0; i < 7; ++i)
        text(put(Picture8, *story[i], 24, 20 + 56 * i, 361, 48), texts::StoryLine(i), 13, false,
             kWhiteText);
    // A child of Picture6, not of Picture8, so it keeps its place when Picture8 is moved.
    text(put(Picture6, Label10, 40, 184, 305, 33),
         "この作品はフィクションであり、実在する人物団体とは一切関係ありません。", 9, false,
         kWhiteText);

    // Menus.
    auto menu = [](plat::MenuItem& m, const char* caption,
                   const char* key = "") -> plat::MenuItem& {
        m.setCaption(caption);
        m.setShortcut(key);
        return m;
    };
    ss.menus = {&Mgame, &Msettei, &HELP};
    // Disabled while the title is up. Mgame is one of the MatchControls, which lock and unlock it
    // as a whole.
    menu(Mgame, "ゲーム(&G)").setEnabled(false);
    for (plat::MenuItem* m : {&Mstart, &Myarinaosi, &Mstop, &gotitle, &kugiri, &Mend})
        Mgame.add(*m);
    menu(Mstart, "ゲーム開始", "F1");
    menu(Myarinaosi, "ゲームやり直し", "F2");
    menu(Mstop, "一時停止", "F3");
    menu(gotitle, "タイトルへ戻る", "F4");
    kugiri.setSeparator(true);
    menu(Mend, "終了", "F5");
    menu(Msettei, "設定(&S)");
    for (plat::MenuItem* m : {&Mbgm, &Mkoukaon, &Mwinpoint})
        Msettei.add(*m);
    // The mark is the setting itself: manvsman_Click reads it to decide whether to start the
    // music.
    menu(Mbgm, "BGM", "Ctrl+B").setChecked(true);
    menu(Mkoukaon, "効果音", "Ctrl+K").setChecked(true);
    menu(Mwinpoint, "勝ちポイント(&P)").setEnabled(false);
    for (int k = 1; k <= 5; ++k) {
        Mwinpoint.add(WP(k));
        std::string d = std::to_string(k);
        // For k = 3 the caption is "3(&3)"; the ampersand makes the digit the item's access key.
        WP(k).setCaption(d + "(&" + d + ")");
    }
    menu(HELP, "ヘルプ(&H)");
    HELP.add(menu(HELPmokuji, "目次", "F6"));
    HELP.add(menu(VER, "バージョン情報(&A)"));

    // Design selections: three points to win (no Click handler is wired yet).
    Owinpoint(3).setValue(true);
    // The menu mark, the option button and the number of visible lamps each hold the default
    // separately, so a different default must be set in all three places.
    WP(3).setChecked(true);
}

} // namespace q2
