// The Qt binding on the offscreen platform: real widgets and shortcuts reach the game's
// handlers, keys map to the game's codes, and the court shows exactly the court surface.
#include "game/Game.h"
#include "platform/headless/Headless.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtView.h"
#include "wiring/Wiring.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <array>
#include <optional>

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
    qtv::GameView view{*ss, [] {}, [] {}};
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
    void buttonsAndShortcutsReachTheirHandlers();
    void courtShowsExactlyTheCourtSurface();
    void messageBoxAnswerReachesThePasswordHandler();
    void disabledMenusDoNotRunTheirShortcuts();
    void helpViewerShowsTheFileOrSaysItIsMissing();
    void aboutWindowOpensClosesAndComesBack();
    void keysTogetherReachTheGameOnceEach();
    void clicksStopAtCaptionsWhileMovesPassThrough();
    void altSOpensTheStoryOnTheTitleAndTheMenuElsewhere();
    void titleButtonTakesTheFocusFromThePasswordBox();
    void helpWindowClosesWithEscapeAndCtrlW();
    void winPointDigitsStandOverTheirButtons();
    void aboutOkButtonKeepsClearOfTheEdges();
    void arrowKeysPlayAsTheKeypadAndMoveNoFocus();
};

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
    QTest::newRow("shift is ignored") << int(Qt::Key_Shift) << false << 0;
}

void QtViewTest::keyMapTable() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, code);
    QCOMPARE(qtv::KeyCode(key, keypad ? Qt::KeypadModifier : Qt::NoModifier), code);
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
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString old = QDir::currentPath();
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
    QDir::setCurrent(old);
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

void QtViewTest::altSOpensTheStoryOnTheTitleAndTheMenuElsewhere() {
    QtGame g;
    QVERIFY(QTest::qWaitForWindowActive(&g.view));
    QWindow* win = g.view.windowHandle();
    QTest::keyClick(win, Qt::Key_S, Qt::AltModifier);
    QVERIFY(g.ss->Picture6.visible());
    QVERIFY(!g.view.menuBar()->activeAction());
    q2::CloseStory(*g.ss);
    // In a match the title's button is gone and the settings menu takes the key.
    QTest::keyClick(win, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(!g.ss->Picture5.visible()); // the button's access key clicks it shortly
    QTest::keyClick(win, Qt::Key_S, Qt::AltModifier);
    QAction* open = g.view.menuBar()->activeAction();
    QVERIFY(open);
    QCOMPARE(open, g.view.actionFor(g.ss->Msettei));
    QVERIFY(!g.ss->Picture6.visible());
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
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    qtv::QtHelpViewer viewer;
    for (QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
        QWidget* w = viewer.window();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->windowHandle(), key.key(), key.keyboardModifiers());
        QVERIFY(!w->isVisible());
    }
    QDir::setCurrent(old);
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
    QCOMPARE(QApplication::focusWidget(), g.view.centralWidget());
}

} // namespace

QTEST_MAIN(QtViewTest)
#include "qt_view_test.moc"
