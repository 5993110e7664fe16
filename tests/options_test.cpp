// Sound and music, passwords and game entry, points to win, help and the about box.
#include "options/Options.h"
#include "rally/Rally.h"
#include "tests/Fixture.h"

namespace q2::test {
namespace {

using Log = std::vector<std::string>;

// The silent part would also pass if nothing ever hit a wall, so the test ends by switching
// effects back on and repeating the bounce, which must then log exactly one sound.
TEST(Sound, NoEffectAtAllWhileEffectsAreOff) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    manvsman_Click(ss);
    Mkoukaon_Click(ss);
    EXPECT_FALSE(ss.Mkoukaon.checked());
    g.random.push(0.9f);
    START_Click(ss);
    ss.ballX = 0; // a wall bounce, then a plain return at the white paddle
    g.advance(300);
    g.random.push(0.9f);
    ss.ballY = 400;
    g.advance(2000);
    EXPECT_TRUE(g.wave.played.empty());
    Mkoukaon_Click(ss);
    ss.ballX = 0;
    ss.ballY = 200;
    // The ball step is called directly rather than by advancing the clock, so a single bounce is
    // logged.
    Timer1_Timer(ss);
    EXPECT_EQ(g.wave.played, (Log{"can.wav"}));
}

// The log is compared word for word, including upper and lower case, since starting a match says
// OPEN while the music switch says open.
TEST(Sound, MusicStartPointsWithTheirExactCommandWords) {
    struct Case {
        const char* name;
        void (*act)(GameWindow&);
        Log want;
    };
    const Case cases[] = {
        {"two-player match", manvsman_Click, {"file findout.mid", "OPEN", "PLAY", "notify"}},
        {"stages", Command6_Click, {"file findout.mid", "OPEN", "PLAY", "notify"}},
        {"music switched off", Mbgm_Click, {"close"}},
    };
    for (const Case& c : cases) {
        HeadlessGame g;
        // The count is taken after the game has been built, so only folder changes made by the
        // action itself are measured.
        int folder = g.process.folderChanges;
        c.act(g.ss());
        EXPECT_EQ(g.music.log, c.want) << c.name;
        // A log of more than one word means that a piece was started, which must make the program
        // folder current once because the file is named without a path. Switching off logs just
        // close and is not held to this.
        if (c.want.size() > 1) {
            EXPECT_EQ(g.process.folderChanges, folder + 1) << "program folder made current";
        }
    }
}

// No game is started here; the stage number alone picks the piece. The first click switches music
// off and logs close, the second switches it on and opens the piece: t_kjm_05.mid for stage 5,
// findout.mid for 0 and 3.
TEST(Sound, SwitchingMusicOnFollowsTheStageWhateverTheScreen) {
    for (int stage : {0, 3, 5}) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        ss.stage = static_cast<i16>(stage);
        Mbgm_Click(ss);
        Mbgm_Click(ss);
        EXPECT_TRUE(ss.Mbgm.checked());
        EXPECT_EQ(
            g.music.log,
            (Log{"close", std::string("file ") + (stage == 5 ? "t_kjm_05.mid" : "findout.mid"),
                 "open", "PLAY", "notify"}));
    }
}

TEST(Sound, APieceRestartsOnlyWhenItEndedOnItsOwn) {
    HeadlessGame g;
    manvsman_Click(g.ss());
    // The start commands are dropped so that the log shows just what the end reports cause.
    g.music.log.clear();
    // Codes 4 and 2 must leave the log empty. Code 1 is the one taken as a natural end, and it
    // plays the same piece from 0 with a new notify, so that the next end is reported as well.
    g.music.done(4);
    g.music.done(2);
    EXPECT_TRUE(g.music.log.empty());
    g.music.done(1);
    EXPECT_EQ(g.music.log, (Log{"from 0", "notify", "play"}));
}

// The music device outlives the window, so the window must take its callback back when it is
// destroyed. If onDone stayed set, the late report would call into a window that no longer exists.
TEST(Sound, APieceThatEndsAfterTheWindowHasGoneReachesNothing) {
    HeadlessGame g;
    manvsman_Click(g.ss());
    ASSERT_TRUE(g.music.onDone);
    g.window.reset(); // the program ends: the window goes before the music device
    EXPECT_FALSE(g.music.onDone);
    g.music.done(1); // the device's late report
}

// A game left on its title screen, where passwords are typed.
struct Title : HeadlessGame {
    // The answer is queued before the key press because the dialog is asked for inside
    // Text1_KeyPress; a text that opens no dialog leaves it unused. The key goes in by reference,
    // and the handler swallows Enter by setting it to 0.
    void type(const std::string& text, plat::MsgAnswer answer = plat::MsgAnswer::Ok) {
        ss().Text1.setText(text);
        dialogs.answers.push_back(answer);
        i16 key = 13;
        Text1_KeyPress(ss(), key);
        EXPECT_EQ(key, 0) << "Enter is not passed on";
    }
};

TEST(Passwords, EachRowOfTheTable) {
    struct Case {
        const char* text;
        const char* message;
        const char* title;
        plat::MsgButtons buttons;
        int stage;
        // A null piece marks a refused row: the message has just an OK button, the stage stays 1,
        // no music starts and the title Picture5 stays up. A piece marks an accepted row, which
        // enters the game.
        const char* piece;
    };
    const Case cases[] = {
        {"7", "ＯＫ　2面へ行けます。", "ＯＫ", plat::MsgButtons::OkCancel, 2, "findout.mid"},
        {"3", "3面に行けるとでも思ったのか？", "警告", plat::MsgButtons::Ok, 1, nullptr},
        {"4", "4面に行けるとでも思ったのか？", "警告", plat::MsgButtons::Ok, 1, nullptr},
        {"5", "5面に行けるとでも思ったのか？", "警告", plat::MsgButtons::Ok, 1, nullptr},
        {"61", "ＯＫ　3面へ行けます。", "ＯＫ", plat::MsgButtons::OkCancel, 3, "findout.mid"},
        {"385", "ＯＫ　4面へ行けます。", "ＯＫ", plat::MsgButtons::OkCancel, 4, "findout.mid"},
        {"5281", "ＯＫ　5面へ行けます。", "ＯＫ", plat::MsgButtons::OkCancel, 5, "t_kjm_05.mid"},
    };
    for (const Case& c : cases) {
        Title t;
        GameWindow& ss = t.ss();
        t.type(c.text);
        // This has to stop the test when it fails, since the next lines read the first dialog.
        ASSERT_EQ(t.dialogs.shown.size(), 1u) << c.text;
        EXPECT_EQ(t.dialogs.shown[0].text, c.message);
        EXPECT_EQ(t.dialogs.shown[0].title, c.title);
        EXPECT_EQ(t.dialogs.shown[0].buttons, c.buttons);
        EXPECT_EQ(ss.stage, c.stage);
        EXPECT_EQ(ss.Picture5.visible(), c.piece == nullptr);
        EXPECT_EQ(ss.STAGE1B.visible(), c.piece != nullptr);
        if (c.piece) {
            EXPECT_EQ(ss.STAGE1B.caption(), StageCaption(c.stage));
            EXPECT_EQ(t.music.log, (Log{std::string("file ") + c.piece, "OPEN", "PLAY", "notify"}));
            EXPECT_TRUE(ss.Mgame.enabled());
            EXPECT_TRUE(ss.START.enabled());
            EXPECT_EQ(ss.winPoints, 3);
        } else {
            EXPECT_TRUE(t.music.log.empty());
        }
    }
}

// The text must match exactly: spaces, a leading zero, an extra digit, a line break, lower case
// and full-width letters all miss without a dialog.
TEST(Passwords, NearMissesCancelAndOtherKeysChangeNothing) {
    for (const char* text : {"qrv", " 7", "7 ", "07", "52810", "", "ＱＲＶ", "5281\n"}) {
        Title t;
        t.type(text);
        EXPECT_TRUE(t.dialogs.shown.empty()) << text;
        EXPECT_TRUE(t.ss().Picture5.visible());
    }
    // Cancel is answered after a valid password, so the dialog does appear, but stage, title
    // screen and music must be as before.
    Title c;
    c.type("5281", plat::MsgAnswer::Cancel);
    EXPECT_EQ(c.ss().stage, 1);
    EXPECT_TRUE(c.ss().Picture5.visible());
    EXPECT_TRUE(c.music.log.empty());
    EXPECT_EQ(c.ss().Text1.text(), "5281") << "the text stays";
    i16 key = '5';
    Text1_KeyPress(c.ss(), key);
    EXPECT_EQ(key, '5') << "typed into the box normally";
}

TEST(Passwords, OddTextsAreIgnoredWhateverTheirSize) {
    // The five-byte entry is built with its length to keep the zero byte at its end, so a
    // comparison that stopped at the zero would wrongly accept it. The long entries and the bytes
    // that are not valid UTF-8 check that size and encoding do no harm.
    const std::string texts[] = {
        std::string(),  std::string(100000, '7'), "ＱＲＶ",
        "\xE3\x81\x82", std::string("5281\0", 5), "\t7",
        "7\r",          "\x01\x02\x7F",           std::string(100000, '\xFF')};
    for (const std::string& text : texts) {
        Title t;
        t.type(text);
        EXPECT_TRUE(t.dialogs.shown.empty()) << text.size();
        EXPECT_EQ(t.ss().Text1.text(), text) << "the box keeps any text";
        EXPECT_EQ(t.ss().stage, 1);
    }
}

TEST(Passwords, TheEndingPasswordOpensTheEndingWithPaddlesAtTheirStart) {
    Title t;
    GameWindow& ss = t.ss();
    // The white paddle gets another picture first, so the pixel check shows that the ending draws
    // the picture it currently holds.
    ss.baseW.setPicture(ss.WHITEt.picture());
    t.type("QRV");
    EXPECT_EQ(t.dialogs.shown[0].text, "ＯＫ　エンディングです。");
    EXPECT_EQ(t.music.log, (Log{"close"}));
    EXPECT_FALSE(ss.Picture5.visible());
    EXPECT_TRUE(ss.ENDFORM.visible());
    EXPECT_TRUE(ss.Timer5.enabled());
    EXPECT_EQ(ss.stage, 1);
    // Each sample lies 5 pixels inside a paddle: 105, 395 means the white one starts at 100, 390,
    // and 105, 25 puts the red one at 100, 20. The mask drops the top byte so that just the colour
    // is compared.
    EXPECT_EQ(Px(ss.Picture2, 105, 395), ss.WHITEt.picture()->at(5, 5) & 0xFFFFFF);
    EXPECT_EQ(Px(ss.Picture2, 105, 25), ss.RED.picture()->at(5, 5) & 0xFFFFFF);
}

// The panel's option buttons and the menu are open and locked together on every screen a
// player sees them: a game against the computer (which plays to 3) offers neither, from the
// first one on, whether chosen or entered by password. (Under the title, which covers the
// panel, the panel keeps its design state.)
TEST(WinPoints, ThePanelAndTheMenuAreLockedTogether) {
    for (bool password : {false, true}) {
        HeadlessGame g;
        GameWindow& ss = g.ss();
        const auto together = [&](bool open, const char* where) {
            EXPECT_EQ(ss.Frame1.enabled(), open) << where << (password ? " (password)" : "");
            EXPECT_EQ(ss.Mwinpoint.enabled(), open) << where << (password ? " (password)" : "");
        };
        if (password) {
            // Sets the stage and calls BeginCpuGame directly, which enters the game without going
            // through the text box.
            ss.stage = 2;
            BeginCpuGame(ss);
        } else {
            Command6_Click(ss);
        }
        together(false, "the first stage against the computer");
        g.random.push(0.9f); // the court is reset on the way back
        gotitle_Click(ss);
        manvsman_Click(ss);
        together(true, "a two-player match");
        // Each return to the title takes its own draw, so the value has to be queued again.
        g.random.push(0.9f);
        gotitle_Click(ss);
        Command6_Click(ss);
        together(false, "a later stage against the computer");
    }
}

TEST(WinPoints, OptionsMenuAndLampsStayInStep) {
    // With winPoints at 3, option 3 and menu item 3 are the only ones marked, and lamps 1 to 3
    // show on both sides while 4 and 5 are hidden.
    auto invariant = [](GameWindow& ss) {
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(ss.Owinpoint(k).value(), k == ss.winPoints) << k;
            EXPECT_EQ(ss.WP(k).checked(), k == ss.winPoints) << k;
            EXPECT_EQ(ss.daiR(k).visible(), k <= ss.winPoints) << k;
            EXPECT_EQ(ss.daiW(k).visible(), k <= ss.winPoints) << k;
        }
    };
    HeadlessGame g;
    GameWindow& ss = g.ss();
    WP_Click(ss, 1);
    EXPECT_EQ(ss.winPoints, 1);
    invariant(ss);
    // Setting the option from code must run its handler as a click would, or winPoints would stay
    // at 1.
    ss.Owinpoint(5).setValue(true);
    EXPECT_EQ(ss.winPoints, 5);
    invariant(ss);
    // Choosing the value already in force must not switch its mark off.
    WP_Click(ss, 5);
    invariant(ss);
    // A game against the computer forces 3, here down from 5, and the marks and lamps must follow.
    BeginCpuGame(ss);
    EXPECT_EQ(ss.winPoints, 3);
    invariant(ss);
}

TEST(HelpAndAbout, ContentsQuitAndTheAboutWindow) {
    HeadlessGame g;
    GameWindow& ss = g.ss();
    HELPmokuji_Click(ss);
    ASSERT_EQ(g.help.calls.size(), 1u);
    EXPECT_EQ(g.help.calls[0].file, "zqhelp.hlp");
    EXPECT_EQ(g.help.calls[0].command, 3);
    EXPECT_FALSE(ss.version);
    VER_Click(ss);
    ASSERT_TRUE(ss.version);
    // Kept to compare identity later: the OK button must hide the window and leave the object
    // alive, so a second VER_Click shows the same one.
    VersionForm* first = ss.version.get();
    EXPECT_TRUE(ss.version->version.visible());
    EXPECT_EQ(ss.version->version.caption(), "Quendle 2 のﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(ss.version->Label1.caption(), "Quendle 2  Version 2.99792458");
    EXPECT_EQ(ss.version->Command1.caption(), "OK");
    ss.version->Command1.fire(plat::Event::Click);
    EXPECT_FALSE(ss.version->version.visible());
    VER_Click(ss);
    EXPECT_EQ(ss.version.get(), first) << "created once, then shown and hidden";
    plat::EventArgs a;
    // Unloading the main window hides the about window, still open from the second VER_Click, and
    // makes a last help call with command 2.
    ss.ss.fire(plat::Event::Unload, a);
    EXPECT_FALSE(ss.version->version.visible());
    EXPECT_EQ(g.help.calls.back().command, 2);
}

} // namespace
} // namespace q2::test
