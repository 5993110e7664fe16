// The game's menus as a menu bar: built once from the menu models, enabled and checked as they
// say, and the access keys that two controls on one screen share.
#include "frontends/qt/QtView.h"

#include "frontends/qt/Language.h"
#include "frontends/qt/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace qtv {

void GameView::shortcutFromOutside(plat::MenuItem& m) {
    // As the shortcut key would: only while the item and its menus are enabled and the
    // window is not held by a modal dialog.
    if (QAction* a = actionFor(m); a && a->isEnabled() && !QApplication::activeModalWidget())
        a->trigger();
}

void GameView::buildMenus() {
    for (plat::MenuItem* top : ss_->ss.menus) {
        QMenu* m = menuBar()->addMenu(Tr(top->caption()));
        m->setObjectName(Q(top->name()));
        menus_[top] = m;
        top->listener = [this](plat::Control& c, plat::Prop p) { apply(c, p); };
        for (plat::Control* k : top->children())
            buildMenu(static_cast<plat::MenuItem&>(*k), m);
        refreshMenuStates(*top);
    }
}

void GameView::buildMenu(plat::MenuItem& item, QMenu* into) {
    item.listener = [this](plat::Control& c, plat::Prop p) { apply(c, p); };
    if (item.separator()) {
        into->addSeparator();
        return;
    }
    if (!item.children().empty()) {
        QMenu* sub = into->addMenu(Tr(item.caption()));
        sub->setObjectName(Q(item.name()));
        menus_[&item] = sub;
        for (plat::Control* k : item.children())
            buildMenu(static_cast<plat::MenuItem&>(*k), sub);
        return;
    }
    QAction* a = into->addAction(Tr(item.caption()));
    a->setObjectName(Q(item.name()));
    if (!item.shortcut().empty()) {
        a->setShortcut(QKeySequence(Q(item.shortcut()))); // while the game window is active
    }
    bool checkable = item.checked();
    if (item.parent())
        for (plat::Control* s : item.parent()->children())
            checkable = checkable || static_cast<plat::MenuItem*>(s)->checked();
    a->setCheckable(checkable);
    a->setChecked(item.checked());
    actions_[&item] = a;
    connect(a, &QAction::triggered, this, [this, &item, a] {
        a->setChecked(item.checked()); // the model decides
        if (!item.effectivelyEnabled())
            return;
        plat::EventArgs args;
        fire(item, plat::Event::Click, args);
    });
}

QAction* GameView::addMenuAction(const plat::MenuItem& menu, const QString& text) {
    auto it = menus_.find(&menu);
    if (it == menus_.end())
        return nullptr;
    it->second->addSeparator();
    return it->second->addAction(text);
}

QMenu* GameView::addSubmenu(const plat::MenuItem& menu, const QString& title) {
    auto it = menus_.find(&menu);
    return it == menus_.end() ? nullptr : it->second->addMenu(title);
}

void GameView::refreshMenuStates(plat::MenuItem& item) {
    if (QAction* a = actions_.count(&item) ? actions_[&item] : nullptr)
        a->setEnabled(item.effectivelyEnabled());
    if (menus_.count(&item)) {
        menus_[&item]->setEnabled(item.enabled());
        menus_[&item]->menuAction()->setEnabled(item.enabled());
    }
    for (plat::Control* k : item.children())
        refreshMenuStates(static_cast<plat::MenuItem&>(*k));
}

// Two access keys on one screen (the title's "STORY(&S)" and the menu "設定(&S)"): Qt would run
// neither. One key, one action: the menu bar's, as the menu bar shows it (the button is still
// a click or Tab and Space away); a button only where no menu has the letter.
bool GameView::resolveAmbiguousShortcut(QObject* owner, const QKeySequence& key) {
    auto* w = qobject_cast<QWidget*>(owner);
    if (!w || w->window() != this)
        return false;
    for (QAction* a : menuBar()->actions())
        if (a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == key) {
            menuBar()->setActiveAction(a);
            return true;
        }
    for (QAbstractButton* b : widgetFor(ss_->ss)->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == key) {
            b->click();
            return true;
        }
    return true;
}

} // namespace qtv
