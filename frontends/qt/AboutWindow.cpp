// The about window: a window of its own, built from the version form's controls when the
// game creates the form, shown and hidden as the form says.
#include "frontends/qt/QtView.h"

#include "frontends/qt/Language.h"
#include "frontends/qt/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace qtv {

void GameView::buildVersionForm(q2::VersionForm& f) {
    auto* win = new ClientArea([](plat::Event, plat::EventArgs&) {});
    win->setWindowTitle(Tr(f.version.caption()));
    // The designed size is the whole window with its frame; the controls sit inside a margin
    // of the client area so that the OK button does not touch the window's edges.
    constexpr int kMargin = 8;
    win->setFixedSize(f.version.pixelWidth() + 2 * kMargin, f.version.pixelHeight() + 2 * kMargin);
    auto* inner = new QWidget(win);
    inner->setGeometry(kMargin, kMargin, f.version.pixelWidth(), f.version.pixelHeight());
    win->setAttribute(Qt::WA_QuitOnClose, false);
    // A window of its own beside the game's (no owner: the game window stays usable and above
    // it when clicked), placed over the game window where the desktop lets a program place
    // its windows. Its size is fixed: it has nothing to maximize.
    win->setParent(this, kFixedSizeWindow);
    win->move(frameGeometry().center() - QPoint(win->width() / 2, win->height() / 2));
    win->setWindowIcon(windowIcon());
    for (plat::Control* c : f.version.children())
        build(*c, inner);
    win->installEventFilter(this);
    versionWindow_ = win;
    widgets_[&f.version] = win;
    f.version.listener = [this](plat::Control& c, plat::Prop p) { apply(c, p); };
    // As desktop dialogs do: OK is the default button and has the focus (Enter or Space
    // press it), and Escape closes the window.
    if (auto* ok = qobject_cast<QPushButton*>(widgetFor(f.Command1))) {
        ok->setFocusPolicy(Qt::StrongFocus);
        ok->setAutoDefault(true);
        ok->setDefault(true);
        win->setFocusProxy(ok);
        for (QKeyCombination k : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter),
                                  QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)})
            connect(new QShortcut(QKeySequence(k), win), &QShortcut::activated, ok,
                    &QPushButton::click);
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), win), &QShortcut::activated, win,
            &QWidget::close);
    if (auto* e1 = qobject_cast<QLineEdit*>(widgetFor(f.Text1)))
        e1->setReadOnly(true);
    if (auto* e2 = qobject_cast<QLineEdit*>(widgetFor(f.Text2)))
        e2->setReadOnly(true);
}

} // namespace qtv
