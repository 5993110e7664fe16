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
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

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
};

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
    QTest::newRow("plain down arrow is not keypad 2") << int(Qt::Key_Down) << false << 40;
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
    QTest::keyClick(&g.view, Qt::Key_F1);
    QVERIFY(g.ss->Timer1.enabled());
    // F3 pauses; the keypad reaches the key handler through key preview.
    QTest::keyClick(&g.view, Qt::Key_F3);
    QCOMPARE(g.ss->paused, q2::True);
    QTest::keyPress(&g.view, Qt::Key_Left, Qt::KeypadModifier);
    QCOMPARE(g.ss->whiteLeft, q2::True);
    QTest::keyRelease(&g.view, Qt::Key_Left, Qt::KeypadModifier);
    QCOMPARE(g.ss->whiteLeft, q2::False);
    QTest::keyClick(&g.view, Qt::Key_S);
    QCOMPARE(g.ss->redLeft, q2::False); // pressed and released
    // Ctrl+K toggles the effects item, and the menu shows the model's check mark.
    QTest::keyClick(&g.view, Qt::Key_K, Qt::ControlModifier);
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
    QTest::keyClick(&g.view, Qt::Key_F1); // the game menu is disabled on the title
    QVERIFY(!g.ss->Timer1.enabled());
    QVERIFY(!g.view.actionFor(g.ss->Mstart)->isEnabled());
    QTest::keyClick(&g.view, Qt::Key_F6);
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
        QFile f(dir.filePath("zqhelp.hlp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<h1>遊び方</h1>");
        f.close();
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_CONTENTS, 0);
        QCOMPARE(text->toPlainText().trimmed(), QStringLiteral("遊び方"));
        viewer.winHelp("zqhelp.hlp", plat::HelpViewer::HELP_QUIT, 0);
        QVERIFY(!viewer.window()->isVisible());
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

} // namespace

QTEST_MAIN(QtViewTest)
#include "qt_view_test.moc"
