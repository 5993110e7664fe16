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

namespace {

// The dialog's fields, made with the dialog as their parent.
struct NetFields {
    QRadioButton *host, *join;
    QSpinBox *port, *delay;
    QLineEdit *address, *lobby, *stun, *turn, *turnPassword;
    QLabel *addressHelp, *note, *matchesLabel, *problem;
    QCheckBox *listed, *rollback;
    QListWidget* matches;
    QDialogButtonBox* buttons;
};

template <class W, class... A> W* Named(QDialog& d, const char* name, A&&... a) {
    auto* w = new W(std::forward<A>(a)..., &d);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit* TextField(QDialog& d, const char* name, const QString& text, const char* placeholder,
                     int longest) {
    auto* e = Named<QLineEdit>(d, name, text);
    if (placeholder)
        e->setPlaceholderText(QString::fromLatin1(placeholder));
    e->setMaxLength(longest);
    return e;
}

NetFields MakeFields(QDialog& d, const NetChoice& last) {
    NetFields f{};
    f.host = Named<QRadioButton>(d, "host", Tr("相手を待つ・白(&H)"));
    f.port = Named<QSpinBox>(d, "port");
    f.port->setRange(1, 65535);
    f.port->setValue(last.port);
    f.join = Named<QRadioButton>(d, "join", Tr("相手に接続する・赤(&J)"));
    f.address = TextField(d, "address", last.address, nullptr, 300);
    // What the box takes, said in a label that stays (a hint would vanish with typing).
    f.addressHelp = Named<QLabel>(
        d, "addressHelp", Tr("ホスト名か IP アドレス (:ポート)、または部屋コード (例: K3VQ-7HXM)"));
    f.addressHelp->setWordWrap(true);
    // What the router must do for the host, said as it is: nothing for a room's players.
    f.note = Named<QLabel>(d, "routerNote");
    f.note->setWordWrap(true);
    f.listed = Named<QCheckBox>(d, "listed", Tr("このネットワークに知らせる(&L)"));
    f.listed->setChecked(last.listed);
    // The matches heard on this network: plain text, as the sender cannot be trusted.
    f.matches = Named<QListWidget>(d, "matches");
    f.matches->setMaximumHeight(110);
    f.matchesLabel = new QLabel(Tr("このネットワークの対戦(&M):"), &d);
    f.matchesLabel->setBuddy(f.matches);
    f.delay = Named<QSpinBox>(d, "inputDelay");
    f.delay->setRange(-1, 12);
    f.delay->setSpecialValueText(Tr("自動")); // -1
    f.delay->setSuffix(Tr(" フレーム"));
    f.delay->setValue(last.inputDelay);
    f.rollback =
        Named<QCheckBox>(d, "rollback", Tr("自分のキーをすぐ動かし、相手の遅れは後から直す(&R)"));
    f.rollback->setChecked(last.rollback);
    // Where rooms are opened and found by code: kept for the next start; and the servers a
    // room's path may use; the relay's password is held for this run only.
    f.lobby = TextField(d, "lobby", last.lobby, "mqtt://HOST[:PORT]", 300);
    f.stun = TextField(d, "stun", last.stun, "ADDRESS[:PORT]", 100);
    f.turn = TextField(d, "turn", last.turn, "turn://USER@ADDRESS[:PORT]", 400);
    f.turnPassword = TextField(d, "turnPassword", last.turnPassword, nullptr, 128);
    f.turnPassword->setEchoMode(QLineEdit::Password);
    // Why OK cannot be pressed, in the window's own words.
    f.problem = Named<QLabel>(d, "problem");
    f.problem->setWordWrap(true);
    f.problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    f.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    return f;
}

void LayOut(QDialog& d, const NetFields& f) {
    auto* layout = new QVBoxLayout(&d);
    auto* hostForm = new QFormLayout;
    hostForm->addRow(Tr("ポート(&P):"), f.port);
    auto* joinForm = new QFormLayout;
    joinForm->addRow(Tr("アドレス(&A):"), f.address);
    auto* playForm = new QFormLayout;
    playForm->addRow(Tr("入力遅延(&D):"), f.delay);
    playForm->addRow(Tr("ランデブー(&V):"), f.lobby);
    playForm->addRow(Tr("STUN サーバー(&S):"), f.stun);
    playForm->addRow(Tr("TURN 中継(&T):"), f.turn);
    playForm->addRow(Tr("TURN パスワード(&W):"), f.turnPassword);
    layout->addWidget(f.host);
    layout->addLayout(hostForm);
    layout->addWidget(f.listed);
    layout->addWidget(f.note);
    layout->addWidget(f.join);
    layout->addWidget(f.matchesLabel);
    layout->addWidget(f.matches);
    layout->addLayout(joinForm);
    layout->addWidget(f.addressHelp);
    layout->addLayout(playForm);
    layout->addWidget(f.rollback);
    layout->addWidget(f.problem);
    layout->addWidget(f.buttons);
}

// The dialog's fields as they stand.
NetChoice Typed(const NetFields& f) {
    NetChoice c;
    c.host = f.host->isChecked();
    c.port = static_cast<quint16>(f.port->value());
    c.address = f.address->text().trimmed();
    c.inputDelay = f.delay->value();
    c.rollback = f.rollback->isChecked();
    c.listed = f.listed->isChecked();
    c.lobby = f.lobby->text().trimmed();
    c.stun = f.stun->text().trimmed();
    c.turn = f.turn->text().trimmed();
    c.turnPassword = f.turnPassword->text();
    return c;
}

// What follows from the fields: which can be edited, the router's note, and whether OK can be
// pressed (and why not).
void Follow(const NetFields& f) {
    f.port->setEnabled(f.host->isChecked());
    f.address->setEnabled(f.join->isChecked());
    const NetChoice c = Typed(f);
    f.note->setText(!c.lobby.isEmpty() && ParseLobbyUrl(c.lobby.toStdString())
                        ? Tr("部屋コードで参加する相手には、ルーターの設定は要りません。アドレス"
                             "で参加する相手には、このポート (UDP) がルーターで開いている必要"
                             "があります (UPnP か NAT-PMP で自動で開けます)。")
                        : Tr("インターネット越しに相手を待つには、このポート (UDP) がルーター"
                             "で開いている必要があります (UPnP か NAT-PMP で自動で開けます)。"));
    const QString why = NetChoiceProblem(c);
    f.problem->setText(why);
    f.problem->setVisible(!why.isEmpty());
    f.buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(why.isEmpty() && (c.host || !c.address.isEmpty()));
}

// The matches heard on this network, kept current; choosing one fills in its address, and a
// double click or Enter joins it.
void ListLan(QDialog& d, const NetFields& f, LanFinder& lan) {
    auto fill = [f, &lan] { ListMatches(*f.matches, lan); };
    QObject::connect(&lan, &LanFinder::changed, &d, fill);
    fill();
    QObject::connect(f.matches, &QListWidget::itemClicked, &d, [f](QListWidgetItem* item) {
        f.join->setChecked(true);
        f.address->setText(item->data(Qt::UserRole).toString());
    });
    QObject::connect(f.matches, &QListWidget::itemActivated, &d, [f, &d](QListWidgetItem* item) {
        f.join->setChecked(true);
        f.address->setText(item->data(Qt::UserRole).toString());
        d.accept();
    });
}

} // namespace

std::optional<NetChoice> AskNetworkMatch(QWidget* parent, const NetChoice& last, LanFinder* lan) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("netDialog"));
    d.setWindowTitle(Tr("ネットワーク対戦"));
    const NetFields f = MakeFields(d, last);
    LayOut(d, f);
    f.matchesLabel->setVisible(lan != nullptr);
    f.matches->setVisible(lan != nullptr);
    QObject::connect(f.buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(f.buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto follow = [f] { Follow(f); };
    QObject::connect(f.host, &QRadioButton::toggled, &d, follow);
    for (QLineEdit* e : {f.address, f.lobby, f.stun, f.turn, f.turnPassword})
        QObject::connect(e, &QLineEdit::textChanged, &d, follow);
    if (lan)
        ListLan(d, f, *lan);
    (last.address.isEmpty() ? f.host : f.join)->setChecked(true);
    Follow(f);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return Typed(f);
}

} // namespace qtv
