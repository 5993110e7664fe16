// The Qt binding on the offscreen platform: real widgets and shortcuts reach the game's
// handlers, keys map to the game's codes, and the court shows exactly the court surface.
#include "adapters/net/LanLink.h"
#include "adapters/net/RouterPort.h"
#include "adapters/sdl/Gamepads.h"
#include "app/NetNews.h"
#include "app/Reasons.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "ending/Ending.h"
#include "frontends/qt/Display.h"
#include "frontends/qt/KeysDialog.h"
#include "frontends/qt/Language.h"
#include "frontends/qt/NetDialog.h"
#include "frontends/qt/Pacer.h"
#include "frontends/qt/QtServices.h"
#include "frontends/qt/QtView.h"
#include "game/Game.h"
#include "game/Texts.h"
#include "platform/headless/HeadlessRun.h"
#include "rally/Rally.h"
#include "replay/Seam.h"
#include "tests/pads/VirtualPad.h"
#include "wiring/Wiring.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <QXmlStreamReader>
#include <QtTest>
#include <array>
#include <clocale>
#include <optional>
#include <random>

#include <langinfo.h>

namespace {

struct QtGame {
    plat::TimerQueue timers;
    plat::SeededRandom random{7};
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    qtv::QtMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<q2::GameWindow> ss =
        q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    // What the program's pacer does before and after each input; nothing unless a test sets it.
    std::function<void()> onSync, onKick;
    q2::replay::Seam seam{*ss};
    qtv::GameView view{*ss, seam,
                       [this] {
                           if (onSync)
                               onSync();
                       },
                       [this] {
                           if (onKick)
                               onKick();
                       }};
    QtGame() {
        dialogs.parent = &view;
        view.show();
        view.activateWindow();
    }
};

class QtViewTest : public QObject {
    Q_OBJECT
  private slots:
    void keyMapTable_data();
    void keyMapTable();
    void movesOnOtherKeysReachTheGameAsTheirOwn();
    void theKeysDialogPutsAMoveOnTheKeyPressed();
    void buttonsAndShortcutsReachTheirHandlers();
    void courtShowsExactlyTheCourtSurface();
    void messageBoxAnswerReachesThePasswordHandler();
    void aTimerEnabledAfterAMessageBoxCountsFromTheAnswer();
    void disabledMenusDoNotRunTheirShortcuts();
    void helpViewerShowsTheFileOrSaysItIsMissing();
    void aboutWindowOpensClosesAndComesBack();
    void keysTogetherReachTheGameOnceEach();
    void clicksStopAtCaptionsWhileMovesPassThrough();
    void altSOpensTheSettingsMenuEvenBesideTheStoryButton();
    void escapeAndF4LeaveTheStory();
    void aMatchsNewsIsSaidWholeInThePlayersLanguage();
    void whatChangesWhilePlayingShowsAFewTimesASecond();
    void everyKindOfNewsHasBothItsTexts();
    void aMatchUnderWaySaysTheMostPressingNews();
    void theNetworkDialogSaysWhyItsFieldsCannotBeTaken();
    void aWaitingHostsRoomCodeStandsWholeWithACopyButton();
    void aMatchsLastWordGoesWhenTheNextGameBegins();
    void titleButtonTakesTheFocusFromThePasswordBox();
    void helpWindowClosesWithEscapeAndCtrlW();
    void winPointDigitsStandOverTheirButtons();
    void aboutOkButtonKeepsClearOfTheEdges();
    void arrowKeysPlayAsTheKeypadAndMoveNoFocus();
    void aPadPlaysThroughTheWindowAsItsKeysWould();
    void movesPassThroughCaptionsThatOverlap();
    void everyShownTextHasAFinishedEnglishTranslation();
    void englishShowsEnglishAndJapaneseThePartsTexts();
    void englishCaptionsFitTheirBoxes();
    void languageChoiceFromOptionAndLocale();
    void aLocaleThatIsNoUtf8OneBecomesOneForQt();
    void aRouterBehindAnotherNatIsKnownByItsOutsideAddress();
    void settingsComeBackAsWrittenAndADamagedFileIsIgnored();
    void fullScreenHidesThePointerOverTheCourtAndWhenIdle();
    void aChangedSettingIsKeptAndAnOptionStaysItsRunsOwn();
    void aFileOfJunkIsKeptBesideBeforeItIsWrittenOver();
    void f5OnTheTitleEndsTheProgram();
    void aboutWindowAnswersEnterSpaceAndEscape();
    void helpWindowStaysWithinTheScreen();
    void enterAndPadStartGoOnAfterAResult();
    void heldKeysAreLetGoWhenTheKeyboardGoesElsewhere();
    void winPointDigitsSitBelowTheFramesTopBorder();
    void networkDialogAndStatusSpeakBothLanguages();
    void thePasswordBoxTakesWhatTheGameCanUseAndAReplayOnlyItsOwnText();
    void aPastedTextComesInBetweenTheClockAndTheTimers();
    void onlyWindowSystemsThatCanBeOpenedAreAskedFor();
};

// The English translation as a player gets it: the compiled file beside the data, for as
// long as the object lives.
struct English {
    QTranslator translator;
    English() {
        qtv::SetLanguage(qtv::Language::English);
        if (translator.load(QStringLiteral("quendle2_en"), QStringLiteral(QUENDLE2_TEST_DATA_DIR)))
            QCoreApplication::installTranslator(&translator);
    }
    ~English() {
        QCoreApplication::removeTranslator(&translator);
        qtv::SetLanguage(qtv::Language::Japanese);
    }
    bool loaded() const { return !translator.isEmpty(); }
};

// Acts on the next modal dialog once it is up (the caller then opens it and waits in it).
void OnDialog(std::function<void(QWidget*)> act) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, act] {
        if (QWidget* d = QApplication::activeModalWidget())
            act(d);
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// The .ts source: source text -> finished translation (empty when unfinished).
std::map<QString, QString> ReadTs(const QString& path) {
    std::map<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader x(&f);
    QString source;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QStringLiteral("source")) {
            source = x.readElementText();
        } else if (x.name() == QStringLiteral("translation")) {
            bool unfinished =
                x.attributes().value(QStringLiteral("type")) == QStringLiteral("unfinished");
            QString t = x.readElementText();
            out[source] = unfinished ? QString() : t;
        }
    }
    return out;
}

// A point of a widget in the coordinates of its top-level window, for events sent through
// the window as the window system sends them.
QPoint InWindow(QWidget* w, QPoint p) {
    return w->mapTo(w->window(), p);
}
QPoint CentreInWindow(QWidget* w) {
    return InWindow(w, w->rect().center());
}

void QtViewTest::keyMapTable_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("code");
    QTest::newRow("keypad 2, NumLock on") << int(Qt::Key_2) << true << 98;
    QTest::newRow("keypad 2, NumLock off") << int(Qt::Key_Down) << true << 98;
    QTest::newRow("keypad 4, NumLock on") << int(Qt::Key_4) << true << 100;
    QTest::newRow("keypad 4, NumLock off") << int(Qt::Key_Left) << true << 100;
    QTest::newRow("keypad 6, NumLock off") << int(Qt::Key_Right) << true << 102;
    QTest::newRow("keypad 8, NumLock on") << int(Qt::Key_8) << true << 104;
    QTest::newRow("keypad 8, NumLock off") << int(Qt::Key_Up) << true << 104;
    QTest::newRow("letter S") << int(Qt::Key_S) << false << 83;
    QTest::newRow("letter E") << int(Qt::Key_E) << false << 69;
    QTest::newRow("arrow left plays as keypad 4") << int(Qt::Key_Left) << false << 100;
    QTest::newRow("arrow right plays as keypad 6") << int(Qt::Key_Right) << false << 102;
    QTest::newRow("arrow up plays as keypad 8") << int(Qt::Key_Up) << false << 104;
    QTest::newRow("arrow down plays as keypad 2") << int(Qt::Key_Down) << false << 98;
    QTest::newRow("digit row 8 is not keypad 8") << int(Qt::Key_8) << false << 56;
    QTest::newRow("F1 is left to the menu") << int(Qt::Key_F1) << false << 0;
    QTest::newRow("F5, for where its menu item is off") << int(Qt::Key_F5) << false << 116;
    QTest::newRow("shift is ignored") << int(Qt::Key_Shift) << false << 0;
}

void QtViewTest::keyMapTable() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, code);
    QCOMPARE(qtv::KeyCode(key, keypad ? Qt::KeypadModifier : Qt::NoModifier), code);
}

void QtViewTest::movesOnOtherKeysReachTheGameAsTheirOwn() {
    // An AZERTY player's red on Q/D, a left-handed white on J/L/I/K.
    qtv::KeyBindings b;
    b[qtv::Move::RedLeft] = Qt::Key_Q;
    b[qtv::Move::RedRight] = Qt::Key_D;
    b[qtv::Move::WhiteLeft] = Qt::Key_J;
    b[qtv::Move::WhiteRight] = Qt::Key_L;
    b[qtv::Move::WhitePush] = Qt::Key_I;
    b[qtv::Move::WhiteDrawBack] = Qt::Key_K;
    struct Case {
        int key;
        bool keypad;
        int code; // what the game sees
    };
    const Case cases[] = {
        {Qt::Key_Q, false, 83},      {Qt::Key_D, false, 70}, {Qt::Key_S, false, 0},
        {Qt::Key_F, false, 0},       {Qt::Key_C, false, 67}, {Qt::Key_E, false, 69},
        {Qt::Key_J, false, 100},     {Qt::Key_K, false, 98}, {Qt::Key_Left, false, 0},
        {Qt::Key_Up, false, 0},      {Qt::Key_4, true, 100}, {Qt::Key_Left, true, 100},
        {Qt::Key_Return, false, 13}, {Qt::Key_A, false, 65},
    };
    for (const Case& c : cases)
        QVERIFY2(qtv::KeyCode(c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier, b) == c.code,
                 qPrintable(QKeySequence(c.key).toString()));
    // The defaults are the design's keys.
    for (const Case& c : {Case{Qt::Key_S, false, 83}, Case{Qt::Key_Left, false, 100}})
        QCOMPARE(qtv::KeyCode(c.key, Qt::NoModifier, qtv::KeyBindings{}), c.code);
    // Through the window, in a two-player match: Q moves red left, S does nothing.
    QtGame g;
    g.view.setKeyBindings(b);
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    q2::manvsman_Click(*g.ss);
    QTest::keyPress(win, Qt::Key_S);
    QCOMPARE(g.ss->redLeft, q2::False);
    QTest::keyRelease(win, Qt::Key_S);
    QTest::keyPress(win, Qt::Key_Q);
    QCOMPARE(g.ss->redLeft, q2::True);
    QTest::keyRelease(win, Qt::Key_Q);
    QTest::keyPress(win, Qt::Key_J);
    QCOMPARE(g.ss->whiteLeft, q2::True);
    QTest::keyRelease(win, Qt::Key_J);
    // Kept as the player left them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quendle2.conf"));
    app::Settings s;
    s.keys = b;
    QString problem;
    QVERIFY(app::WriteSettings(path, s, problem));
    QCOMPARE(app::ReadSettings(path, problem), s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A key twice, a key with a modifier, a key the window keeps: none of the file's keys taken.
    for (const char* text : {"[keys]\nredLeft=Q\nredRight=Q\n", "[keys]\nredLeft=Ctrl+Q\n",
                             "[keys]\nwhitePush=F1\n", "[keys]\nwhiteLeft=S\n"}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QCOMPARE(app::ReadSettings(path, problem).keys, qtv::KeyBindings{});
        QVERIFY2(problem.contains(QStringLiteral("unusable")), text);
    }
}

void QtViewTest::theKeysDialogPutsAMoveOnTheKeyPressed() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    const auto press = [](QWidget* d, int move, int key) {
        auto* button = d->findChild<QPushButton*>(QStringLiteral("key%1").arg(move));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, static_cast<Qt::Key>(key));
    };
    // Red left on Q; then red right on Q, which red left gives up for red right's F; Escape
    // while a row waits keeps its key; F1 is no key for a move.
    QString waitingText;
    OnDialog([&](QWidget* d) {
        press(d, 4, Qt::Key_Q);
        press(d, 5, Qt::Key_Q);
        auto* white = d->findChild<QPushButton*>(QStringLiteral("key0"));
        QTest::mouseClick(white, Qt::LeftButton);
        waitingText = white->text();
        QTest::keyClick(white, Qt::Key_F1);
        QTest::keyClick(white, Qt::Key_Escape);
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    std::optional<qtv::KeyBindings> b = qtv::AskKeys(&g.view, {});
    QVERIFY(b);
    QCOMPARE((*b)[qtv::Move::RedRight], int(Qt::Key_Q));
    QCOMPARE((*b)[qtv::Move::RedLeft], int(Qt::Key_F));
    QCOMPARE((*b)[qtv::Move::WhiteLeft], int(Qt::Key_Left));
    QVERIFY(!waitingText.isEmpty());
    // Defaults, then Cancel: nothing changes; Defaults, then OK: the design's keys.
    OnDialog([](QWidget* d) {
        d->findChild<QPushButton*>(QStringLiteral("defaults"))->click();
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    QVERIFY(!qtv::AskKeys(&g.view, *b));
    OnDialog([](QWidget* d) {
        d->findChild<QPushButton*>(QStringLiteral("defaults"))->click();
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(qtv::AskKeys(&g.view, *b), std::optional<qtv::KeyBindings>(qtv::KeyBindings{}));
    // The help shows the keys in force.
    QVERIFY(qtv::KeysHtml(*b).contains(QStringLiteral(">Q<")));
}

void QtViewTest::buttonsAndShortcutsReachTheirHandlers() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    auto* vsMode = qobject_cast<QPushButton*>(g.view.widgetFor(g.ss->manvsman));
    QVERIFY(vsMode);
    QTest::mouseClick(vsMode, Qt::LeftButton);
    QCOMPARE(g.ss->stage, q2::i16(0));
    QVERIFY(!g.ss->Picture5.visible());
    QVERIFY(!g.view.widgetFor(g.ss->Picture5)->isVisible());
    QVERIFY(g.view.widgetFor(g.ss->START)->isEnabled());
    // F1 starts the game through the menu shortcut.
    QWindow* win = g.view.windowHandle();
    QTest::keyClick(win, Qt::Key_F1);
    QVERIFY(g.ss->Timer1.enabled());
    // F3 pauses; the keypad reaches the key handler through key preview.
    QTest::keyClick(win, Qt::Key_F3);
    QCOMPARE(g.ss->paused, q2::True);
    QTest::keyPress(win, Qt::Key_Left, Qt::KeypadModifier);
    QCOMPARE(g.ss->whiteLeft, q2::True);
    QTest::keyRelease(win, Qt::Key_Left, Qt::KeypadModifier);
    QCOMPARE(g.ss->whiteLeft, q2::False);
    QTest::keyClick(win, Qt::Key_S);
    QCOMPARE(g.ss->redLeft, q2::False); // pressed and released
    // Ctrl+K toggles the effects item, and the menu shows the model's check mark.
    QTest::keyClick(win, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!g.ss->Mkoukaon.checked());
    QVERIFY(!g.view.actionFor(g.ss->Mkoukaon)->isChecked());
    // A side-panel button.
    QTest::mouseClick(qobject_cast<QPushButton*>(g.view.widgetFor(g.ss->Command4)), Qt::LeftButton);
    QCOMPARE(g.ss->Timer1.interval(), 50);
    QCOMPARE(qobject_cast<QPushButton*>(g.view.widgetFor(g.ss->Command4))->text(),
             QStringLiteral("速"));
}

void QtViewTest::courtShowsExactlyTheCourtSurface() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.view));
    q2::Command6_Click(*g.ss);
    q2::START_Click(*g.ss);
    g.timers.advance(200);
    QWidget* court = g.view.widgetFor(g.ss->Picture1);
    QVERIFY(court);
    g.ss->STAGE1B.setVisible(false);
    QImage shot = court->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(280, 420));
    int differing = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 280; ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) != (g.ss->Picture1.surface.at(x, y) & 0xFFFFFF))
                ++differing;
    QCOMPARE(differing, 0);
}

void QtViewTest::messageBoxAnswerReachesThePasswordHandler() {
    for (bool ok : {true, false}) {
        QtGame g;
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        auto* box = qobject_cast<QLineEdit*>(g.view.widgetFor(g.ss->Text1));
        QVERIFY(box);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("5281"));
        QCOMPARE(g.ss->Text1.text(), std::string("5281"));
        QString seenText;
        QTimer::singleShot(100, [&] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(m);
            seenText = m->text();
            for (QAbstractButton* b : m->buttons())
                if (b->text() == (ok ? QStringLiteral("OK") : QStringLiteral("キャンセル")))
                    b->click();
        });
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(seenText, QStringLiteral("ＯＫ　5面へ行けます。"));
        QCOMPARE(g.ss->stage, q2::i16(ok ? 5 : 1));
        QCOMPARE(g.ss->STAGE1B.visible(), ok);
        QCOMPARE(box->text(), QStringLiteral("5281")); // Enter is not typed into the box
    }
}

void QtViewTest::aTimerEnabledAfterAMessageBoxCountsFromTheAnswer() {
    // The ending's password: its box is answered 1.5 s after it opened, and the ending's
    // first timer (3 s) counts from the answer, not from the last tick before the box. A
    // timer that runs meanwhile keeps running while the box is open.
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    qtv::Pacer pacer(g.timers);
    g.onSync = [&] { pacer.sync(); };
    g.onKick = [&] { pacer.kick(); };
    g.dialogs.afterAnswer = [&] { pacer.sync(); };
    plat::Timer slow(g.timers, "slow", 1000, false);
    int slowTicks = 0;
    slow.onTimer = [&] { ++slowTicks; };
    pacer.sync();
    slow.setEnabled(true);
    pacer.kick();
    auto* box = qobject_cast<QLineEdit*>(g.view.widgetFor(g.ss->Text1));
    QVERIFY(box);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("QRV"));
    QElapsedTimer sinceAnswer;
    int ticksWhileOpen = -1;
    QTimer::singleShot(1500, [&] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(m);
        ticksWhileOpen = slowTicks;
        sinceAnswer.start();
        for (QAbstractButton* b : m->buttons())
            if (b->text() == QStringLiteral("OK"))
                b->click();
    });
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(g.ss->Timer5.enabled());
    QCOMPARE(ticksWhileOpen, 1);
    QVERIFY(QTest::qWaitFor([&] { return g.ss->Timer5.interval() == 10; }, 5000));
    qint64 waited = sinceAnswer.elapsed();
    QVERIFY2(waited >= 2995,
             qPrintable(QStringLiteral("the ending began %1 ms after the answer").arg(waited)));
    pacer.stop();
}

void QtViewTest::disabledMenusDoNotRunTheirShortcuts() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QTest::keyClick(g.view.windowHandle(), Qt::Key_F1); // the game menu is disabled on the title
    QVERIFY(!g.ss->Timer1.enabled());
    QVERIFY(!g.view.actionFor(g.ss->Mstart)->isEnabled());
    QTest::keyClick(g.view.windowHandle(), Qt::Key_F6);
    QCOMPARE(g.help.calls.size(), std::size_t(1));
}

void QtViewTest::helpViewerShowsTheFileOrSaysItIsMissing() {
    // The help is read from the current folder, as from the program's data folder; the
    // test's own folder is current for its length, whatever fails.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Current {
        QString old = QDir::currentPath();
        ~Current() { QDir::setCurrent(old); }
    } restore;
    QDir::setCurrent(dir.path());
    {
        qtv::QtHelpViewer viewer;
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
        QVERIFY(viewer.window() && viewer.window()->isVisible());
        auto* text = viewer.window()->findChild<QTextBrowser*>();
        QVERIFY(text->toPlainText().contains(QStringLiteral("開けません")));
        // It names the file it tried, with its folder, and why.
        QVERIFY(text->toPlainText().contains(dir.filePath("zqhelp.hlp")));
        QVERIFY(text->toPlainText().contains(QStringLiteral("missing")));
        QFile f(dir.filePath("zqhelp.hlp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<h1>遊び方</h1>");
        f.close();
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
        QCOMPARE(text->toPlainText().trimmed(), QStringLiteral("遊び方"));
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_QUIT, 0);
        QVERIFY(!viewer.window()->isVisible());
        // Without a usable data folder it says where it looked and why it failed.
        viewer.setDataFolder(
            {QStringLiteral("/srv/quendle2"), QStringLiteral("permission denied")});
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
        QVERIFY(text->toPlainText().contains(QStringLiteral("/srv/quendle2/zqhelp.hlp")));
        QVERIFY(text->toPlainText().contains(QStringLiteral("permission denied")));
    }
}

void QtViewTest::aboutWindowOpensClosesAndComesBack() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    g.view.actionFor(g.ss->VER)->trigger();
    QVERIFY(g.ss->version);
    QWidget* about = g.view.widgetFor(g.ss->version->version);
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("Quendle 2 のﾊﾞｰｼﾞｮﾝ情報"));
    QTest::mouseClick(qobject_cast<QPushButton*>(g.view.widgetFor(g.ss->version->Command1)),
                      Qt::LeftButton);
    QVERIFY(!about->isVisible());
    g.view.actionFor(g.ss->VER)->trigger();
    QVERIFY(about->isVisible());
    about->close(); // the title bar's close button only hides it
    QVERIFY(!about->isVisible());
    QVERIFY(!g.ss->version->version.visible());
    g.view.actionFor(g.ss->VER)->trigger();
    QVERIFY(about->isVisible());
    g.view.close(); // closing the game window closes it too
    QVERIFY(!about->isVisible());
    QCOMPARE(g.process.ends, 1);
}

void QtViewTest::keysTogetherReachTheGameOnceEach() {
    // Both players press at once: the keyboard reports both keys with one timestamp, and Qt
    // may build both events at one address. Each still reaches the game exactly once,
    // although each travels up through the parents of the focused widget.
    for (bool inPasswordBox : {false, true}) {
        QtGame g;
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        g.ss->stage = 0; // both players' keys count
        std::vector<int> downs, ups;
        g.ss->ss.on(plat::Event::KeyDown, [&](plat::EventArgs& a) {
            downs.push_back(a.keyCode);
            q2::Form_KeyDown(*g.ss, a.keyCode, 0);
        });
        g.ss->ss.on(plat::Event::KeyUp, [&](plat::EventArgs& a) {
            ups.push_back(a.keyCode);
            q2::Form_KeyUp(*g.ss, a.keyCode, 0);
        });
        if (inPasswordBox)
            g.view.widgetFor(g.ss->Text1)->setFocus();
        QWidget* focus = g.view.focusWidget();
        QVERIFY(focus);
        std::optional<QKeyEvent> slot; // one address for every event
        auto send = [&](QEvent::Type t, Qt::Key key, Qt::KeyboardModifiers mods) {
            slot.emplace(t, key, mods);
            slot->setTimestamp(4711);
            QApplication::sendEvent(focus, &*slot);
        };
        send(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier);
        send(QEvent::KeyPress, Qt::Key_Left, Qt::KeypadModifier);
        QCOMPARE(g.ss->redLeft, q2::True);
        QCOMPARE(g.ss->whiteLeft, q2::True);
        send(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier);
        send(QEvent::KeyRelease, Qt::Key_Left, Qt::KeypadModifier);
        QCOMPARE(downs, (std::vector<int>{83, 100}));
        QCOMPARE(ups, (std::vector<int>{83, 100}));
        QCOMPARE(g.ss->redLeft, q2::False);
        QCOMPARE(g.ss->whiteLeft, q2::False);
    }
}

void QtViewTest::clicksStopAtCaptionsWhileMovesPassThrough() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    // The story: a click on a story line without a handler leaves it open.
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Command5)));
    QVERIFY(g.ss->Picture6.visible());
    g.ss->Picture8.setTop(0); // scrolled into view
    QWidget* line = g.view.widgetFor(g.ss->Label5);
    QVERIFY(line->isVisible());
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(line));
    QVERIFY(g.ss->Picture6.visible());
    // A line with a handler closes it, as does the sheet.
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Label4)));
    QVERIFY(!g.ss->Picture6.visible());

    // On the court, the pointer over a caption still moves the paddle; a click on the
    // caption does not reach the court.
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->manvsman)));
    QTest::keyClick(win, Qt::Key_F1);
    g.ss->labelR.setVisible(true);
    QWidget* caption = g.view.widgetFor(g.ss->labelR);
    QVERIFY(caption->isVisible());
    QPoint over = InWindow(caption, QPoint(10, caption->height() / 2));
    QWidget* court = g.view.widgetFor(g.ss->Picture1);
    int courtX = court->mapFrom(&g.view, over).x();
    QTest::mouseMove(win, over);
    QCOMPARE(int(g.ss->whiteX), courtX);
    QCOMPARE(g.ss->whiteCharge, q2::False);
    QTest::mouseClick(win, Qt::LeftButton, {}, over);
    QCOMPARE(g.ss->whiteCharge, q2::False);
}

void QtViewTest::altSOpensTheSettingsMenuEvenBesideTheStoryButton() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    // On the title the story's button has the same letter: the menu bar's 設定(S) wins.
    QTest::keyClick(win, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(g.view.menuBar()->activeAction(), g.view.actionFor(g.ss->Msettei));
    QVERIFY(!g.ss->Picture6.visible());
    QTest::keyClick(g.view.menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(!g.view.menuBar()->activeAction());
    // A letter no menu has still reaches its button.
    QTest::keyClick(win, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(!g.ss->Picture5.visible()); // the button's access key clicks it shortly
    QTest::keyClick(win, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(g.view.menuBar()->activeAction(), g.view.actionFor(g.ss->Msettei));
}

void QtViewTest::aMatchsLastWordGoesWhenTheNextGameBegins() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    // A line that belongs to the title's wait stays while the player is on the title.
    g.view.setStatus(QStringLiteral("Waiting for the other player on port 47521"));
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Command5)));
    QTest::keyClick(win, Qt::Key_Escape);
    QVERIFY(!g.view.status().isEmpty());
    // An ended match's: on the title still, gone once a game begins.
    g.view.setStatus(QStringLiteral("Lost the other player: no answer for 5 s"));
    g.view.clearStatusOnPlay();
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Command5)));
    QTest::keyClick(win, Qt::Key_Escape);
    QCOMPARE(g.view.status(), QStringLiteral("Lost the other player: no answer for 5 s"));
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Command6)));
    QVERIFY(!g.ss->Picture5.visible());
    QVERIFY(g.view.status().isEmpty());
    QVERIFY(!g.view.statusBar()->isVisible());
}

void QtViewTest::aWaitingHostsRoomCodeStandsWholeWithACopyButton() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    const int height = g.view.height();
    // A long status line beside it (the router's word) does not cut or wrap the code.
    g.view.setStatus(QStringLiteral("部屋コードで参加できます。(アドレスで参加する相手のためのルー"
                                    "ターの転送はできませんでした: no UPnP router answered; no "
                                    "NAT-PMP gateway answered)"));
    g.view.setRoomCode(QStringLiteral("GJS4-M8D1"));
    auto* code = g.view.findChild<QLabel*>(QStringLiteral("roomCode"));
    QVERIFY(code);
    QTRY_VERIFY(code->isVisible());
    QCOMPARE(g.view.roomCode(), QStringLiteral("GJS4-M8D1"));
    QCOMPARE(code->text(), QStringLiteral("GJS4-M8D1"));
    QVERIFY(!code->wordWrap());
    QVERIFY2(code->width() >= code->sizeHint().width(), "the code is cut");
    QVERIFY(code->font().pointSizeF() >
            g.view.findChild<QLabel*>(QStringLiteral("status"))->font().pointSizeF());
    // Above the status line, within the window.
    QWidget* status = g.view.findChild<QLabel*>(QStringLiteral("status"));
    QVERIFY(code->mapTo(&g.view, QPoint(0, 0)).y() < status->mapTo(&g.view, QPoint(0, 0)).y());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(g.view.findChild<QPushButton*>(QStringLiteral("copyRoomCode")),
                      Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("GJS4-M8D1"));
    // Gone with the wait; the window as it was.
    g.view.setRoomCode({});
    g.view.setStatus({});
    QVERIFY(g.view.roomCode().isEmpty());
    QTRY_COMPARE(g.view.height(), height);
}

void QtViewTest::aMatchsNewsIsSaidWholeInThePlayersLanguage() {
    using app::NetNews;
    using q2::net::Failure;
    using q2::net::Fault;
    const NetNews refused{.kind = NetNews::RouterRefused,
                          .why = {Failure{Fault::NoUpnpRouter}, Failure{Fault::NatPmpNoGateway}}};
    NetNews roomRefused = refused;
    roomRefused.room = QStringLiteral("GJS4-M8D1");
    const NetNews down{.kind = NetNews::LobbyUnreachable,
                       .why = {Failure{Fault::ConnectionRefused}},
                       .server = QStringLiteral("mqtt://10.99.0.1")};
    const NetNews lost{
        .kind = NetNews::LobbyLost, .why = {Failure{Fault::ConnectionLost}}, .server = down.server};
    const NetNews playing{.kind = NetNews::Playing,
                          .side = q2::net::Side::White,
                          .path = NetNews::Path::Direct,
                          .address = QStringLiteral("[fd00::2]:47521")};
    const NetNews relayedPlay{.kind = NetNews::Playing,
                              .side = q2::net::Side::Red,
                              .path = NetNews::Path::Rendezvous,
                              .roundTripMs = 62,
                              .address = QStringLiteral("mqtts://broker.example.org:8883")};
    const NetNews failed{.kind = NetNews::LobbyUnreachable,
                         .why = {Failure{Fault::ConnectFailed, 113}},
                         .server = down.server};
    // A library's own words where the game has none; a number where the fault has one.
    const NetNews unknown{.kind = NetNews::NoPath,
                          .why = {Failure{Fault::Other, 7, 0, "the agent said %1 %2 no"}}};
    const NetNews taken{.kind = NetNews::RouterRefused,
                        .why = {Failure{Fault::UpnpPortsTaken, 47521, 47536}}};
    const NetNews socket{
        .kind = NetNews::CannotWait, .port = 47521, .why = {Failure{Fault::AddressInUse}}};
    struct Case {
        NetNews n;
        const char *ja, *en, *out; // what the screen says in each language; the output line
    };
    const Case cases[] = {
        {refused, "UPnP のルーターが応答しません、NAT-PMP: デフォルトゲートウェイがありません",
         "no UPnP router answered; NAT-PMP: no default gateway",
         "the router did not open the port: no UPnP router answered; NAT-PMP: no default gateway"},
        {roomRefused, "部屋コードで参加できます", "Players can join by the room code", ""},
        {down, "ランデブー mqtt://10.99.0.1 に接続できません: 接続を拒否されました",
         "Cannot reach the rendezvous mqtt://10.99.0.1: connection refused",
         "cannot reach the rendezvous mqtt://10.99.0.1: connection refused"},
        {failed, "接続できませんでした (エラー 113)", "the connection failed (error 113)", ""},
        {lost, "ランデブー mqtt://10.99.0.1 との接続が切れました: 接続が切れました — 戻り次第",
         "Lost the rendezvous mqtt://10.99.0.1: the connection was lost — the room reopens",
         "lost the rendezvous mqtt://10.99.0.1: the connection was lost; the room reopens under "
         "the same code when it is back"},
        {{.kind = NetNews::LookingForRoom, .code = QStringLiteral("ABCD-EFGH")},
         "部屋 ABCD-EFGH を探しています",
         "Looking for room ABCD-EFGH",
         "looking for room ABCD-EFGH"},
        {{.kind = NetNews::StoodStill, .seconds = 8},
         "このマシンが 8 秒間止まっていた",
         "This machine stood still for 8 s",
         "this machine stood still for 8 s"},
        {{.kind = NetNews::Stalled},
         "相手のゲームが 10 秒間進みません",
         "their game has not moved on for 10 s",
         "their game has not moved on for 10 s"},
        // A number and its unit never apart; one separator between the parts.
        {playing, "入力遅延 0 フレーム (0\u00A0ms)　経路: 直接、往復 0\u00A0ms",
         "You: WHITE · input delay 0 frames (0\u00A0ms) · path: direct, round trip 0\u00A0ms",
         "playing white against [fd00::2]:47521 direct (round trip 0 ms)"},
        // No path: the rendezvous carries the match, and says so with its round trip.
        {{.kind = NetNews::ThroughRendezvous, .why = {Failure{Fault::StunSilent}}},
         "相手への経路がありません (STUN サーバーが応答しませんでした)。ランデブー経由で対戦します",
         "No path to the other player (the STUN server did not answer): the match goes through "
         "the rendezvous instead",
         "no path to the other player (the STUN server did not answer); the match goes through "
         "the rendezvous instead"},
        {relayedPlay, "経路: ランデブー経由の中継、往復 62\u00A0ms",
         "path: relayed through the rendezvous, round trip 62\u00A0ms",
         "playing red against mqtts://broker.example.org:8883 relayed through the rendezvous "
         "(round trip 62 ms)"},
        // A relay that gave no address: which of refused and silent, where it was told.
        {{.kind = NetNews::NoRelay,
          .address = QStringLiteral("192.0.2.9:3478"),
          .relay = NetNews::Relay::Refused},
         "中継サーバー 192.0.2.9:3478 がユーザー名かパスワードを受け付けません",
         "The relay 192.0.2.9:3478 refused the user or password",
         "the relay 192.0.2.9:3478 refused the user or password; looking for a path without it"},
        {{.kind = NetNews::NoRelay,
          .address = QStringLiteral("192.0.2.9:3478"),
          .relay = NetNews::Relay::Silent},
         "中継サーバー 192.0.2.9:3478 が応答しません",
         "The relay 192.0.2.9:3478 does not answer",
         "the relay 192.0.2.9:3478 does not answer; looking for a path without it"},
        {{.kind = NetNews::NoRelay, .address = QStringLiteral("192.0.2.9:3478")},
         "がアドレスをくれません",
         "gave no address (it refused the user or password, or cannot be reached)",
         "the relay 192.0.2.9:3478 gave no address (it refused the user or password, or cannot be "
         "reached); looking for a path without it"},
        {unknown, "相手への経路がありません: the agent said %1 %2 no",
         "No path to the other player: the agent said %1 %2 no",
         "no path to the other player: the agent said %1 %2 no"},
        {taken, "ポート 47521〜47536 はすべて使われています", "ports 47521 to 47536 are taken",
         "the router did not open the port: UPnP: the router's ports 47521 to 47536 are taken"},
        {socket, "ポート 47521 で待てません: そのアドレスはすでに使われています",
         "the address is already in use",
         "cannot wait on port 47521: the address is already in use"},
    };
    for (bool english : {false, true}) {
        std::optional<English> lang;
        if (english) {
            lang.emplace();
            QVERIFY(lang->loaded());
        }
        for (const Case& c : cases) {
            const QString screen = app::ScreenText(c.n);
            const QString want = QString::fromUtf8(english ? c.en : c.ja);
            QVERIFY2(screen.contains(want), qPrintable(screen + QStringLiteral(" / ") + want));
            QVERIFY2(!screen.contains(QStringLiteral("  ")), qPrintable(screen));
            if (!english && std::none_of(c.n.why.begin(), c.n.why.end(),
                                         [](const Failure& f) { return f.fault == Fault::Other; }))
                QVERIFY2( // no English reason inside a Japanese line
                    !screen.contains(QRegularExpression(QStringLiteral("[a-z]{4,} [a-z]{3,}"))),
                    qPrintable(screen));
            QVERIFY2(
                QString::fromStdString(app::OutputLine(c.n)).contains(QString::fromUtf8(c.out)),
                qPrintable(QString::fromStdString(app::OutputLine(c.n))));
        }
    }
}

void QtViewTest::everyKindOfNewsHasBothItsTexts() {
    using app::NetNews;
    {
        // A reason's English on the screen is its output line's, word for word.
        English lang;
        QVERIFY(lang.loaded());
        for (int f = 0; f <= static_cast<int>(q2::net::Fault::SocketError); ++f) {
            const q2::net::Why why{{static_cast<q2::net::Fault>(f), 3, 9, "words"}};
            QCOMPARE(app::Reason(why).toStdString(), app::EnglishReason(why));
            QVERIFY(!app::EnglishReason(why).empty());
        }
    }
    for (int k = NetNews::Waiting; k <= NetNews::NoStun; ++k) {
        const NetNews n{.kind = static_cast<NetNews::Kind>(k)};
        QVERIFY2(app::Told(n.kind), qPrintable(QString::number(k)));
        QVERIFY2(!app::OutputLine(n).empty(), qPrintable(QString::number(k)));
        // Giving up clears the line: the player did it, and knows.
        QVERIFY2(app::ScreenText(n).isEmpty() == (n.kind == NetNews::GaveUp),
                 qPrintable(QString::number(k)));
    }
    QVERIFY(!app::Told(NetNews::None));
    QVERIFY(app::ScreenText({}).isEmpty());
}

void QtViewTest::aMatchUnderWaySaysTheMostPressingNews() {
    using app::NetNews;
    using q2::net::Side;
    struct Case {
        app::WhilePlaying now;
        NetNews::Kind shown;
        std::optional<NetNews> want;
    };
    const Case cases[] = {
        // The other side waited for comes first, even over a pause or a look away.
        {{Side::White, true, true, Side::Red, true, 2},
         NetNews::Playing,
         NetNews{.kind = NetNews::Late, .side = Side::Red}},
        {{Side::Red, true, false, Side::White, false, 0},
         NetNews::Playing,
         NetNews{.kind = NetNews::Late, .side = Side::White}},
        // Then who paused, then that this player looked away.
        {{Side::White, false, true, Side::Red, true, 2},
         NetNews::Late,
         NetNews{.kind = NetNews::PausedBy, .side = Side::Red}},
        {{Side::Red, false, false, Side::Red, true, 0},
         NetNews::Playing,
         NetNews{.kind = NetNews::Away, .side = Side::White}},
        // The match's first line stays; anything else gives way to playing on.
        {{Side::White, false, false, Side::White, false, 3}, NetNews::Playing, std::nullopt},
        {{Side::White, false, false, Side::White, false, 3},
         NetNews::Late,
         NetNews{.kind = NetNews::PlayingOn, .side = Side::White, .delay = 3}},
        {{Side::Red, false, false, Side::White, false, 0},
         NetNews::PlayingOn,
         NetNews{.kind = NetNews::PlayingOn, .side = Side::Red}},
    };
    for (const Case& c : cases)
        QCOMPARE(app::NewsWhilePlaying(c.now, c.shown), c.want);
}

void QtViewTest::theNetworkDialogSaysWhyItsFieldsCannotBeTaken() {
    struct Case {
        const char* what;
        qtv::NetChoice typed;
        const char* why; // a part of the reason; empty: the fields can be taken
    };
    auto joining = [](const char* address, const char* lobby) {
        qtv::NetChoice c;
        c.host = false;
        c.address = QString::fromUtf8(address);
        c.lobby = QString::fromUtf8(lobby);
        return c;
    };
    auto servers = [](const char* stun, const char* turn, const char* password) {
        qtv::NetChoice c;
        c.stun = QString::fromUtf8(stun);
        c.turn = QString::fromUtf8(turn);
        c.turnPassword = QString::fromUtf8(password);
        return c;
    };
    const Case cases[] = {
        {"nothing set", qtv::NetChoice{}, ""},
        {"a room's code with its rendezvous", joining("k3vq-7hxm", "mqtt://192.0.2.1"), ""},
        {"an address needs no rendezvous", joining("192.0.2.7:47521", ""), ""},
        {"a room's code without one", joining("K3VQ-7HXM", ""), "ランデブーの欄"},
        {"a rendezvous that does not read", joining("192.0.2.7", "http://x"), "「http://x」"},
        {"a STUN server that does not read", servers("a b", "", ""), "「a b」"},
        {"a relay without its password", servers("", "turn://q2@192.0.2.1", ""), "TURN 中継"},
        {"a relay with it", servers("192.0.2.1", "turn://q2@192.0.2.1", "secret"), ""},
    };
    for (const Case& c : cases) {
        const QString why = qtv::NetChoiceProblem(c.typed);
        if (*c.why == 0)
            QVERIFY2(why.isEmpty(),
                     qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + why));
        else
            QVERIFY2(why.contains(QString::fromUtf8(c.why)),
                     qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + why));
    }
}

void QtViewTest::whatChangesWhilePlayingShowsAFewTimesASecond() {
    using app::NetNews;
    QtGame g;
    std::int64_t t = 0;
    app::StatusLine line(g.view, [&t] { return t; });
    const NetNews late{.kind = NetNews::Late, .side = q2::net::Side::Red};
    const NetNews on{.kind = NetNews::PlayingOn, .side = q2::net::Side::White};
    const NetNews paused{.kind = NetNews::PausedBy, .side = q2::net::Side::Red};
    line.say(late);
    QVERIFY(line.shown() == late);
    QCOMPARE(g.view.status(), app::ScreenText(late));
    // Within a quarter of a second of it: held, the later replacing the earlier.
    t = 10;
    line.say(on);
    t = 20;
    line.say(paused);
    QVERIFY(line.shown() == late);
    // When its time comes, the last of them shows (the one between never does).
    t = 300;
    QTRY_VERIFY(line.shown() == paused);
    QCOMPARE(g.view.status(), app::ScreenText(paused));
    // Anything else shows at once, however soon after, and what was held goes.
    t = 310;
    line.say(late);
    const NetNews left{.kind = NetNews::Left};
    line.say(left);
    QVERIFY(line.shown() == left);
    QTest::qWait(350);
    QVERIFY(line.shown() == left);
}

void QtViewTest::escapeAndF4LeaveTheStory() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F4}) {
        QTest::mouseClick(win, Qt::LeftButton, {},
                          CentreInWindow(g.view.widgetFor(g.ss->Command5)));
        QVERIFY(g.ss->Picture6.visible());
        QTest::keyClick(win, key);
        QVERIFY2(!g.ss->Picture6.visible(), qPrintable(QKeySequence(key).toString()));
        QVERIFY(!g.ss->Timer4.enabled());
        QVERIFY(g.ss->Picture5.visible()); // back on the title
    }
}

void QtViewTest::titleButtonTakesTheFocusFromThePasswordBox() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    QWidget* box = g.view.widgetFor(g.ss->Text1);
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(box));
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Command5)));
    QVERIFY(g.ss->Picture6.visible());
    QVERIFY(QApplication::focusWidget() != box);
    QTest::keyClick(win, Qt::Key_6);
    QTest::keyClick(win, Qt::Key_1);
    QCOMPARE(g.ss->Text1.text(), std::string());
}

void QtViewTest::helpWindowClosesWithEscapeAndCtrlW() {
    qtv::QtHelpViewer viewer; // the window opens whether or not it finds the file
    for (QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
        QWidget* w = viewer.window();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->windowHandle(), key.key(), key.keyboardModifiers());
        QVERIFY(!w->isVisible());
    }
}

void QtViewTest::winPointDigitsStandOverTheirButtons() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.view));
    q2::manvsman_Click(*g.ss); // the title screen no longer covers the panel
    auto* digits = g.view.widgetFor(g.ss->Label1);
    QCOMPARE(qobject_cast<QLabel*>(digits)->text(), QStringLiteral("1  2  3  4  5"));
    // As on screen: the label over the frame's background.
    QImage img = g.view.grab(QRect(digits->mapTo(&g.view, QPoint(0, 0)), digits->size()))
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
    // Ink is whatever differs clearly from the commonest colour (the background).
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    const QColor bg(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                    })->first);
    // Columns holding ink, grouped into runs: one run per digit.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        bool inked = false;
        for (int y = 0; y < img.height() && !inked; ++y) {
            QColor c = img.pixelColor(x, y);
            inked = std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                        std::abs(c.blue() - bg.blue()) >
                    150;
        }
        if (inked && (runs.empty() || runs.back().second < x - 2))
            runs.push_back({x, x});
        else if (inked)
            runs.back().second = x;
    }
    QCOMPARE(runs.size(), std::size_t(5));
    for (int k = 1; k <= 5; ++k) {
        QWidget* radio = g.view.widgetFor(g.ss->Owinpoint(k));
        QStyleOptionButton opt;
        opt.initFrom(radio);
        QRect ind = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, radio);
        int want = digits->mapFrom(&g.view, radio->mapTo(&g.view, ind.center())).x();
        auto [from, to] = runs[static_cast<std::size_t>(k - 1)];
        int centre = (from + to) / 2;
        QVERIFY2(
            std::abs(centre - want) <= 2,
            qPrintable(
                QStringLiteral("digit %1 at %2, its button at %3").arg(k).arg(centre).arg(want)));
    }
}

void QtViewTest::aboutOkButtonKeepsClearOfTheEdges() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    g.view.actionFor(g.ss->VER)->trigger();
    QWidget* about = g.view.widgetFor(g.ss->version->version);
    QWidget* ok = g.view.widgetFor(g.ss->version->Command1);
    QRect r(ok->mapTo(about, QPoint(0, 0)), ok->size());
    QCOMPARE(ok->size(), QSize(281, 20)); // as designed
    QVERIFY(r.left() >= 4 && r.top() >= 4);
    QVERIFY(about->width() - r.right() - 1 >= 4);
    QVERIFY(about->height() - r.bottom() - 1 >= 4);
}

void QtViewTest::arrowKeysPlayAsTheKeypadAndMoveNoFocus() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    // A side-panel button clicked first: the arrows must not move a focus among buttons.
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->manvsman)));
    QTest::mouseClick(win, Qt::LeftButton, {}, CentreInWindow(g.view.widgetFor(g.ss->Command3)));
    std::vector<std::pair<bool, int>> calls;
    g.ss->ss.on(plat::Event::KeyDown, [&](plat::EventArgs& a) {
        calls.push_back({true, a.keyCode});
    });
    g.ss->ss.on(plat::Event::KeyUp, [&](plat::EventArgs& a) {
        calls.push_back({false, a.keyCode});
    });
    struct Way {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // Each move: the arrow, the keypad with NumLock off, the keypad with NumLock on.
    const std::pair<int, std::array<Way, 3>> moves[] = {
        {100,
         {{{Qt::Key_Left, {}},
           {Qt::Key_Left, Qt::KeypadModifier},
           {Qt::Key_4, Qt::KeypadModifier}}}},
        {102,
         {{{Qt::Key_Right, {}},
           {Qt::Key_Right, Qt::KeypadModifier},
           {Qt::Key_6, Qt::KeypadModifier}}}},
        {104,
         {{{Qt::Key_Up, {}}, {Qt::Key_Up, Qt::KeypadModifier}, {Qt::Key_8, Qt::KeypadModifier}}}},
        {98,
         {{{Qt::Key_Down, {}},
           {Qt::Key_Down, Qt::KeypadModifier},
           {Qt::Key_2, Qt::KeypadModifier}}}}};
    for (const auto& [code, ways] : moves)
        for (const Way& w : ways) {
            calls.clear();
            QTest::keyPress(win, w.key, w.mods);
            QTest::keyRelease(win, w.key, w.mods);
            QCOMPARE(calls, (std::vector<std::pair<bool, int>>{{true, code}, {false, code}}));
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(!qobject_cast<QAbstractButton*>(focus));
        }
    QCOMPARE(QApplication::focusWidget(), g.view.widgetFor(g.ss->ss));
}

void QtViewTest::aPadPlaysThroughTheWindowAsItsKeysWould() {
    // A virtual pad, read as the program reads pads, into the real window: Start is F1 only
    // where F1 acts, the d-pad holds the paddle's move, Back pauses.
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    sdla::Gamepads pads([&](const plat::PadAction& a) { g.view.padInput(a); });
    QVERIFY(pads.available());
    padtest::VirtualPad pad;
    QVERIFY(pad.plugged());
    pads.poll();
    QCOMPARE(pads.padCount(), 1);
    auto press = [&](SDL_GameControllerButton b, bool down) {
        pad.button(b, down);
        pads.poll();
    };
    press(SDL_CONTROLLER_BUTTON_START, true);
    press(SDL_CONTROLLER_BUTTON_START, false);
    QVERIFY2(!g.ss->Timer1.enabled(), "F1 does nothing on the title");
    QTest::mouseClick(g.view.windowHandle(), Qt::LeftButton, {},
                      CentreInWindow(g.view.widgetFor(g.ss->manvsman)));
    press(SDL_CONTROLLER_BUTTON_START, true);
    press(SDL_CONTROLLER_BUTTON_START, false);
    QVERIFY(g.ss->Timer1.enabled());
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    QCOMPARE(g.ss->whiteLeft, q2::True);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    QCOMPARE(g.ss->whiteLeft, q2::False);
    press(SDL_CONTROLLER_BUTTON_BACK, true);
    press(SDL_CONTROLLER_BUTTON_BACK, false);
    QCOMPARE(g.ss->paused, q2::True);
}

void QtViewTest::movesPassThroughCaptionsThatOverlap() {
    // The ending's last credit and its date line overlap, neither with a click handler: a
    // pointer move over both passes through both to what lies beneath, once.
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    q2::StartEnding(*g.ss, q2::EndingForm::Password);
    g.ss->Label12.setVisible(true);
    g.ss->Label17.setVisible(true);
    QWidget* upper = g.view.widgetFor(g.ss->Label12);
    QWidget* lower = g.view.widgetFor(g.ss->Label17);
    QVERIFY(upper->isVisible() && lower->isVisible());
    QPoint over = InWindow(lower, QPoint(20, 10));
    QVERIFY(upper->geometry().contains(upper->parentWidget()->mapFrom(&g.view, over)));
    int moves = 0;
    g.ss->ENDFORM.on(plat::Event::MouseMove, [&](plat::EventArgs&) { ++moves; });
    QTest::mouseMove(g.view.windowHandle(), over);
    QTest::mouseMove(g.view.windowHandle(), over + QPoint(3, 0));
    QCOMPARE(moves, 2);
}

void QtViewTest::everyShownTextHasAFinishedEnglishTranslation() {
    // Every Japanese text of the game layer and of the view's own windows is a string
    // literal in these sources; each needs a finished translation.
    const QString src = QStringLiteral(QUENDLE2_SOURCE_DIR);
    std::map<QString, QString> ts = ReadTs(src + QStringLiteral("/translations/quendle2_en.ts"));
    QVERIFY(ts.size() > 50);
    QStringList files;
    for (const char* dir : {"game", "options", "ending", "rally", "paddles", "wiring"}) {
        QDirIterator it(src + QLatin1Char('/') + QLatin1String(dir),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
        while (it.hasNext())
            files << it.next();
    }
    // The program's, the front end's and the network's own texts (a match's news, the menus,
    // the dialogs).
    for (const char* dir : {"app", "frontends/qt", "adapters/net"}) {
        QDirIterator it(src + QLatin1Char('/') + QLatin1String(dir),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
        while (it.hasNext())
            files << it.next();
    }
    // A string literal: a quote, then anything but a quote or a line end (escapes kept), a
    // quote; literals side by side are one text.
    const QString one = QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
    const QRegularExpression literal(one + QStringLiteral("(?:\\s*") + one + QStringLiteral(")*"));
    const QRegularExpression part(one);
    const QRegularExpression comment(QStringLiteral("(^|\\s)//[^\\n]*"));
    QStringList missing;
    int seen = 0;
    for (const QString& path : files) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll()).remove(comment);
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            QString s;
            for (auto p = part.globalMatch(m.next().captured(0)); p.hasNext();)
                s += p.next().captured(1);
            // Japanese: kana, kanji or full-width forms (a dash or an ellipsis is no text).
            bool japanese = std::any_of(s.begin(), s.end(), [](QChar c) {
                const char16_t u = c.unicode();
                return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                       (u >= 0xFF00 && u <= 0xFFEF);
            });
            // A font's name, and a language's own name in the language menu, stay as they are.
            static const QStringList asTheyAre = {QStringLiteral("ＭＳ Ｐゴシック"),
                                                  QStringLiteral("IPA Pゴシック"),
                                                  QStringLiteral("日本語")};
            if (!japanese || asTheyAre.contains(s))
                continue;
            ++seen;
            auto it = ts.find(s);
            if (it == ts.end() || it->second.isEmpty())
                missing << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), s);
        }
    }
    QVERIFY(seen > 50);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

void QtViewTest::englishShowsEnglishAndJapaneseThePartsTexts() {
    struct Want {
        const char* ja;
        const char* en;
    };
    for (bool english : {true, false}) {
        std::optional<English> lang;
        if (english) {
            lang.emplace();
            QVERIFY(lang->loaded());
        }
        QtGame g;
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        auto text = [&](plat::Control& c) {
            return qobject_cast<QAbstractButton*>(g.view.widgetFor(c))->text();
        };
        auto pick = [&](Want w) { return QString::fromUtf8(english ? w.en : w.ja); };
        QCOMPARE(text(g.ss->manvsman), pick({"vs MODE(&M)", "Two-player &match"}));
        QCOMPARE(text(g.ss->Tend), pick({"END(F5)", "Quit (F5)"}));
        QCOMPARE(g.view.widgetFor(g.ss->Command2)->toolTip(),
                 pick({"タイトルへ戻る(F4)", "Back to title (F4)"}));
        QCOMPARE(g.view.actionFor(g.ss->Mbgm)->text(), pick({"BGM", "Music"}));
        QCOMPARE(g.view.actionFor(g.ss->WP(2))->text(), pick({"2(&2)", "&2"}));
        // The stage button breaks where the Japanese does; texts English in the original.
        QCOMPARE(qtv::Tr(q2::StageCaption(2)), english
                                                   ? QStringLiteral("STAGE2 Martians\nStart (F1)")
                                                   : QString::fromStdString(q2::StageCaption(2)));
        QCOMPARE(qtv::Tr("PASS WORD"), pick({"PASS WORD", "Password"}));
        QCOMPARE(qtv::Tr("Get!"), pick({"Get!", "Point!"}));
        QCOMPARE(qtv::Tr("next stage's pass word: 61"),
                 pick({"next stage's pass word: 61", "Next stage password: 61"}));
        QCOMPARE(text(g.ss->START), pick({"ゲーム開始(F1)", "Start game (F1)"}));
        QCOMPARE(text(g.ss->Cend), pick({"終了(F5)", "Quit (F5)"}));
        QCOMPARE(text(g.ss->Command4), pick({"遅", "Slow"}));
        // The switches name what a press does; their tips say what is in force.
        QCOMPARE(g.view.widgetFor(g.ss->Command4)->toolTip(),
                 pick({"球の速さ: いまは速い (押すと遅くなります)",
                       "Ball speed: fast now (press for slow)"}));
        QCOMPARE(g.view.widgetFor(g.ss->Command3)->toolTip(),
                 pick({"コンピューター: いまは普通 (押すと易しくなります)",
                       "Computer: normal now (press for easy)"}));
        QCOMPARE(qobject_cast<QGroupBox*>(g.view.widgetFor(g.ss->Frame1))->title(),
                 pick({"勝ちポイント", "Points to win"}));
        QCOMPARE(g.view.actionFor(g.ss->Mgame)->text(), pick({"ゲーム(&G)", "&Game"}));
        QCOMPARE(g.view.actionFor(g.ss->Msettei)->text(), pick({"設定(&S)", "Se&ttings"}));
        QCOMPARE(g.view.actionFor(g.ss->Mstart)->text(), pick({"ゲーム開始", "Start game"}));
        // A switch's caption changes while playing: still translated.
        q2::Command4_Click(*g.ss);
        QCOMPARE(text(g.ss->Command4), pick({"速", "Fast"}));
        QCOMPARE(g.view.widgetFor(g.ss->Command4)->toolTip(),
                 pick({"球の速さ: いまは遅い (押すと速くなります)",
                       "Ball speed: slow now (press for fast)"}));
        q2::Command3_Click(*g.ss);
        QCOMPARE(g.view.widgetFor(g.ss->Command3)->toolTip(),
                 pick({"コンピューター: いまは易しい (押すと普通になります)",
                       "Computer: easy now (press for normal)"}));
        // The password's message box.
        auto* box = qobject_cast<QLineEdit*>(g.view.widgetFor(g.ss->Text1));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("61"));
        QString seenText, seenTitle, seenCancel;
        QTimer::singleShot(100, [&] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(m);
            seenText = m->text();
            seenTitle = m->windowTitle();
            for (QAbstractButton* b : m->buttons())
                if (m->buttonRole(b) == QMessageBox::RejectRole)
                    seenCancel = b->text();
            m->reject();
        });
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(seenText, pick({"ＯＫ　3面へ行けます。", "Password accepted. Go to stage 3?"}));
        QCOMPARE(seenTitle, pick({"ＯＫ", "Password"}));
        QCOMPARE(seenCancel, pick({"キャンセル", "Cancel"}));
    }
    // Access keys on the title screen: one each, in English too.
    English lang;
    QtGame g;
    QSet<QKeySequence> keys;
    for (QAction* a : g.view.menuBar()->actions()) {
        QVERIFY2(!keys.contains(QKeySequence::mnemonic(a->text())), qPrintable(a->text()));
        keys << QKeySequence::mnemonic(a->text());
    }
    for (plat::Control* c : {&g.ss->manvsman, &g.ss->Command6, &g.ss->Command5}) {
        QString t = qobject_cast<QAbstractButton*>(g.view.widgetFor(*c))->text();
        QVERIFY2(!keys.contains(QKeySequence::mnemonic(t)), qPrintable(t));
        keys << QKeySequence::mnemonic(t);
    }
}

void QtViewTest::englishCaptionsFitTheirBoxes() {
    English lang;
    QVERIFY(lang.loaded());
    QtGame g;
    g.view.actionFor(g.ss->VER)->trigger(); // the about window too
    QVERIFY(QTest::qWaitForWindowExposed(&g.view));
    // The texts a control takes during play, beside its design caption.
    auto credits = [](std::initializer_list<int> idx) {
        std::vector<std::string> v;
        for (int i : idx)
            v.push_back(q2::texts::CreditName(i));
        return v;
    };
    std::map<const plat::Control*, std::vector<std::string>> during = {
        {&g.ss->STAGE1B,
         {q2::StageCaption(1), q2::StageCaption(2), q2::StageCaption(3), q2::StageCaption(4),
          q2::StageCaption(5)}},
        {&g.ss->Command4, {"遅", "速"}},
        {&g.ss->Command3, {"易", "普"}},
        {&g.ss->clear, {"Stage4 clear!"}},
        {&g.ss->password, {"next stage's pass word: 5281"}},
        {&g.ss->label, {"Ready!", "Go!"}},
        {&g.ss->labelR, {"Loser"}},
        {&g.ss->LabelW, {"Loser"}},
    };
    for (int i = 0; i <= 1; ++i) {
        during[&g.ss->contents(i)] = {"製作総指揮", "監督",       "グラフィック", "音楽",
                                      "演出",       "プログラム", "効果音",       "制作協力者"};
        during[&g.ss->namae(i)] = credits({0, 1, 2, 3, 4, 5, 8, 12});
        during[&g.ss->Label15(i)] = credits({6, 8});
        during[&g.ss->Label16(i)] = credits({7, 9});
    }
    QStringList cut;
    auto check = [&](plat::Control& c, const std::string& caption) {
        QWidget* w = g.view.widgetFor(c);
        if (!w)
            return;
        QString t = qtv::Tr(caption);
        t.remove(QLatin1Char('&'));
        QFontMetrics fm(w->font());
        bool fits = true;
        if (qobject_cast<QLabel*>(w)) {
            QRect r = fm.boundingRect(QRect(0, 0, w->width(), 10000), Qt::TextWordWrap, t);
            fits = r.width() <= w->width() && r.height() <= w->height();
        } else if (qobject_cast<QPushButton*>(w)) {
            if (w->height() > 40) { // a tall button wraps its caption
                QRect r = fm.boundingRect(QRect(0, 0, w->width() - 8, 10000), Qt::TextWordWrap, t);
                fits = r.width() <= w->width() - 8 && r.height() <= w->height() - 4;
            } else { // a margin of 4 each side, as a button's frame needs
                fits = fm.horizontalAdvance(t) <= w->width() - 8;
            }
        } else if (qobject_cast<QGroupBox*>(w)) {
            fits = fm.horizontalAdvance(t) <= w->width() - 8;
        } else {
            return;
        }
        if (!fits)
            cut << QStringLiteral("%1: \"%2\" in %3x%4")
                       .arg(QString::fromStdString(c.name()), t)
                       .arg(w->width())
                       .arg(w->height());
    };
    std::function<void(plat::Control&)> walk = [&](plat::Control& c) {
        check(c, c.caption());
        if (auto it = during.find(&c); it != during.end()) {
            // Shown as in play: the view sets each caption afresh.
            const std::string design = c.caption();
            for (const std::string& s : it->second) {
                c.setCaption(s);
                check(c, s);
            }
            c.setCaption(design);
        }
        for (plat::Control* k : c.children())
            walk(*k);
    };
    walk(g.ss->ss);
    walk(g.ss->version->version);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void QtViewTest::languageChoiceFromOptionAndLocale() {
    // The desktop's preferred languages in order (LANGUAGE first, as Qt reports them).
    struct Case {
        const char* option;
        QStringList preferred;
        std::optional<qtv::Language> want;
    };
    using qtv::Language;
    const Case cases[] = {
        {"", {}, Language::English},
        {"", {"en-US"}, Language::English},
        {"", {"ja-JP"}, Language::Japanese},
        {"", {"ja"}, Language::Japanese},
        {"", {"de-DE"}, Language::English},                    // neither: English
        {"", {"C"}, Language::English},                        // C.UTF-8
        {"", {"de-DE", "ja-JP", "en-US"}, Language::Japanese}, // Japanese before English
        {"", {"fr-FR", "en-GB", "ja-JP"}, Language::English},  // English before Japanese
        {"", {"ja_JP", "en"}, Language::Japanese},
        {"", {"jav-ID"}, Language::English}, // Javanese is not Japanese
        {"ja", {"en-US"}, Language::Japanese},
        {"en", {"ja-JP"}, Language::English},
        {"fr", {"ja-JP"}, std::nullopt},
    };
    for (const Case& c : cases)
        QCOMPARE(qtv::ChooseLanguage(QString::fromLatin1(c.option), c.preferred), c.want);
}

void QtViewTest::aLocaleThatIsNoUtf8OneBecomesOneForQt() {
    // The environment as a player's shell may leave it, and what Qt is given instead.
    struct Case {
        const char* lcAll; // nullptr: unset
        const char* lang;
        const char* want; // "" when the locale is left as it is
    };
    const bool japanese = std::setlocale(LC_ALL, "ja_JP.UTF-8") != nullptr;
    std::setlocale(LC_ALL, "C");
    const Case cases[] = {
        {nullptr, "C.UTF-8", ""},
        {"C.UTF-8", "C", ""},
        {nullptr, nullptr, "C.UTF-8"}, // nothing set
        {nullptr, "C", "C.UTF-8"},
        {nullptr, "POSIX", "C.UTF-8"},
        {"C", "en_US.UTF-8", "C.UTF-8"},
        {nullptr, "xx_XX.UTF-8", "C.UTF-8"}, // not generated
        {nullptr, "ja_JP.eucJP", japanese ? "ja_JP.UTF-8" : "C.UTF-8"},
        {"ja_JP", nullptr, japanese ? "ja_JP.UTF-8" : "C.UTF-8"},
    };
    const QByteArray allBefore = qgetenv("LC_ALL"), langBefore = qgetenv("LANG");
    const bool hadAll = qEnvironmentVariableIsSet("LC_ALL"),
               hadLang = qEnvironmentVariableIsSet("LANG");
    const auto set = [](const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LANG", c.lang);
        qunsetenv("LC_CTYPE");
        const std::string chosen = qtv::UseUtf8Locale();
        QCOMPARE(QString::fromStdString(chosen), QString::fromLatin1(c.want));
        if (!chosen.empty()) // what Qt will read
            QCOMPARE(qgetenv("LC_ALL"), QByteArray(c.want));
        // Whatever was chosen, the environment now gives a UTF-8 character type.
        QVERIFY(std::setlocale(LC_ALL, "") != nullptr);
        QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
        std::setlocale(LC_ALL, "C");
    }
    set("LC_ALL", hadAll ? allBefore.constData() : nullptr);
    set("LANG", hadLang ? langBefore.constData() : nullptr);
}

void QtViewTest::aRouterBehindAnotherNatIsKnownByItsOutsideAddress() {
    const std::pair<const char*, bool> cases[] = {
        {"100.64.0.2", true},      // the providers' shared range (carrier-grade NAT)
        {"100.127.255.254", true}, //
        {"100.63.255.255", false}, // just outside it
        {"100.128.0.1", false},    //
        {"10.0.0.2", true},        // private
        {"172.16.0.1", true},      //
        {"172.31.255.255", true},  //
        {"172.32.0.1", false},     //
        {"192.168.1.1", true},     //
        {"169.254.3.4", true},     // link-local
        {"127.0.0.1", true},       // loopback
        {"198.51.100.7", false},   // public as far as a router can tell
        {"0.0.0.0", false},        // no address: said otherwise
        {"not an address", false},
    };
    for (const auto& [address, unreachable] : cases)
        QVERIFY2(qtv::IsUnreachableOutside(address) == unreachable, address);
}

void QtViewTest::settingsComeBackAsWrittenAndADamagedFileIsIgnored() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quendle2/quendle2.conf"));
    QString problem;
    // No file: the defaults, and nothing to say.
    QCOMPARE(app::ReadSettings(path, problem), app::Settings{});
    QVERIFY(problem.isEmpty());
    app::Settings s;
    s.scale = 3;
    s.fullScreen = true;
    s.language = qtv::Language::English;
    s.music = false;
    s.winPoints = 5;
    s.fast = true;
    s.musicVolume = 25;
    s.effectsVolume = 0;
    s.port = 40000;
    s.address = QStringLiteral("[2001:db8::7]:47521");
    s.inputDelay = 4;
    s.rollback = false;
    s.listed = false;
    s.lobby = QStringLiteral("mqtts://broker.example.org:8884");
    s.stun = QStringLiteral("[2001:db8::3]:3479");
    s.turn = QStringLiteral("turn://q2@203.0.113.1:3478");
    QVERIFY(app::WriteSettings(path, s, problem)); // the folder is made
    QCOMPARE(app::ReadSettings(path, problem), s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // What a file may hold that is no setting: each ignored with one line, the rest read.
    struct Case {
        const char* text;
        app::Settings want;
    };
    app::Settings fiveOnly;
    fiveOnly.winPoints = 5;
    const Case cases[] = {
        {"[game]\nwinPoints=9\n", {}},
        {"[game]\nwinPoints=5\nmusic=maybe\n", fiveOnly},
        {"[window]\nscale=5\nlanguage=fr\n", {}},
        {"[sound]\nmusicVolume=60\n", {}},
        {"[network]\naddress=\"a\\tb\"\nport=70000\ninputDelay=13\n", {}},
        {"[network]\nlobby=\"http://192.0.2.1; rm -rf /\"\n", {}},
        {"[network]\nstun=\"stun.example.org; ls\"\n", {}},
        // A relay is kept without its password: one written in is not taken.
        {"[network]\nturn=\"turn://q2:secret@203.0.113.1\"\n", {}},
        {"[game]\nwinPoints=5\ncheat=1\n", fiveOnly},
    };
    for (const Case& c : cases) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        app::SettingsFile found = app::SettingsFile::Fine;
        QCOMPARE(app::ReadSettings(path, problem, &found), c.want);
        QVERIFY2(problem.contains(QStringLiteral("unusable")), c.text);
        QVERIFY2(found == app::SettingsFile::Junk, c.text);
    }
    // Random bytes: the defaults and one line.
    QByteArray noise;
    std::mt19937 bytes(7);
    for (int i = 0; i < 4096; ++i)
        noise.append(static_cast<char>(bytes() & 0xff));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(noise);
    }
    QCOMPARE(app::ReadSettings(path, problem), app::Settings{});
    QVERIFY(!problem.isEmpty());
    QVERIFY(!problem.contains(QLatin1Char('\n')));
    // A folder where the file should be: read as the defaults, and not written over.
    const QString folder = dir.filePath(QStringLiteral("folder.conf"));
    QVERIFY(QDir().mkpath(folder));
    app::SettingsFile found = app::SettingsFile::Fine;
    QCOMPARE(app::ReadSettings(folder, problem, &found), app::Settings{});
    QVERIFY(problem.contains(QStringLiteral("cannot read")));
    QVERIFY(problem.contains(QStringLiteral("will not be saved")));
    QVERIFY(found == app::SettingsFile::Unreadable);
    QVERIFY(!app::WriteSettings(folder, s, problem));
    QVERIFY(QFileInfo(folder).isDir());
}

void QtViewTest::fullScreenHidesThePointerOverTheCourtAndWhenIdle() {
    QtGame g;
    g.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.view));
    QWidget* court = g.view.widgetFor(g.ss->Picture1);
    QVERIFY(court);
    QVERIFY(court->cursor().shape() != Qt::BlankCursor);
    g.view.setFullScreen(true);
    QVERIFY(g.view.isFullScreen());
    QCOMPARE(court->cursor().shape(), Qt::BlankCursor); // the paddle shows where it is
    QVERIFY(g.view.cursor().shape() != Qt::BlankCursor);
    QTRY_COMPARE_WITH_TIMEOUT(g.view.cursor().shape(), Qt::BlankCursor,
                              qtv::GameView::kPointerIdleMs + 1000);
    QTest::mouseMove(g.view.windowHandle(), QPoint(5, 5)); // a move shows it again
    QVERIFY(g.view.cursor().shape() != Qt::BlankCursor);
    g.view.setFullScreen(false);
    QVERIFY(!g.view.isFullScreen());
    QVERIFY(court->cursor().shape() != Qt::BlankCursor);
    QCOMPARE(g.view.size(), g.view.sizeHint()); // the window's own size again
}

void QtViewTest::aFileOfJunkIsKeptBesideBeforeItIsWrittenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quendle2.conf"));
    const QString bad = path + QStringLiteral(".bad");
    const auto put = [&](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    };
    const auto contents = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    app::Settings s;
    s.music = false;
    QString problem;
    app::SettingsFile found = app::SettingsFile::Fine;

    // Larger than any settings file: not read at all, said in one line, and taken for junk.
    QByteArray huge;
    huge.reserve(app::kMaxSettingsBytes + 64);
    for (int i = 0; huge.size() <= app::kMaxSettingsBytes; ++i)
        huge += QStringLiteral("[k]\nkey%1=1\n").arg(i).toLatin1();
    put(huge);
    QCOMPARE(app::ReadSettings(path, problem, &found), app::Settings{});
    QVERIFY2(problem.contains(QStringLiteral("too large")), qPrintable(problem));
    QVERIFY(!problem.contains(QLatin1Char('\n')));
    QVERIFY(found == app::SettingsFile::Junk);
    // Just under the limit it is read as any file (its unknown keys said).
    put(huge.left(app::kMaxSettingsBytes - 64) + "\n");
    app::ReadSettings(path, problem, &found);
    QVERIFY2(problem.contains(QStringLiteral("unusable")), qPrintable(problem));

    // Junk is kept whole beside the new file the first time one is written.
    const QByteArray junk = "[game]\nmusic=maybe\ncheat=1\n";
    put(junk);
    app::ReadSettings(path, problem, &found);
    QVERIFY(found == app::SettingsFile::Junk);
    QVERIFY(app::WriteSettings(path, s, problem, true));
    QCOMPARE(contents(bad), junk);
    QCOMPARE(app::ReadSettings(path, problem, &found), s);
    QVERIFY(found == app::SettingsFile::Fine);
    // A file that was fine is written over with nothing kept beside it.
    QVERIFY(QFile::remove(bad));
    s.winPoints = 4;
    QVERIFY(app::WriteSettings(path, s, problem));
    QVERIFY(!QFileInfo::exists(bad));
    QCOMPARE(app::ReadSettings(path, problem), s);
    // A file that is not there any more has nothing to keep: written all the same.
    QVERIFY(QFile::remove(path));
    QVERIFY(app::WriteSettings(path, s, problem, true));
    QVERIFY(!QFileInfo::exists(bad));
    QCOMPARE(app::ReadSettings(path, problem), s);
}

void QtViewTest::aChangedSettingIsKeptAndAnOptionStaysItsRunsOwn() {
    app::Settings stored; // the file: all defaults
    app::Settings atStart = stored;
    atStart.scale = 2;      // --scale 2
    atStart.inputDelay = 5; // --input-delay 5
    app::Settings now = atStart;
    QCOMPARE(app::Kept(stored, atStart, now), stored); // nothing changed: nothing kept
    now.music = false;                                 // Ctrl+B
    now.inputDelay = 3;                                // the dialog
    app::Settings want = stored;
    want.music = false;
    want.inputDelay = 3;
    const app::Settings kept = app::Kept(stored, atStart, now);
    QCOMPARE(kept, want);
    QCOMPARE(kept.scale, 0); // the option's 2 was that run's only
}

} // namespace

QTEST_MAIN(QtViewTest)

void QtViewTest::f5OnTheTitleEndsTheProgram() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QTest::keyClick(g.view.windowHandle(), Qt::Key_F5);
    QCOMPARE(g.process.ends, 1);
}

void QtViewTest::aboutWindowAnswersEnterSpaceAndEscape() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        g.view.actionFor(g.ss->VER)->trigger();
        QWidget* about = g.view.widgetFor(g.ss->version->version);
        QVERIFY(QTest::qWaitForWindowActive(about));
        auto* ok = qobject_cast<QPushButton*>(g.view.widgetFor(g.ss->version->Command1));
        QVERIFY(ok);
        // A window over the game's counts as active with it: the keyboard comes a moment later.
        QTRY_COMPARE(QApplication::focusWidget(), ok);
        QVERIFY(ok->isDefault());
        // A secondary window of the game's: the desktop places it over the game window.
        QCOMPARE(about->windowHandle()->transientParent(), g.view.windowHandle());
        QTest::keyClick(about->windowHandle(), key);
        QVERIFY2(!about->isVisible(), qPrintable(QKeySequence(key).toString()));
        QVERIFY(!g.ss->version->version.visible());
        g.view.activateWindow(); // as the desktop gives the keyboard back
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
    }
}

void QtViewTest::helpWindowStaysWithinTheScreen() {
    // The test's screen is 960 x 540: the help's 560 x 620 does not fit as designed.
    QtGame g;
    qtv::QtHelpViewer viewer;
    viewer.parent = &g.view;
    viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
    QWidget* w = viewer.window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The game window's: the desktop places it as it places any program's secondary window.
    QCOMPARE(w->windowHandle()->transientParent(), g.view.windowHandle());
    const QRect free = w->screen()->availableGeometry();
    QVERIFY2(free.height() < 620, "the screen is too tall to show the fault");
    QVERIFY2(free.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("help at %1,%2 %3x%4 on %5x%6")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())
                            .arg(free.width())
                            .arg(free.height())));
    QCOMPARE(w->width(), 560);
    w->close();
}

void QtViewTest::enterAndPadStartGoOnAfterAResult() {
    // A lost stage: Enter on the keyboard, or the pad's Start, is "Try again"; on the next
    // screen Start is F1 again and starts the rally.
    for (bool pad : {false, true}) {
        QtGame g;
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        q2::Command6_Click(*g.ss);
        g.ss->stage = 3;
        q2::START_Click(*g.ss);
        g.ss->pointsR = 2;
        g.ss->ballY = 400;
        q2::AwardPoint(*g.ss);
        g.timers.advance(500);
        QVERIFY(g.ss->overPicture.visible());
        if (pad)
            g.view.padInput({plat::PadAction::StartGame});
        else
            QTest::keyClick(g.view.windowHandle(), Qt::Key_Return);
        QVERIFY(!g.ss->overPicture.visible());
        QCOMPARE(g.ss->stage, q2::i16(3));
        QVERIFY(!g.ss->Timer1.enabled());
        if (pad) {
            g.view.padInput({plat::PadAction::StartGame});
            QVERIFY(g.ss->Timer1.enabled());
        }
    }
}

void QtViewTest::heldKeysAreLetGoWhenTheKeyboardGoesElsewhere() {
    // Keypad 6 held, then the keyboard goes to a menu (or another window); the key's
    // release never reaches the game window, yet white stops asking to move.
    for (bool otherWindow : {false, true}) {
        QtGame g;
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        q2::manvsman_Click(*g.ss);
        QTest::keyPress(g.view.windowHandle(), Qt::Key_6, Qt::KeypadModifier);
        QCOMPARE(g.ss->whiteRight, q2::True);
        QWidget other;
        QMenu* menu = nullptr;
        if (otherWindow) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else {
            menu = g.view.menuBar()->actions().first()->menu();
            QVERIFY(menu);
            menu->popup(g.view.mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
        }
        QCOMPARE(g.ss->whiteRight, q2::False);
        if (menu)
            menu->close();
        other.close();
        g.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        QTest::keyRelease(g.view.windowHandle(), Qt::Key_6, Qt::KeypadModifier);
        QCOMPARE(g.ss->whiteRight, q2::False);
    }
}

void QtViewTest::winPointDigitsSitBelowTheFramesTopBorder() {
    for (bool english : {false, true}) {
        std::optional<English> lang;
        if (english)
            lang.emplace();
        QtGame g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        q2::manvsman_Click(*g.ss);
        QWidget* frame = g.view.widgetFor(g.ss->Frame1);
        QWidget* digits = g.view.widgetFor(g.ss->Label1);
        QImage img = g.view.grab(QRect(frame->mapTo(&g.view, QPoint(0, 0)), frame->size()))
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
        auto differs = [&](int x, int y, QColor bg) {
            QColor c = img.pixelColor(x, y);
            return std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                       std::abs(c.blue() - bg.blue()) >
                   40;
        };
        const QColor bg = img.pixelColor(img.width() / 2, img.height() - 4);
        // Right of the last button only the border is drawn: its first row is the top border.
        const int x = img.width() - 5;
        int border = -1;
        for (int y = 0; y < img.height() && border < 0; ++y)
            if (differs(x, y, bg))
                border = y;
        // The digits' first row of ink, in the frame's coordinates (a border line crossing
        // them counts as theirs).
        const QRect d(digits->mapTo(frame, QPoint(0, 0)), digits->size());
        int ink = -1;
        for (int y = d.top(); y <= d.bottom() && ink < 0; ++y)
            for (int xx = d.left(); xx <= d.right() && ink < 0; ++xx)
                if (differs(xx, y, bg))
                    ink = y;
        QVERIFY2(border >= 0 && ink >= 0, "border or digits not found");
        QVERIFY2(border < ink, qPrintable(QStringLiteral("%1: border at row %2, digits from %3")
                                              .arg(english ? "English" : "Japanese")
                                              .arg(border)
                                              .arg(ink)));
    }
}

// The password box takes 64 characters, more than any code; in a replay it shows the recorded
// text only.
void QtViewTest::thePasswordBoxTakesWhatTheGameCanUseAndAReplayOnlyItsOwnText() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    q2::replay::Seam& seam = g.seam;
    auto* box = qobject_cast<QLineEdit*>(g.view.widgetFor(g.ss->Text1));
    QVERIFY(box);
    box->setFocus();
    QTest::keyClicks(box, QString(100, QLatin1Char('7')));
    QCOMPARE(g.ss->Text1.text(), std::string(64, '7'));
    QCOMPARE(box->text(), QString(64, QLatin1Char('7')));
    // Replaying: the recorded text shows, what the viewer types does not stay.
    seam.live = false;
    q2::replay::Input in;
    in.kind = q2::replay::InputKind::TextEdit;
    in.control = static_cast<std::uint16_t>(seam.indexOf(g.ss->Text1));
    in.text = "61";
    seam.input(in);
    QCOMPARE(box->text(), QStringLiteral("61"));
    QTest::keyClicks(box, QStringLiteral("99"));
    QCOMPARE(box->text(), QStringLiteral("61"));
    QCOMPARE(g.ss->Text1.text(), std::string("61"));
}

// A text edited without a key (pasted) is an input like any other: the clock is brought to the
// present before the game gets it, and the timers it may enable are scheduled after.
void QtViewTest::aPastedTextComesInBetweenTheClockAndTheTimers() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    auto* box = qobject_cast<QLineEdit*>(g.view.widgetFor(g.ss->Text1));
    QVERIFY(box);
    std::vector<std::string> seenAtSync, seenAtKick;
    g.onSync = [&] { seenAtSync.push_back(g.ss->Text1.text()); };
    g.onKick = [&] { seenAtKick.push_back(g.ss->Text1.text()); };
    box->setFocus();
    box->insert(QStringLiteral("4649"));
    QCOMPARE(g.ss->Text1.text(), std::string("4649"));
    QCOMPARE(seenAtSync, std::vector<std::string>{""});
    QCOMPARE(seenAtKick, std::vector<std::string>{"4649"});
}

// A network match's dialog and status line, in both languages: the settings menu's item, the
// statuses the issue names, and the dialog driven by its access keys as a player would.
void QtViewTest::networkDialogAndStatusSpeakBothLanguages() {
    struct Want {
        const char* ja;
        const char* en;
    };
    for (bool english : {true, false}) {
        std::optional<English> lang;
        if (english) {
            lang.emplace();
            QVERIFY(lang->loaded());
        }
        auto pick = [&](Want w) { return QString::fromUtf8(english ? w.en : w.ja); };
        QtGame g;
        QVERIFY(QTest::qWaitForWindowActive(&g.view));
        QAction* item = g.view.addMenuAction(g.ss->Msettei, qtv::Tr("ネットワーク対戦(&N)..."));
        QVERIFY(item);
        QCOMPARE(item->text(), pick({"ネットワーク対戦(&N)...", "&Network match..."}));
        // The status line shows under the client area while it has something to say.
        const int height = g.view.height();
        g.view.setStatus(qtv::Tr("ポート %1 で相手を待っています").arg(47521));
        QTRY_COMPARE(g.view.height(), height + qtv::GameView::kStatusHeight);
        QCOMPARE(g.view.status(), pick({"ポート 47521 で相手を待っています",
                                        "Waiting for the other player on port 47521"}));
        QCOMPARE(app::ScreenText(
                     {.kind = app::NetNews::Playing, .side = q2::net::Side::White, .delay = 2}),
                 pick({"あなた: 白　入力遅延 2 フレーム (20\u00A0ms)",
                       "You: WHITE · input delay 2 frames (20\u00A0ms)"}));
        QCOMPARE(qtv::Tr("%1を待っています…").arg(qtv::Tr("赤")),
                 pick({"赤を待っています…", "Waiting for RED…"}));
        QCOMPARE(qtv::Tr("%1 に接続しています…").arg(QStringLiteral("[::1]:6000")),
                 pick({"[::1]:6000 に接続しています…", "Connecting to [::1]:6000…"}));
        QCOMPARE(qtv::Tr("相手が去りました"), pick({"相手が去りました", "The other player left"}));
        QCOMPARE(qtv::Tr("二つのゲームが %1 でずれました")
                     .arg(qtv::Tr("フレーム %1 (%2 秒)").arg(99).arg(QStringLiteral("1.00"))),
                 pick({"二つのゲームが フレーム 99 (1.00 秒) でずれました",
                       "The two games diverged at frame 99 (1.00 s)"}));
        // A line too long for the window shows whole addresses or none; the tooltip and
        // status() keep the whole text.
        const QString addresses = QStringLiteral("192.168.1.77, 2001:db8:4700::1, fd00::2");
        const QString waiting = qtv::Tr("ポート %1 で相手を待っています").arg(47521) +
                                QStringLiteral(" (") + addresses + QStringLiteral(")");
        // A message a little longer than the line wraps and shows whole, the status bar taller.
        const QString refused = qtv::Tr("ルーターはポートを開けませんでした: %1 (LAN では不要です)")
                                    .arg(QStringLiteral("UPnP: ConflictInMappingEntry; no "
                                                        "NAT-PMP router answered"));
        g.view.setStatus(refused);
        QCOMPARE(g.view.shownStatus(), refused);
        QVERIFY2(g.view.statusBar()->height() > qtv::GameView::kStatusHeight,
                 qPrintable(QString::number(g.view.statusBar()->height())));
        QVERIFY(g.view.statusBar()->height() <=
                qtv::GameView::kStatusHeight +
                    (qtv::GameView::kStatusLines - 1) * QFontMetrics(g.view.font()).lineSpacing());
        // Past a few lines, whole addresses or none.
        const QString longer = waiting + waiting + waiting + waiting + waiting;
        g.view.setStatus(longer);
        QCOMPARE(g.view.status(), longer);
        QVERIFY(g.view.shownStatus() != longer);
        {
            const QString shown = g.view.shownStatus();
            const int open = shown.lastIndexOf(QStringLiteral(" ("));
            if (open >= 0 && shown.endsWith(QLatin1Char(')')))
                for (const QString& a :
                     shown.mid(open + 2, shown.size() - open - 3).split(QStringLiteral(", ")))
                    QVERIFY2(a == QStringLiteral("…") ||
                                 addresses.split(QStringLiteral(", ")).contains(a),
                             qPrintable(shown));
        }
        const QFontMetrics fm(g.view.font());
        const QString base = qtv::Tr("ポート %1 で相手を待っています").arg(47521);
        for (const QString& want :
             {waiting, base + QStringLiteral(" (192.168.1.77, 2001:db8:4700::1, …)"),
              base + QStringLiteral(" (192.168.1.77, …)"), base}) {
            QCOMPARE(qtv::FitStatus(waiting, fm, fm.horizontalAdvance(want)), want);
        }
        QVERIFY(qtv::FitStatus(waiting, fm, fm.horizontalAdvance(base) / 2)
                    .endsWith(QStringLiteral("…")));
        g.view.setStatus(QString());
        QTRY_COMPARE(g.view.height(), height);

        // Join an address: pick "join", type it, Enter. (The access keys are the real
        // program's test: this platform gives the dialog no keyboard focus of its own.)
        QString title;
        OnDialog([&](QWidget* d) {
            title = d->windowTitle();
            // On its mark: the dialog is wider than the button's text.
            auto* join = d->findChild<QRadioButton*>(QStringLiteral("join"));
            QTest::mouseClick(join, Qt::LeftButton, {}, QPoint(6, join->height() / 2));
            auto* address = d->findChild<QLineEdit*>(QStringLiteral("address"));
            QTest::keyClicks(address, QStringLiteral("[::1]:6000"));
            // A player who prefers delay to corrections: 3 frames, lockstep.
            auto* delay = d->findChild<QSpinBox*>(QStringLiteral("inputDelay"));
            QCOMPARE(delay->text(), pick({"自動", "automatic"}));
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(delay, Qt::Key_Up);
            QTest::mouseClick(d->findChild<QCheckBox*>(QStringLiteral("rollback")), Qt::LeftButton);
            QTest::keyClick(address, Qt::Key_Return);
        });
        qtv::NetChoice offered;
        offered.port = 47521;
        std::optional<qtv::NetChoice> c = qtv::AskNetworkMatch(&g.view, offered);
        QCOMPARE(title, pick({"ネットワーク対戦", "Network match"}));
        QVERIFY(c);
        QVERIFY(!c->host);
        QCOMPARE(c->address, QStringLiteral("[::1]:6000"));
        QCOMPARE(c->inputDelay, 3);
        QVERIFY(!c->rollback);
        // Hosting keeps the port offered; Escape gives up.
        OnDialog([&](QWidget* d) {
            auto* host = d->findChild<QRadioButton*>(QStringLiteral("host"));
            QCOMPARE(host->text(),
                     pick({"相手を待つ・白(&H)", "&Host: wait for the other player (white)"}));
            QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(6, host->height() / 2));
            QTest::keyClick(host, Qt::Key_Return);
        });
        c = qtv::AskNetworkMatch(&g.view, {true, 50000, QStringLiteral("localhost"), 3, false});
        QVERIFY(c);
        QVERIFY(c->host);
        QCOMPARE(c->port, quint16(50000));
        QCOMPARE(c->inputDelay, 3);
        QVERIFY2(!c->rollback, "what was chosen last is offered again");
        // The rendezvous: what is not a broker's address cannot be taken; one that is comes
        // back as typed.
        bool notTaken = false;
        OnDialog([&](QWidget* d) {
            auto* lobby = d->findChild<QLineEdit*>(QStringLiteral("lobby"));
            auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::keyClicks(lobby, QStringLiteral("http://192.0.2.1"));
            notTaken = !ok->isEnabled();
            lobby->clear();
            QTest::keyClicks(lobby, QStringLiteral("mqtt://192.0.2.100:1884"));
            QTest::keyClick(lobby, Qt::Key_Return);
        });
        c = qtv::AskNetworkMatch(&g.view, offered);
        QVERIFY2(notTaken, "a broker's address that is none was taken");
        QVERIFY(c);
        QCOMPARE(c->lobby, QStringLiteral("mqtt://192.0.2.100:1884"));
        // The dialog says in its own words what the address box takes, what the router must
        // do (nothing for a room's players) and why OK cannot be pressed.
        struct Why {
            const char *lobby, *address, *says; // says: "" when OK may be pressed
            bool rooms;
        };
        const Why whys[] = {
            {"mqtt:/10.99.0.1", "", "mqtt://", false},
            {"10.99.0.1", "", "mqtts://", false},
            {"", "k3vq-7hxm", "", false},
            {"mqtt://10.99.0.1", "K3VQ-7HXM", "", true},
            {"mqtt://10.99.0.1", "192.0.2.7", "", true},
        };
        for (const Why& w : whys) {
            QString problem, note, help;
            bool okEnabled = false, problemShown = false;
            OnDialog([&](QWidget* d) {
                auto* join = d->findChild<QRadioButton*>(QStringLiteral("join"));
                QTest::mouseClick(join, Qt::LeftButton, {}, QPoint(6, join->height() / 2));
                auto* lobby = d->findChild<QLineEdit*>(QStringLiteral("lobby"));
                lobby->clear();
                QTest::keyClicks(lobby, QString::fromUtf8(w.lobby));
                auto* address = d->findChild<QLineEdit*>(QStringLiteral("address"));
                address->clear();
                QTest::keyClicks(address, QString::fromUtf8(w.address));
                auto* shown = d->findChild<QLabel*>(QStringLiteral("problem"));
                problem = shown->text();
                problemShown = shown->isVisibleTo(d);
                note = d->findChild<QLabel*>(QStringLiteral("routerNote"))->text();
                help = d->findChild<QLabel*>(QStringLiteral("addressHelp"))->text();
                okEnabled =
                    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
                QTest::keyClick(d, Qt::Key_Escape);
            });
            qtv::NetChoice noLobby = offered;
            noLobby.lobby.clear();
            QVERIFY(!qtv::AskNetworkMatch(&g.view, noLobby));
            const QString at = QStringLiteral("%1 / %2").arg(w.lobby, w.address);
            QVERIFY2(help.contains(pick({"部屋コード", "room code"})), qPrintable(help));
            QVERIFY2(note.contains(pick({"部屋コードで参加する相手", "joins by room code"})) ==
                         w.rooms,
                     qPrintable(at + ": " + note));
            if (*w.says) {
                QVERIFY2(problem.contains(QString::fromUtf8(w.says)),
                         qPrintable(at + ": " + problem));
                QVERIFY2(problemShown && !okEnabled, qPrintable(at));
            } else if (QString::fromUtf8(w.address).isEmpty() || w.rooms) {
                QVERIFY2(!problemShown && okEnabled, qPrintable(at + ": " + problem));
            } else {
                // A code, and no rendezvous to find its room: said, in the window's words.
                QVERIFY2(problem.contains(pick({"ランデブー", "Rendezvous"})) && !okEnabled,
                         qPrintable(at + ": " + problem));
                QVERIFY2(!problem.contains(QStringLiteral("--lobby")), qPrintable(problem));
            }
        }
        // The path's servers: a STUN server by address; a relay only with its password, which
        // is typed where it is not shown.
        bool stunRefused = false, noPasswordRefused = false, passwordHidden = false;
        OnDialog([&](QWidget* d) {
            auto* stun = d->findChild<QLineEdit*>(QStringLiteral("stun"));
            auto* turn = d->findChild<QLineEdit*>(QStringLiteral("turn"));
            auto* password = d->findChild<QLineEdit*>(QStringLiteral("turnPassword"));
            auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::keyClicks(stun, QStringLiteral("192.0.2.3:99999"));
            stunRefused = !ok->isEnabled();
            stun->clear();
            QTest::keyClicks(stun, QStringLiteral("192.0.2.3"));
            QTest::keyClicks(turn, QStringLiteral("turn://q2@192.0.2.4:3479"));
            noPasswordRefused = !ok->isEnabled();
            passwordHidden = password->echoMode() == QLineEdit::Password;
            QTest::keyClicks(password, QStringLiteral("s3cret"));
            QTest::keyClick(password, Qt::Key_Return);
        });
        c = qtv::AskNetworkMatch(&g.view, offered);
        QVERIFY2(stunRefused, "a STUN server with no port was taken");
        QVERIFY2(noPasswordRefused, "a relay without a password was taken");
        QVERIFY(passwordHidden);
        QVERIFY(c);
        QCOMPARE(c->stun, QStringLiteral("192.0.2.3"));
        QCOMPARE(c->turn, QStringLiteral("turn://q2@192.0.2.4:3479"));
        QCOMPARE(c->turnPassword, QStringLiteral("s3cret"));
        OnDialog([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QVERIFY(!qtv::AskNetworkMatch(&g.view, offered));
        // The matches heard on this network are listed, live; choosing one joins it.
        qtv::LanFinder lan;
        lan.heard("192.0.2.1", q2::net::EncodeAnnouncement({1, "Court A", 47521, false, "v"}));
        QStringList shown;
        OnDialog([&](QWidget* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("matches"));
            // A new host changes the list in place: the first row stays the row it was.
            QListWidgetItem* first = list->item(0);
            lan.heard("192.0.2.8", q2::net::EncodeAnnouncement({2, "<b>B</b>", 5000, true, "v"}));
            if (list->item(0) != first)
                shown << QStringLiteral("the list was rebuilt");
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            auto* address = d->findChild<QLineEdit*>(QStringLiteral("address"));
            if (list->count() == 2) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(1)).center());
                shown << address->text();
                // Enter on a match joins it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
                QTest::keyClick(list, Qt::Key_Return);
            }
            if (d->isVisible()) // the test fails below, without hanging here
                static_cast<QDialog*>(d)->reject();
        });
        c = qtv::AskNetworkMatch(&g.view, offered, &lan);
        // (Each name isolated in its own direction: U+2068 ... U+2069.)
        QCOMPARE(shown, QStringList({pick({"\u2068Court A\u2069 — 192.0.2.1:47521 (待っています)",
                                           "\u2068Court A\u2069 — 192.0.2.1:47521 (waiting)"}),
                                     pick({"\u2068<b>B</b>\u2069 — 192.0.2.8:5000 (対戦中)",
                                           "\u2068<b>B</b>\u2069 — 192.0.2.8:5000 (busy)"}),
                                     QStringLiteral("192.0.2.8:5000")}));
        QVERIFY(c);
        QVERIFY(!c->host);
        QCOMPARE(c->address, QStringLiteral("192.0.2.1:47521"));
    }
}

#include "qt_view_test.moc"

// Qt aborts when the window system it tries cannot be opened: the program asks it for only
// those that answer, Wayland first on a Wayland desktop, and says why when none does.
void QtViewTest::onlyWindowSystemsThatCanBeOpenedAreAskedFor() {
    struct Case {
        const char* what;
        const char* qpa;
        const char* x11;
        const char* wayland;
        bool waylandPlugin;
        const char* wantPlatform;
        const char* wantProblem; // a part of the line
    };
    // Answering here: X display :0 and the compositor at /run/user/1/wayland-0 and /run/w.
    const Case cases[] = {
        {"a Wayland desktop", "", ":0", "wayland-0", true, "wayland;xcb", ""},
        {"the default Wayland socket", "", "", "", true, "wayland", ""},
        {"an X desktop", "", ":0", "", true, "xcb;wayland", ""},
        {"no Wayland plugin", "", ":0", "wayland-0", false, "xcb", ""},
        {"a dead compositor beside X", "", ":0", "wayland-9", true, "xcb", ""},
        {"an absolute Wayland path", "", "", "/run/w", true, "wayland", ""},
        {"Wayland asked, only X", "wayland", ":0", "wayland-9", true, "",
         "QT_QPA_PLATFORM=wayland: no Wayland display answers at /run/user/1/wayland-9"},
        {"X asked, only Wayland", "xcb", "", "wayland-0", true, "",
         "QT_QPA_PLATFORM=xcb: no X display (DISPLAY is not set)"},
        {"Wayland asked, no plugin", "wayland", "", "wayland-0", false, "", "qt6-wayland"},
        {"a list, one usable", "wayland;xcb", ":0", "wayland-9", true, "xcb", ""},
        {"offscreen is Qt's affair", "offscreen", "", "", false, "", ""},
        {"a dead X display", "", ":7", "wayland-9", false, "", "no X display answers at :7"},
        {"a remote X display is Qt's", "", "far:0", "", false, "xcb", ""},
        {"nothing at all", "", "", "", false, "", "set DISPLAY or WAYLAND_DISPLAY"},
    };
    for (const Case& c : cases) {
        qtv::DisplayEnv env;
        env.qpaPlatform = c.qpa;
        env.x11Display = c.x11;
        env.waylandDisplay = c.wayland;
        env.runtimeDir = "/run/user/1";
        env.waylandPlugin = c.waylandPlugin;
        env.xcbPlugin = true;
        env.answers = [](const std::string& path) {
            return path == "/tmp/.X11-unix/X0" || path == "/run/user/1/wayland-0" ||
                   path == "/run/w";
        };
        const qtv::DisplayChoice got = qtv::ChooseDisplay(env);
        QVERIFY2(
            got.qpaPlatform == c.wantPlatform,
            qPrintable(QStringLiteral("%1: platform %2").arg(c.what).arg(got.qpaPlatform.c_str())));
        if (*c.wantProblem)
            QVERIFY2(
                got.problem.find(c.wantProblem) != std::string::npos,
                qPrintable(QStringLiteral("%1: said %2").arg(c.what).arg(got.problem.c_str())));
        else
            QVERIFY2(
                got.problem.empty(),
                qPrintable(QStringLiteral("%1: said %2").arg(c.what).arg(got.problem.c_str())));
    }
}
