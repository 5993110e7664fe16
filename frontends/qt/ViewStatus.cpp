// The status line below the court, fitted to the window's width, and a waiting host's room code
// above it, large, with its Copy button.
#include "frontends/qt/QtView.h"

#include "frontends/qt/Language.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <initializer_list>

namespace qtv {

void GameView::setStatus(const QString& text) {
    if (!status_) {
        if (text.isEmpty())
            return;
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("status"));
        status_->setWordWrap(true);
        statusBar()->addWidget(status_, 1);
        statusBar()->setSizeGripEnabled(false);
        statusBar()->setFixedHeight(kStatusHeight);
    }
    statusText_ = text;
    statusTillPlay_ = false;
    fitStatus();
    status_->setToolTip(text);
    statusBar()->setVisible(!text.isEmpty());
}

void GameView::setRoomCode(const QString& code) {
    if (!roomBar_) {
        if (code.isEmpty())
            return;
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("roomBar"));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->toggleViewAction()->setVisible(false);
        auto* inner = new QWidget(bar);
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(6, 2, 6, 2);
        auto* label = new QLabel(Tr("部屋コード"), inner);
        roomCode_ = new QLabel(inner);
        roomCode_->setObjectName(QStringLiteral("roomCode"));
        QFont big = roomCode_->font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        big.setBold(true);
        big.setStyleHint(QFont::Monospace);
        roomCode_->setFont(big);
        roomCode_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        roomCode_->setWordWrap(false);
        auto* copy = new QPushButton(Tr("コピー(&O)"), inner);
        copy->setObjectName(QStringLiteral("copyRoomCode"));
        copy->setFocusPolicy(Qt::NoFocus); // the game's keys stay the game's
        connect(copy, &QPushButton::clicked, this,
                [this] { QGuiApplication::clipboard()->setText(roomCode_->text()); });
        // What to do with it, where the pointer rests (the window is no wider for it).
        for (QWidget* w : std::initializer_list<QWidget*>{label, roomCode_})
            w->setToolTip(Tr("相手に伝えてください"));
        row->addWidget(label);
        row->addWidget(roomCode_);
        row->addWidget(copy);
        row->addStretch(1);
        bar->addWidget(inner);
        addToolBar(Qt::BottomToolBarArea, bar);
        roomBar_ = bar;
    }
    roomCode_->setText(code);
    roomBar_->setVisible(!code.isEmpty());
}

QString GameView::roomCode() const {
    return roomBar_ && roomBar_->isVisible() ? roomCode_->text() : QString();
}

void GameView::fitStatus() {
    if (!status_)
        return;
    // The line spans the window, less the status bar's margins. A long message wraps, up to
    // a few lines; past them it is fitted as a line is (whole addresses or none).
    const int room = std::max(1, width() - 12);
    const QFontMetrics fm = status_->fontMetrics();
    const auto lines = [&](const QString& t) {
        const QRect r = fm.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, t);
        return std::max(1, (r.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
    };
    QString shown;
    for (int r = kStatusLines * room;; r -= std::max(1, room / 4)) {
        shown = FitStatus(statusText_, fm, std::max(r, room));
        if (r <= room || lines(shown) <= kStatusLines)
            break;
    }
    status_->setText(shown);
    statusBar()->setFixedHeight(kStatusHeight +
                                (std::min(lines(shown), kStatusLines) - 1) * fm.lineSpacing());
}

void GameView::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    fitStatus();
}

QString GameView::status() const {
    return statusText_;
}

QString GameView::shownStatus() const {
    return status_ ? status_->text() : QString();
}

QString FitStatus(const QString& text, const QFontMetrics& fm, int room) {
    if (fm.horizontalAdvance(text) <= room)
        return text;
    // The last list in parentheses: its items go from the end, then the list itself.
    const int open = text.lastIndexOf(QStringLiteral(" ("));
    const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
    if (close > open) {
        const QString before = text.left(open), after = text.mid(close + 1);
        const QStringList items = text.mid(open + 2, close - open - 2).split(QStringLiteral(", "));
        for (qsizetype n = items.size() - 1; n >= 1; --n) {
            const QString t = before + QStringLiteral(" (") +
                              QStringList(items.mid(0, n)).join(QStringLiteral(", ")) +
                              QStringLiteral(", …)") + after;
            if (fm.horizontalAdvance(t) <= room)
                return t;
        }
        if (fm.horizontalAdvance(before + after) <= room)
            return before + after;
    }
    return fm.elidedText(text, Qt::ElideRight, room);
}

} // namespace qtv
