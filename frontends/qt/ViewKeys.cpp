// The keyboard and the pads: the window's key preview, the keys it holds down and lets go of
// when the keyboard goes elsewhere, a pad's actions run as their keys, and closing.
#include "frontends/qt/QtView.h"

#include "game/Game.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace qtv {

void GameView::padInput(const plat::PadAction& pad) {
    if (!ss_)
        return;
    switch (pad.kind) {
    case plat::PadAction::KeyDown:
    case plat::PadAction::KeyUp: {
        plat::EventArgs a;
        a.keyCode = static_cast<std::int16_t>(pad.keyCode);
        fire(ss_->ss,
             pad.kind == plat::PadAction::KeyDown ? plat::Event::KeyDown : plat::Event::KeyUp, a);
        break;
    }
    case plat::PadAction::StartGame:
        // After a result Start goes on as Enter does; elsewhere it is F1.
        if (q2::ResultButtonOnScreen(*ss_) && !QApplication::activeModalWidget()) {
            plat::EventArgs a;
            a.keyCode = q2::kKeyReturn;
            fire(ss_->ss, plat::Event::KeyDown, a);
            fire(ss_->ss, plat::Event::KeyUp, a);
        } else {
            shortcutFromOutside(ss_->Mstart);
        }
        break;
    case plat::PadAction::Pause:
        shortcutFromOutside(ss_->Mstop);
        break;
    }
}

void GameView::releaseHeldKeys() {
    // A key released while another window has the keyboard never reaches this one: let go
    // of every key now, as the player's fingers will.
    std::set<std::int16_t> held;
    held.swap(heldKeys_);
    for (std::int16_t code : held) {
        plat::EventArgs a;
        a.keyCode = code;
        fire(ss_->ss, plat::Event::KeyUp, a);
    }
}

void GameView::closeEvent(QCloseEvent* e) {
    if (!closing_ && ss_) {
        if (!allowed(ss_->ss, plat::Event::Unload)) {
            e->ignore(); // the player keeps the window (and the match) after all
            return;
        }
        closing_ = true;
        plat::EventArgs a;
        enter([&](q2::replay::Seam& seam) { a = seam.event(ss_->ss, plat::Event::Unload, a); });
    }
    e->accept();
}

bool GameView::eventFilter(QObject* watched, QEvent* e) {
    if (!ss_)
        return false; // between two games
    // The about window: closing it hides it.
    if (watched == versionWindow_ && e->type() == QEvent::Close && ss_->version && !closing_) {
        plat::EventArgs a;
        fire(ss_->version->version, plat::Event::Unload, a);
        static_cast<QCloseEvent*>(e)->ignore();
        return true;
    }
    // The keyboard goes elsewhere: to another window, a dialog, or a menu popped up over
    // this one.
    if (watched == this && e->type() == QEvent::WindowDeactivate) {
        releaseHeldKeys();
        if (onDeactivated)
            onDeactivated();
    } else if (watched == this && e->type() == QEvent::WindowActivate) {
        if (onActivated)
            onActivated();
    } else if (e->type() == QEvent::FocusOut && !heldKeys_.empty()) {
        auto reason = static_cast<QFocusEvent*>(e)->reason();
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this &&
            (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
             reason == Qt::ActiveWindowFocusReason))
            releaseHeldKeys();
    } else if (e->type() == QEvent::Show && !heldKeys_.empty()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->windowType() == Qt::Popup)
            releaseHeldKeys();
    }
    if (e->type() == QEvent::MouseMove && fullScreen_)
        pointerMoved();
    // Escape leaves full screen before it does anything else.
    if (e->type() == QEvent::KeyPress && fullScreen_ &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            setFullScreen(false);
            return true;
        }
    }
    // The story is left with Escape or F4 as with a click on it (its own handler, through the
    // seam).
    if (e->type() == QEvent::KeyPress && ss_->Picture6.visible()) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(watched);
        if ((k->key() == Qt::Key_Escape || k->key() == Qt::Key_F4) && w && w->window() == this) {
            if (!k->isAutoRepeat()) {
                plat::EventArgs a;
                fire(ss_->Picture6, plat::Event::Click, a);
            }
            return true;
        }
    }
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->isAmbiguous())
        return resolveAmbiguousShortcut(watched, static_cast<QShortcutEvent*>(e)->key());
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Key preview: the window sees each key once, before the control with the focus. A key
    // event goes first to the focus widget (the window itself when nothing has the focus),
    // then up through its parents as the same object; only that first delivery counts.
    QWidget* first = focusWidget() ? focusWidget() : this;
    if (target == first) {
        if (int code = KeyCode(k->key(), k->modifiers(), keys_)) {
            plat::EventArgs a;
            a.keyCode = static_cast<std::int16_t>(code);
            if (e->type() == QEvent::KeyPress) {
                heldKeys_.insert(a.keyCode);
                fire(ss_->ss, plat::Event::KeyDown, a);
            } else if (!k->isAutoRepeat()) {
                heldKeys_.erase(a.keyCode);
                fire(ss_->ss, plat::Event::KeyUp, a);
            }
        }
    }
    // The password box: every typed character passes its KeyPress handler first.
    if (e->type() == QEvent::KeyPress && watched == widgetFor(ss_->Text1)) {
        plat::EventArgs a;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            a.keyAscii = 13;
        else if (k->text().size() == 1 && k->text()[0].unicode() < 128)
            a.keyAscii = static_cast<std::int16_t>(k->text()[0].unicode());
        if (a.keyAscii != 0) {
            fire(ss_->Text1, plat::Event::KeyPress, a);
            if (a.keyAscii == 0)
                return true;
        }
    }
    return false;
}

} // namespace qtv
