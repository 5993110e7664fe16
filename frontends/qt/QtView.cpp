#include "frontends/qt/QtView.h"

#include "frontends/qt/Language.h"
#include "frontends/qt/Widgets.h"
#include "game/Game.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace qtv {

namespace {

// The side panel's two switches name what a press does next (the game's captions); their tips
// say what is in force now.
QString SwitchTip(const q2::GameWindow& ss, const plat::Control& c) {
    if (&c == &ss.Command4)
        return c.caption() == "遅" ? Tr("球の速さ: いまは速い (押すと遅くなります)")
                                   : Tr("球の速さ: いまは遅い (押すと速くなります)");
    if (&c == &ss.Command3)
        return c.caption() == "易" ? Tr("コンピューター: いまは普通 (押すと易しくなります)")
                                   : Tr("コンピューター: いまは易しい (押すと普通になります)");
    return {};
}

} // namespace

GameView::GameView(q2::GameWindow& ss, q2::replay::Seam& seam, std::function<void()> beforeEvent,
                   std::function<void()> afterEvent) {
    const plat::Image& icon = *q2::WindowBitmaps().icon;
    setWindowIcon(QIcon(QPixmap::fromImage(
        QImage(reinterpret_cast<const uchar*>(icon.pixels().data()), icon.width(), icon.height(),
               icon.width() * 4, QImage::Format_RGB32)
            .copy())));
    // The window's size is the court's: nothing to maximize.
    setWindowFlags(kFixedSizeWindow);
    qApp->installEventFilter(this);
    bind(ss, seam, std::move(beforeEvent), std::move(afterEvent));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void GameView::addFullScreenItem() {
    fullScreenAction_ = addMenuAction(ss_->Msettei, Tr("全画面表示(&F)"));
    if (!fullScreenAction_)
        return;
    fullScreenAction_->setObjectName(QStringLiteral("fullScreen"));
    fullScreenAction_->setCheckable(true);
    fullScreenAction_->setChecked(fullScreen_);
    fullScreenAction_->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullScreenAction_, &QAction::triggered, this, [this](bool on) { setFullScreen(on); });
}

void GameView::setFullScreen(bool on) {
    if (fullScreenAction_)
        fullScreenAction_->setChecked(on);
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    QWidget* court = ss_ ? widgetFor(ss_->Picture1) : nullptr;
    if (on) {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Where the window stood, to stand there again afterwards, frame and all (the
        // geometry set below would otherwise be the one the window returns to).
        normalPos_ = geometry().topLeft();
        // A desktop without a window manager leaves the size to the window (set first: a
        // geometry set afterwards would end the full-screen state).
        if (QScreen* s = screen())
            setGeometry(s->geometry());
        showFullScreen();
        // The paddle shows where the pointer is on the court.
        if (court)
            court->setCursor(Qt::BlankCursor);
        if (!pointerIdle_) {
            pointerIdle_ = new QTimer(this);
            pointerIdle_->setSingleShot(true);
            pointerIdle_->setInterval(kPointerIdleMs);
            connect(pointerIdle_, &QTimer::timeout, this, [this] {
                if (fullScreen_)
                    setCursor(Qt::BlankCursor);
            });
        }
        pointerIdle_->start();
    } else {
        if (pointerIdle_)
            pointerIdle_->stop();
        unsetCursor();
        if (court)
            court->unsetCursor();
        showNormal();
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        adjustSize();
        // The client area where it was; and again once the window manager has framed it
        // anew (it may shift a window it frames by its border).
        if (normalPos_) {
            setGeometry(QRect(*normalPos_, size()));
            QTimer::singleShot(kReframeMs, this, [this, at = *normalPos_] {
                if (!fullScreen_ && geometry().topLeft() != at)
                    setGeometry(QRect(at, size()));
            });
        }
    }
    if (onFullScreenChanged)
        onFullScreenChanged(on);
}

void GameView::pointerMoved() {
    if (!fullScreen_ || !pointerIdle_)
        return;
    unsetCursor();
    pointerIdle_->start();
}

GameView::~GameView() {
    qApp->removeEventFilter(this);
    unbind();
}

void GameView::bind(q2::GameWindow& ss, q2::replay::Seam& seam, std::function<void()> beforeEvent,
                    std::function<void()> afterEvent) {
    unbind();
    ss_ = &ss;
    seam_ = &seam;
    beforeEvent_ = std::move(beforeEvent);
    afterEvent_ = std::move(afterEvent);
    auto* client =
        new ClientArea([this](plat::Event e, plat::EventArgs& a) { fire(ss_->ss, e, a); });
    widgets_[&ss.ss] = client;
    client->setAutoFillBackground(true);
    client->setFixedSize(ss.ss.pixelWidth(), ss.ss.pixelHeight());
    // The client sits centred in a stage that is as large as it in a window and black around
    // it in full screen.
    auto* stage = new QWidget;
    stage->setObjectName(QStringLiteral("stage"));
    QPalette black = stage->palette();
    black.setColor(QPalette::Window, Qt::black);
    stage->setPalette(black);
    stage->setAutoFillBackground(true);
    auto* centre = new QGridLayout(stage);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(client, 0, 0, Qt::AlignCenter);
    client->setParent(stage);
    setCentralWidget(stage);
    for (plat::Control* c : ss.ss.children())
        build(*c, client);
    ss.ss.listener = [this](plat::Control& c, plat::Prop p) { apply(c, p); };
    apply(ss.ss, plat::Prop::Colour);
    apply(ss.ss, plat::Prop::Caption);
    buildMenus();
    addFullScreenItem();
    if (onMenusBuilt)
        onMenusBuilt();
    // The one-letter title button says what it does when the pointer rests on it.
    if (QWidget* t = widgetFor(ss.Command2))
        t->setToolTip(Tr("タイトルへ戻る(F4)"));
    client->setFocusPolicy(Qt::StrongFocus);
    client->setFocus();
    ss.onFormCreated = [this](q2::VersionForm& f) { buildVersionForm(f); };
}

void GameView::unbind() {
    if (!ss_)
        return;
    // Keys held now were the old game's: its successor starts with none.
    heldKeys_.clear();
    ss_->onFormCreated = nullptr;
    std::function<void(plat::Control&)> unhook = [&](plat::Control& c) {
        c.listener = nullptr;
        for (plat::Control* k : c.children())
            unhook(*k);
    };
    unhook(ss_->ss);
    for (plat::MenuItem* m : ss_->ss.menus)
        unhook(*m);
    if (ss_->version)
        unhook(ss_->version->version);
    delete versionWindow_;
    versionWindow_ = nullptr;
    // The widgets and menus go now, while the controls they show still exist.
    actions_.clear();
    menus_.clear();
    QMenuBar* oldMenus = menuBar();
    setMenuBar(new QMenuBar(this));
    delete oldMenus;
    delete takeCentralWidget();
    widgets_.clear();
    ss_ = nullptr;
    seam_ = nullptr;
}

QWidget* GameView::widgetFor(const plat::Control& c) const {
    auto it = widgets_.find(&c);
    return it == widgets_.end() ? nullptr : it->second.data();
}

QAction* GameView::actionFor(const plat::MenuItem& m) const {
    auto it = actions_.find(&m);
    if (it != actions_.end())
        return it->second;
    auto mt = menus_.find(&m);
    return mt == menus_.end() ? nullptr : mt->second->menuAction();
}

bool GameView::allowed(const plat::Control& c, plat::Event e) const {
    // A copy: what it asks may end what set it (a match that ends while it asks).
    const auto ask = mayFire;
    return !ask || ask(c, e);
}

void GameView::fire(plat::Control& c, plat::Event e, plat::EventArgs& a) {
    if (!allowed(c, e))
        return;
    enter([&](q2::replay::Seam& seam) { a = seam.event(c, e, a); });
}

QWidget* GameView::build(plat::Control& c, QWidget* parent) {
    QWidget* w = nullptr;
    switch (c.kind()) {
    case plat::Kind::PictureBox:
        w = new SurfaceWidget(static_cast<plat::PictureBox&>(c), parent,
                              [this, &c](plat::Event e, plat::EventArgs& a) { fire(c, e, a); });
        break;
    case plat::Kind::Label: {
        plat::Control* ctl = &c;
        ClickLabel* l = nullptr;
        if (ctl == &ss_->Label1) {
            l = new ColumnLabel(parent, c, [this] {
                std::vector<QWidget*> cols;
                for (int k = 1; k <= 5; ++k)
                    cols.push_back(widgetFor(ss_->Owinpoint(k)));
                return cols;
            });
        } else {
            l = new ClickLabel(parent, c.handles(plat::Event::Click)
                                           ? std::function<void()>([this, ctl] {
                                                 plat::EventArgs a;
                                                 fire(*ctl, plat::Event::Click, a);
                                             })
                                           : std::function<void()>());
        }
        l->setWordWrap(true);
        w = l;
        break;
    }
    case plat::Kind::Button: {
        QPushButton* b = c.pixelHeight() > 40 ? new WrapButton(parent) : new QPushButton(parent);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, &c, b] {
            // As on the desktop, a clicked button takes the keyboard focus from a text box
            // (it keeps none itself: the keys go on to the window).
            if (QWidget* client = widgetFor(ss_->ss);
                b->window() == this && client && focusWidget() != client)
                client->setFocus(Qt::MouseFocusReason);
            plat::EventArgs a;
            fire(c, plat::Event::Click, a);
        });
        w = b;
        break;
    }
    case plat::Kind::Frame:
        w = new QGroupBox(parent);
        break;
    case plat::Kind::OptionButton: {
        auto* r = new QRadioButton(parent);
        r->setAutoExclusive(false);
        r->setFocusPolicy(Qt::NoFocus);
        auto* opt = static_cast<plat::OptionButton*>(&c);
        connect(r, &QRadioButton::clicked, this, [this, opt, r] {
            r->setChecked(opt->value()); // the model decides
            if (!opt->value())
                enter([opt](q2::replay::Seam& seam) { seam.option(*opt); });
        });
        w = r;
        break;
    }
    case plat::Kind::TextBox: {
        auto* e = new QLineEdit(parent);
        auto* box = static_cast<plat::TextBox*>(&c);
        // The game compares a few letters; a longer text is of no use and, at four bytes a
        // character at most, always fits one input.
        static_assert(kBoxChars * 4 <= q2::replay::kMaxText);
        e->setMaxLength(kBoxChars);
        connect(e, &QLineEdit::textEdited, this, [this, e, box](const QString& t) {
            // A replay shows the recorded run only: what the viewer types is undone.
            if (!seam_->live) {
                e->setText(Q(box->text()));
                return;
            }
            enter([box, &t](q2::replay::Seam& seam) { seam.textEdit(*box, t.toStdString()); });
        });
        w = e;
        break;
    }
    default:
        return nullptr;
    }
    w->setObjectName(Q(c.name()));
    widgets_[&c] = w;
    for (plat::Control* k : c.children())
        build(*k, w);
    for (plat::Prop p :
         {plat::Prop::Geometry, plat::Prop::Caption, plat::Prop::Style, plat::Prop::Colour,
          plat::Prop::Enabled, plat::Prop::Checked, plat::Prop::Text, plat::Prop::Visible})
        apply(c, p);
    c.listener = [this](plat::Control& ctl, plat::Prop p) { apply(ctl, p); };
    w->raise();
    return w;
}

void GameView::apply(plat::Control& c, plat::Prop p) {
    if (c.kind() == plat::Kind::MenuItem) {
        auto& m = static_cast<plat::MenuItem&>(c);
        if (p == plat::Prop::Enabled) {
            refreshMenuStates(m);
        } else if (p == plat::Prop::Checked) {
            if (QAction* a = actionFor(m))
                a->setChecked(m.checked());
        } else if (p == plat::Prop::Caption) {
            if (QAction* a = actionFor(m))
                a->setText(Tr(m.caption()));
        }
        return;
    }
    if (&c == &ss_->ss) {
        QWidget* client = widgetFor(c);
        if (p == plat::Prop::Caption)
            setWindowTitle(Tr(c.caption()));
        else if (p == plat::Prop::Style)
            client->setCursor(ss_->ss.mousePointer() == 9 ? Qt::SizeHorCursor : Qt::ArrowCursor);
        else if (p == plat::Prop::Colour) {
            QPalette pal = client->palette();
            pal.setColor(QPalette::Window, ToQColor(static_cast<plat::Colour>(c.backColour())));
            client->setPalette(pal);
        }
        return;
    }
    if (ss_->version && &c == &ss_->version->version) {
        if (!versionWindow_)
            return;
        if (p == plat::Prop::Visible) {
            if (c.visible()) {
                versionWindow_->show();
                versionWindow_->raise();
                versionWindow_->activateWindow();
                versionWindow_->setFocus(Qt::ActiveWindowFocusReason);
            } else {
                versionWindow_->hide();
            }
        }
        return;
    }
    QWidget* w = widgetFor(c);
    if (!w)
        return;
    switch (p) {
    case plat::Prop::Visible:
        w->setVisible(c.visible());
        if (&c == &ss_->Picture5 && !c.visible() && statusTillPlay_)
            setStatus({});
        break;
    case plat::Prop::Enabled:
        w->setEnabled(c.enabled());
        break;
    case plat::Prop::Geometry:
        w->setGeometry(c.pixelLeft(), c.pixelTop(), c.pixelWidth(), c.pixelHeight());
        break;
    case plat::Prop::Picture:
        w->update();
        break;
    case plat::Prop::Caption:
    case plat::Prop::Style:
    case plat::Prop::Colour: {
        w->setFont(FontOf(c));
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(Tr(c.caption()));
            FitLabel(l, c.pixelWidth(), c.pixelHeight());
            Qt::Alignment a = c.align() == plat::Align::Centre  ? Qt::AlignHCenter
                              : c.align() == plat::Align::Right ? Qt::AlignRight
                                                                : Qt::AlignLeft;
            l->setAlignment(a | Qt::AlignTop);
            QString css = QStringLiteral("color: %1;").arg(ToQColor(c.foreColour()).name());
            if (c.backColour() >= 0)
                css += QStringLiteral("background: %1;")
                           .arg(ToQColor(static_cast<plat::Colour>(c.backColour())).name());
            l->setStyleSheet(css);
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->setText(Tr(c.caption()));
            if (const QString tip = SwitchTip(*ss_, c); !tip.isEmpty())
                b->setToolTip(tip);
            if (!dynamic_cast<WrapButton*>(b))
                FitOneLine(b, c.pixelWidth());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            g->setTitle(Tr(c.caption()));
            // As a desktop frame: its top border runs through the middle of its title, so
            // what the frame holds from the title's height down lies inside the border.
            const int half = QFontMetrics(g->font()).height() / 2;
            g->setStyleSheet(
                QStringLiteral("QGroupBox { color: %1; border: 1px solid %2; border-radius: 2px;"
                               " margin-top: %3px; }"
                               "QGroupBox::title { subcontrol-origin: margin; left: 6px;"
                               " padding: 0 2px; }")
                    .arg(ToQColor(c.foreColour()).name(), g->palette().color(QPalette::Mid).name())
                    .arg(half));
        } else {
            w->update();
        }
        break;
    }
    case plat::Prop::Checked:
        if (auto* r = qobject_cast<QRadioButton*>(w))
            r->setChecked(static_cast<plat::OptionButton&>(c).value());
        break;
    case plat::Prop::Text:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The about window's boxes hold the game's texts; the password box what was typed.
            const std::string& text = static_cast<plat::TextBox&>(c).text();
            QString t = &c == &ss_->Text1 ? Q(text) : Tr(text);
            if (e->text() != t)
                e->setText(t);
        }
        break;
    }
}

} // namespace qtv
