#include "frontends/qt/NetDialog.h"

#include "adapters/net/IcePath.h"
#include "adapters/net/LanLink.h"
#include "adapters/net/Rendezvous.h"
#include "frontends/qt/Language.h"
#include "net/Room.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qtv {

QString NetChoiceProblem(const NetChoice& c) {
    const bool rooms = !c.lobby.isEmpty() && ParseLobbyUrl(c.lobby.toStdString());
    if (!c.lobby.isEmpty() && !rooms)
        return Tr("ランデブーは mqtt://ホスト[:ポート] か mqtts://ホスト[:ポート] "
                  "と書いてください (「%1」は読めません)。")
            .arg(c.lobby);
    if (!c.stun.isEmpty() && !ParseStun(c.stun.toStdString()))
        return Tr("STUN サーバーは アドレス[:ポート] と書いてください (「%1」は読めません)。")
            .arg(c.stun);
    if (!c.turn.isEmpty() && !ParseTurn(c.turn.toStdString(), c.turnPassword.toStdString()))
        return Tr("TURN 中継は turn://ユーザー@アドレス[:ポート] と書き、パスワードを下の欄に"
                  "入れてください。");
    if (!c.host && q2::net::ParseRoomCode(c.address.toStdString()) && !rooms)
        return Tr("部屋コードで参加するには、ランデブーの欄にブローカーのアドレスを入れてくだ"
                  "さい。");
    return {};
}

namespace {

// The matches heard on this network, as the list shows them. Rows are changed in place, not
// rebuilt: the choice and the scroll stay where the player left them while the list lives.
void ListMatches(QListWidget& matches, const LanFinder& lan) {
    const QString chosen =
        matches.currentItem() ? matches.currentItem()->data(Qt::UserRole).toString() : QString();
    int row = 0;
    for (const q2::net::Listed& e : lan.entries()) {
        const QString at = QString::fromStdString(e.joinText());
        // The name in a direction of its own: a right-to-left one cannot reorder the address
        // beside it.
        const QString name = QChar(0x2068) + QString::fromStdString(e.a.name) + QChar(0x2069);
        const QString text =
            Tr(e.a.busy ? "%1 — %2 (対戦中)" : "%1 — %2 (待っています)").arg(name, at);
        QListWidgetItem* item = matches.item(row);
        if (!item)
            item = new QListWidgetItem(&matches);
        if (item->text() != text)
            item->setText(text);
        if (item->data(Qt::UserRole).toString() != at)
            item->setData(Qt::UserRole, at);
        if (at == chosen && matches.currentItem() != item)
            matches.setCurrentItem(item);
        ++row;
    }
    while (matches.count() > row)
        delete matches.takeItem(row);
}

} // namespace

std::optional<NetChoice> AskNetworkMatch(QWidget* parent, const NetChoice& last, LanFinder* lan) {
    const quint16 port = last.port;
    const QString& lastAddress = last.address;
    QDialog d(parent);
    d.setObjectName(QStringLiteral("netDialog"));
    d.setWindowTitle(Tr("ネットワーク対戦"));
    auto* layout = new QVBoxLayout(&d);
    auto* host = new QRadioButton(Tr("相手を待つ・白(&H)"), &d);
    host->setObjectName(QStringLiteral("host"));
    auto* portBox = new QSpinBox(&d);
    portBox->setObjectName(QStringLiteral("port"));
    portBox->setRange(1, 65535);
    portBox->setValue(port);
    auto* join = new QRadioButton(Tr("相手に接続する・赤(&J)"), &d);
    join->setObjectName(QStringLiteral("join"));
    auto* address = new QLineEdit(lastAddress, &d);
    address->setObjectName(QStringLiteral("address"));
    address->setMaxLength(300);
    // What the box takes, said in a label that stays (a hint would vanish with typing).
    auto* addressHelp =
        new QLabel(Tr("ホスト名か IP アドレス (:ポート)、または部屋コード (例: K3VQ-7HXM)"), &d);
    addressHelp->setObjectName(QStringLiteral("addressHelp"));
    addressHelp->setWordWrap(true);
    auto* hostForm = new QFormLayout;
    hostForm->addRow(Tr("ポート(&P):"), portBox);
    auto* joinForm = new QFormLayout;
    joinForm->addRow(Tr("アドレス(&A):"), address);
    // What the router must do for the host, said as it is: nothing for a room's players.
    auto* note = new QLabel(&d);
    note->setObjectName(QStringLiteral("routerNote"));
    note->setWordWrap(true);
    auto* listed = new QCheckBox(Tr("このネットワークに知らせる(&L)"), &d);
    listed->setObjectName(QStringLiteral("listed"));
    listed->setChecked(last.listed);
    // The matches heard on this network: plain text, as the sender cannot be trusted.
    auto* matches = new QListWidget(&d);
    matches->setObjectName(QStringLiteral("matches"));
    matches->setMaximumHeight(110);
    auto* matchesLabel = new QLabel(Tr("このネットワークの対戦(&M):"), &d);
    matchesLabel->setBuddy(matches);
    matchesLabel->setVisible(lan != nullptr);
    matches->setVisible(lan != nullptr);
    auto* delay = new QSpinBox(&d);
    delay->setObjectName(QStringLiteral("inputDelay"));
    delay->setRange(-1, 12);
    delay->setSpecialValueText(Tr("自動")); // -1
    delay->setSuffix(Tr(" フレーム"));
    delay->setValue(last.inputDelay);
    auto* rollback = new QCheckBox(Tr("自分のキーをすぐ動かし、相手の遅れは後から直す(&R)"), &d);
    rollback->setObjectName(QStringLiteral("rollback"));
    rollback->setChecked(last.rollback);
    // Where rooms are opened and found by code: kept for the next start.
    auto* lobby = new QLineEdit(last.lobby, &d);
    lobby->setObjectName(QStringLiteral("lobby"));
    lobby->setPlaceholderText(QStringLiteral("mqtt://HOST[:PORT]"));
    lobby->setMaxLength(300);
    // And the servers a room's path may use; the relay's password is held for this run only.
    auto* stun = new QLineEdit(last.stun, &d);
    stun->setObjectName(QStringLiteral("stun"));
    stun->setPlaceholderText(QStringLiteral("ADDRESS[:PORT]"));
    stun->setMaxLength(100);
    auto* turn = new QLineEdit(last.turn, &d);
    turn->setObjectName(QStringLiteral("turn"));
    turn->setPlaceholderText(QStringLiteral("turn://USER@ADDRESS[:PORT]"));
    turn->setMaxLength(400);
    auto* turnPassword = new QLineEdit(last.turnPassword, &d);
    turnPassword->setObjectName(QStringLiteral("turnPassword"));
    turnPassword->setEchoMode(QLineEdit::Password);
    turnPassword->setMaxLength(128);
    auto* playForm = new QFormLayout;
    playForm->addRow(Tr("入力遅延(&D):"), delay);
    playForm->addRow(Tr("ランデブー(&V):"), lobby);
    playForm->addRow(Tr("STUN サーバー(&S):"), stun);
    playForm->addRow(Tr("TURN 中継(&T):"), turn);
    playForm->addRow(Tr("TURN パスワード(&W):"), turnPassword);
    layout->addWidget(host);
    layout->addLayout(hostForm);
    layout->addWidget(listed);
    layout->addWidget(note);
    layout->addWidget(join);
    layout->addWidget(matchesLabel);
    layout->addWidget(matches);
    layout->addLayout(joinForm);
    layout->addWidget(addressHelp);
    layout->addLayout(playForm);
    layout->addWidget(rollback);
    // Why OK cannot be pressed, in the window's own words.
    auto* problem = new QLabel(&d);
    problem->setObjectName(QStringLiteral("problem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // The dialog's fields as they stand.
    auto typed = [=] {
        NetChoice c;
        c.host = host->isChecked();
        c.port = static_cast<quint16>(portBox->value());
        c.address = address->text().trimmed();
        c.inputDelay = delay->value();
        c.rollback = rollback->isChecked();
        c.listed = listed->isChecked();
        c.lobby = lobby->text().trimmed();
        c.stun = stun->text().trimmed();
        c.turn = turn->text().trimmed();
        c.turnPassword = turnPassword->text();
        return c;
    };
    auto update = [=] {
        portBox->setEnabled(host->isChecked());
        address->setEnabled(join->isChecked());
        const NetChoice c = typed();
        note->setText(!c.lobby.isEmpty() && ParseLobbyUrl(c.lobby.toStdString())
                          ? Tr("部屋コードで参加する相手には、ルーターの設定は要りません。アドレス"
                               "で参加する相手には、このポート (UDP) がルーターで開いている必要"
                               "があります (UPnP か NAT-PMP で自動で開けます)。")
                          : Tr("インターネット越しに相手を待つには、このポート (UDP) がルーター"
                               "で開いている必要があります (UPnP か NAT-PMP で自動で開けます)。"));
        const QString why = NetChoiceProblem(c);
        problem->setText(why);
        problem->setVisible(!why.isEmpty());
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(why.isEmpty() && (c.host || !c.address.isEmpty()));
    };
    QObject::connect(host, &QRadioButton::toggled, &d, update);
    QObject::connect(address, &QLineEdit::textChanged, &d, update);
    QObject::connect(lobby, &QLineEdit::textChanged, &d, update);
    for (QLineEdit* e : {stun, turn, turnPassword})
        QObject::connect(e, &QLineEdit::textChanged, &d, update);
    if (lan) {
        auto fill = [=] { ListMatches(*matches, *lan); };
        QObject::connect(lan, &LanFinder::changed, &d, fill);
        fill();
        // Choosing a match fills in its address; a double click or Enter joins it.
        QObject::connect(matches, &QListWidget::itemClicked, &d, [=](QListWidgetItem* item) {
            join->setChecked(true);
            address->setText(item->data(Qt::UserRole).toString());
        });
        QObject::connect(matches, &QListWidget::itemActivated, &d, [=, &d](QListWidgetItem* item) {
            join->setChecked(true);
            address->setText(item->data(Qt::UserRole).toString());
            d.accept();
        });
    }
    (lastAddress.isEmpty() ? host : join)->setChecked(true);
    update();
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return typed();
}

} // namespace qtv
