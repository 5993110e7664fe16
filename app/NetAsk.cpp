// What a network match asks the player and hears from them: the settings menu's item and its
// dialog (what the dialog offers is the player's choices as they stand, and what the player
// answers becomes them), the keys that give up a match not yet begun, and the question before
// one ends for both.
#include "app/NetPlay.h"

#include "frontends/qt/Language.h"
#include "frontends/qt/NetDialog.h"
#include "game/Game.h"
#include "net/Room.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace app {

using q2::net::Session;

qtv::NetChoice DialogChoice(const q2::net::NetChoices& c) {
    qtv::NetChoice d;
    d.port = c.lastPort;
    d.address = QString::fromStdString(c.lastAddress);
    d.inputDelay = c.wishes.delay == q2::net::kAutoDelay ? -1 : c.wishes.delay;
    d.rollback = c.wishes.rollback;
    d.listed = c.listed;
    d.lobby = c.lobby ? QString::fromStdString(qtv::LobbyText(*c.lobby)) : QString();
    d.stun = QString::fromStdString(qtv::StunText(c.ice));
    d.turn = QString::fromStdString(c.turnKept);
    d.turnPassword = QString::fromStdString(c.ice.turnPassword);
    return d;
}

void TakeDialogChoice(const qtv::NetChoice& d, q2::net::NetChoices& c) {
    c.wishes.delay =
        d.inputDelay < 0 ? q2::net::kAutoDelay : static_cast<std::uint8_t>(d.inputDelay);
    c.wishes.rollback = d.rollback;
    c.listed = d.listed;
    c.lobby = qtv::ParseLobbyUrl(d.lobby.toStdString()); // none when empty
    c.ice = {};
    if (const auto s = qtv::ParseStun(d.stun.toStdString()))
        c.ice.takeStun(*s);
    c.turnKept.clear();
    if (const auto t = qtv::ParseTurn(d.turn.toStdString(), d.turnPassword.toStdString())) {
        c.ice.takeRelay(*t);
        c.turnKept = qtv::TurnText(c.ice);
    }
    if (d.host)
        c.lastPort = d.port;
    else if (!q2::net::ParseRoomCode(d.address.toStdString()))
        c.lastAddress = d.address.toStdString(); // a room's code serves one match
}

void NetPlay::addMenuItem(qtv::GameView& v, q2::GameWindow& ss) {
    QAction* item = v.addMenuAction(ss.Msettei, qtv::Tr("ネットワーク対戦(&N)..."));
    if (!item)
        return;
    item->setObjectName(QStringLiteral("network"));
    // From the title only, and not while a session is on.
    if (auto* menu = qobject_cast<QMenu*>(item->parent()))
        connect(menu, &QMenu::aboutToShow, item,
                [this, item, &ss] { item->setEnabled(!active() && q2::TitleShown(ss)); });
    connect(item, &QAction::triggered, this, [this, &v, &ss] {
        if (active() || !q2::TitleShown(ss))
            return;
        // The matches on this network, listed live while the dialog is open.
        qtv::LanFinder lan;
        QString why;
        std::optional<qtv::NetChoice> c =
            qtv::AskNetworkMatch(&v, DialogChoice(choices), lan.start(why) ? &lan : nullptr);
        if (!c)
            return;
        TakeDialogChoice(*c, choices);
        if (onChoice)
            onChoice();
        if (c->host)
            host(c->port);
        else
            join(c->address);
    });
}

void NetPlay::cancel() {
    if (lookup_.active() || roomJoin_) {
        stopLookup();
        say({.kind = NetNews::GaveUp});
        view().setStatus({});
        return;
    }
    if (session_)
        session_->leave();
    tick();
}

bool NetPlay::eventFilter(QObject* watched, QEvent* e) {
    // While looking up, waiting or connecting, Escape or F4 gives up and stays at the title.
    if (e->type() == QEvent::KeyPress &&
        (lookup_.active() || roomJoin_ || (session_ && !runner_))) {
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_F4) {
            cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

bool NetPlay::mayEnd(const plat::Control& c, plat::Event e) {
    if (!runner_ || !session_ || session_->state() != Session::State::Playing ||
        !runner_->ends(c, e))
        return true;
    if (asking_)
        return false; // one question at a time
    // F4, F5, the title button and closing end the match for both: asked once. The match
    // goes on meanwhile (the other player is not held up by this one's question).
    asking_ = true;
    QMessageBox box(QMessageBox::Question, qtv::Tr("対戦の終了"),
                    qtv::Tr("二人の対戦を終了しますか?"), QMessageBox::NoButton, &view());
    QPushButton* end = box.addButton(qtv::Tr("終了する(&E)"), QMessageBox::AcceptRole);
    QPushButton* stay = box.addButton(qtv::Tr("続ける(&P)"), QMessageBox::RejectRole);
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    asking_ = false;
    // A match that ended while the box was open: the input acts here as it always does.
    return box.clickedButton() == end || !session_ || session_->state() != Session::State::Playing;
}

} // namespace app
