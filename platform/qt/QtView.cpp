#include "platform/qt/QtView.h"

#include "game/Game.h"
#include "platform/qt/Language.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace qtv {

namespace {

QColor ToQColor(plat::Colour c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QFont FontOf(const plat::Control& c) {
    QFont f(UiFontFamily());
    f.setPointSize(c.fontSize());
    f.setBold(c.bold());
    return f;
}

int ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// A picture box: its back colour, then its surface (picture or drawing), then a frame.
class SurfaceWidget : public QWidget {
  public:
    SurfaceWidget(plat::PictureBox& box, QWidget* parent,
                  std::function<void(plat::Event, plat::EventArgs&)> fire)
        : QWidget(parent), box_(box), fire_(std::move(fire)) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, box.backColour() >= 0);
        box_.surface.onChanged = [this](const plat::Rect& r) { update(r.x, r.y, r.w, r.h); };
    }
    ~SurfaceWidget() override { box_.surface.onChanged = nullptr; }

  protected:
    // Shown on screen: the picture box's own repaint handler redraws it (the court's puts
    // the back buffer and both paddles on it).
    void showEvent(QShowEvent*) override {
        plat::EventArgs a;
        if (box_.handles(plat::Event::Paint))
            fire_(plat::Event::Paint, a);
    }
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (box_.backColour() >= 0)
            p.fillRect(e->rect(), ToQColor(static_cast<plat::Colour>(box_.backColour())));
        const plat::Surface& s = box_.surface;
        if (s.width() > 0 && s.height() > 0) {
            // Wraps the pixels without a copy; nearest-neighbour when the screen scales.
            QImage img(reinterpret_cast<const uchar*>(s.data()), s.width(), s.height(),
                       s.width() * 4, QImage::Format_RGB32);
            QRect r = e->rect().intersected(QRect(0, 0, s.width(), s.height()));
            p.drawImage(r, img, r);
        }
        if (box_.border()) {
            p.setPen(QColor(90, 96, 130));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        plat::EventArgs a = args(e);
        a.button = ButtonCode(e->button());
        fire_(plat::Event::MouseDown, a);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        plat::EventArgs a = args(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            fire_(plat::Event::Click, a);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        plat::EventArgs a = args(e);
        fire_(plat::Event::MouseMove, a);
    }

  private:
    plat::EventArgs args(QMouseEvent* e) const {
        plat::EventArgs a;
        int u = box_.unitsPerPixel();
        a.x = e->position().x() * u;
        a.y = e->position().y() * u;
        return a;
    }
    plat::PictureBox& box_;
    std::function<void(plat::Event, plat::EventArgs&)> fire_;
};

// Room a one-line button keeps on each side of its caption.
constexpr int kButtonMargin = 4;
constexpr int kBoxChars = 64; // the longest text a text box takes

// A caption longer than its box is set a little smaller, down to a floor, until `fits`.
template <class Fits> void ShrinkUntil(QWidget* w, Fits fits) {
    QFont f = w->font();
    while (f.pointSizeF() > 6.5 && !fits(QFontMetrics(f)))
        f.setPointSizeF(f.pointSizeF() - 0.5);
    w->setFont(f);
}

// A one-line button's caption, with a margin instead of touching the edges.
void FitOneLine(QPushButton* b, int width) {
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    ShrinkUntil(b, [&](const QFontMetrics& m) {
        return m.horizontalAdvance(t) <= width - 2 * kButtonMargin;
    });
}

// An English caption's wrapped lines within the box. (The Japanese captions keep their
// design size.)
void FitLabel(QLabel* l, int width, int height) {
    if (CurrentLanguage() != Language::English)
        return;
    ShrinkUntil(l, [&](const QFontMetrics& m) {
        QRect r = m.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, l->text());
        return r.width() <= width && r.height() <= height;
    });
}

// A command button whose caption wraps onto more lines when it is too long for one, as a
// tall button's caption does.
class WrapButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText));
        p.setFont(font());
        QRect r = rect().adjusted(4, 2, -4, -2);
        QString t = text();
        t.remove(QLatin1Char('&')); // mnemonic markers are not drawn
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, t);
    }
};

// A label. With a click handler it reports left clicks; without one it still stops every
// click (a click on a caption must not reach the sheet under it), but lets pointer moves
// through to the widget beneath, so the paddle follows the pointer over the court's captions.
class ClickLabel : public QLabel {
  public:
    ClickLabel(QWidget* parent, std::function<void()> click)
        : QLabel(parent), click_(std::move(click)) {
        setMouseTracking(!click_);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton && click_)
            click_();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (click_) {
            e->accept();
            return;
        }
        // The label stays see-through while the move goes on beneath it, so that a caption
        // under this one passes it further down rather than back up here.
        QWidget* top = window();
        QPoint inTop = mapTo(top, e->position().toPoint());
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget* under = top->childAt(inTop);
        if (!under)
            under = top;
        QPointF local = under->mapFrom(top, inTop);
        QMouseEvent moved(QEvent::MouseMove, local, e->scenePosition(), e->globalPosition(),
                          e->button(), e->buttons(), e->modifiers());
        QCoreApplication::sendEvent(under, &moved);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        e->accept();
    }

  private:
    std::function<void()> click_;
};

// The win-point digits "1  2  3  4  5": each digit stands centred over its option button,
// whatever the font's widths. The caption stays as it is; only where it is painted changes.
class ColumnLabel : public ClickLabel {
  public:
    ColumnLabel(QWidget* parent, const plat::Control& model,
                std::function<std::vector<QWidget*>()> columns)
        : ClickLabel(parent, {}), model_(model), columns_(std::move(columns)) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(ToQColor(model_.foreColour()));
        const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QFontMetrics fm(font());
        const std::vector<QWidget*> cols = columns_();
        for (qsizetype i = 0; i < words.size() && i < qsizetype(cols.size()); ++i) {
            QWidget* col = cols[static_cast<std::size_t>(i)];
            if (!col)
                continue;
            int centre = mapFrom(window(), col->mapTo(window(), IndicatorRect(col).center())).x();
            int w = fm.horizontalAdvance(words[i]);
            p.drawText(QRect(centre - w / 2 - 1, 0, w + 2, height()),
                       Qt::AlignHCenter | Qt::AlignTop, words[i]);
        }
    }

  public:
    // Where a radio button draws its round indicator.
    static QRect IndicatorRect(QWidget* radio) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        return radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, radio);
    }

  private:
    const plat::Control& model_;
    std::function<std::vector<QWidget*>()> columns_;
};

// The window's client area: reports pointer moves outside every control.
class ClientArea : public QWidget {
  public:
    ClientArea(std::function<void(plat::Event, plat::EventArgs&)> fire) : fire_(std::move(fire)) {
        setMouseTracking(true);
    }

  protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        plat::EventArgs a;
        a.x = e->position().x();
        a.y = e->position().y();
        fire_(plat::Event::MouseMove, a);
    }

  private:
    std::function<void(plat::Event, plat::EventArgs&)> fire_;
};

} // namespace

GameView::GameView(q2::GameWindow& ss, std::function<void()> beforeEvent,
                   std::function<void()> afterEvent)
    : ss_(ss), ownSeam_(std::make_unique<q2::replay::Seam>(ss)), seam_(ownSeam_.get()),
      beforeEvent_(std::move(beforeEvent)), afterEvent_(std::move(afterEvent)) {
    auto* client =
        new ClientArea([this](plat::Event e, plat::EventArgs& a) { fire(ss_.ss, e, a); });
    widgets_[&ss_.ss] = client;
    client->setAutoFillBackground(true);
    client->setFixedSize(ss.ss.pixelWidth(), ss.ss.pixelHeight());
    setCentralWidget(client);
    for (plat::Control* c : ss.ss.children())
        build(*c, client);
    ss.ss.listener = [this](plat::Control& c, plat::Prop p) { apply(c, p); };
    apply(ss.ss, plat::Prop::Colour);
    apply(ss.ss, plat::Prop::Caption);
    buildMenus();
    // The one-letter title button says what it does when the pointer rests on it.
    if (QWidget* t = widgetFor(ss_.Command2))
        t->setToolTip(Tr("タイトルへ戻る(F4)"));
    const plat::Image& icon = *q2::WindowBitmaps().icon;
    setWindowIcon(QIcon(QPixmap::fromImage(
        QImage(reinterpret_cast<const uchar*>(icon.pixels().data()), icon.width(), icon.height(),
               icon.width() * 4, QImage::Format_RGB32)
            .copy())));
    client->setFocusPolicy(Qt::StrongFocus);
    client->setFocus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    qApp->installEventFilter(this);
    ss.onFormCreated = [this](q2::VersionForm& f) { buildVersionForm(f); };
}

GameView::~GameView() {
    qApp->removeEventFilter(this);
    ss_.onFormCreated = nullptr;
    std::function<void(plat::Control&)> unbind = [&](plat::Control& c) {
        c.listener = nullptr;
        for (plat::Control* k : c.children())
            unbind(*k);
    };
    unbind(ss_.ss);
    for (plat::MenuItem* m : ss_.ss.menus)
        unbind(*m);
    if (ss_.version)
        unbind(ss_.version->version);
    delete versionWindow_;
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

void GameView::padInput(const sdla::PadAction& pad) {
    switch (pad.kind) {
    case sdla::PadAction::KeyDown:
    case sdla::PadAction::KeyUp: {
        plat::EventArgs a;
        a.keyCode = static_cast<std::int16_t>(pad.keyCode);
        fire(ss_.ss,
             pad.kind == sdla::PadAction::KeyDown ? plat::Event::KeyDown : plat::Event::KeyUp, a);
        break;
    }
    case sdla::PadAction::StartGame:
        // After a result Start goes on as Enter does; elsewhere it is F1.
        if (q2::ResultButtonOnScreen(ss_) && !QApplication::activeModalWidget()) {
            plat::EventArgs a;
            a.keyCode = q2::kKeyReturn;
            fire(ss_.ss, plat::Event::KeyDown, a);
            fire(ss_.ss, plat::Event::KeyUp, a);
        } else {
            shortcutFromOutside(ss_.Mstart);
        }
        break;
    case sdla::PadAction::Pause:
        shortcutFromOutside(ss_.Mstop);
        break;
    }
}

void GameView::shortcutFromOutside(plat::MenuItem& m) {
    // As the shortcut key would: only while the item and its menus are enabled and the
    // window is not held by a modal dialog.
    if (QAction* a = actionFor(m); a && a->isEnabled() && !QApplication::activeModalWidget())
        a->trigger();
}

void GameView::releaseHeldKeys() {
    // A key released while another window has the keyboard never reaches this one: let go
    // of every key now, as the player's fingers will.
    std::set<std::int16_t> held;
    held.swap(heldKeys_);
    for (std::int16_t code : held) {
        plat::EventArgs a;
        a.keyCode = code;
        fire(ss_.ss, plat::Event::KeyUp, a);
    }
}

void GameView::fire(plat::Control& c, plat::Event e, plat::EventArgs& a) {
    if (beforeEvent_)
        beforeEvent_();
    a = seam_->event(c, e, a);
    if (afterEvent_)
        afterEvent_();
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
        if (ctl == &ss_.Label1) {
            l = new ColumnLabel(parent, c, [this] {
                std::vector<QWidget*> cols;
                for (int k = 1; k <= 5; ++k)
                    cols.push_back(widgetFor(ss_.Owinpoint(k)));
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
            if (b->window() == this && focusWidget() != centralWidget())
                centralWidget()->setFocus(Qt::MouseFocusReason);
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
            if (!opt->value()) {
                if (beforeEvent_)
                    beforeEvent_();
                seam_->option(*opt);
                if (afterEvent_)
                    afterEvent_();
            }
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
            seam_->textEdit(*box, t.toStdString());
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
    if (&c == &ss_.ss) {
        if (p == plat::Prop::Caption)
            setWindowTitle(Tr(c.caption()));
        else if (p == plat::Prop::Style)
            centralWidget()->setCursor(ss_.ss.mousePointer() == 9 ? Qt::SizeHorCursor
                                                                  : Qt::ArrowCursor);
        else if (p == plat::Prop::Colour) {
            QPalette pal = centralWidget()->palette();
            pal.setColor(QPalette::Window, ToQColor(static_cast<plat::Colour>(c.backColour())));
            centralWidget()->setPalette(pal);
        }
        return;
    }
    if (ss_.version && &c == &ss_.version->version) {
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
            QString t = &c == &ss_.Text1 ? Q(text) : Tr(text);
            if (e->text() != t)
                e->setText(t);
        }
        break;
    }
}

void GameView::buildMenus() {
    for (plat::MenuItem* top : ss_.ss.menus) {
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

void GameView::setStatus(const QString& text) {
    if (!status_) {
        if (text.isEmpty())
            return;
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("status"));
        statusBar()->addWidget(status_, 1);
        statusBar()->setSizeGripEnabled(false);
        statusBar()->setFixedHeight(kStatusHeight);
    }
    status_->setText(text);
    status_->setToolTip(text);
    statusBar()->setVisible(!text.isEmpty());
}

QString GameView::status() const {
    return status_ ? status_->text() : QString();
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
    win->setWindowFlag(Qt::Window);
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

void GameView::closeEvent(QCloseEvent* e) {
    if (!closing_) {
        closing_ = true;
        plat::EventArgs a;
        fire(ss_.ss, plat::Event::Unload, a);
    }
    e->accept();
}

bool GameView::eventFilter(QObject* watched, QEvent* e) {
    // The about window: closing it hides it.
    if (watched == versionWindow_ && e->type() == QEvent::Close && ss_.version && !closing_) {
        plat::EventArgs a;
        fire(ss_.version->version, plat::Event::Unload, a);
        static_cast<QCloseEvent*>(e)->ignore();
        return true;
    }
    // The keyboard goes elsewhere: to another window, a dialog, or a menu popped up over
    // this one.
    if (watched == this && e->type() == QEvent::WindowDeactivate) {
        releaseHeldKeys();
        if (onDeactivated)
            onDeactivated();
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
        if (int code = KeyCode(k->key(), k->modifiers())) {
            plat::EventArgs a;
            a.keyCode = static_cast<std::int16_t>(code);
            if (e->type() == QEvent::KeyPress) {
                heldKeys_.insert(a.keyCode);
                fire(ss_.ss, plat::Event::KeyDown, a);
            } else if (!k->isAutoRepeat()) {
                heldKeys_.erase(a.keyCode);
                fire(ss_.ss, plat::Event::KeyUp, a);
            }
        }
    }
    // The password box: every typed character passes its KeyPress handler first.
    if (e->type() == QEvent::KeyPress && watched == widgetFor(ss_.Text1)) {
        plat::EventArgs a;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            a.keyAscii = 13;
        else if (k->text().size() == 1 && k->text()[0].unicode() < 128)
            a.keyAscii = static_cast<std::int16_t>(k->text()[0].unicode());
        if (a.keyAscii != 0) {
            fire(ss_.Text1, plat::Event::KeyPress, a);
            if (a.keyAscii == 0)
                return true;
        }
    }
    return false;
}

// Two access keys on one screen (the title's "STORY(&S)" and the menu "設定(&S)"): Qt would run
// neither. One key, one action: a button shown on the screen wins, otherwise the menu opens.
bool GameView::resolveAmbiguousShortcut(QObject* owner, const QKeySequence& key) {
    auto* w = qobject_cast<QWidget*>(owner);
    if (!w || w->window() != this)
        return false;
    for (QAbstractButton* b : centralWidget()->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == key) {
            b->click();
            return true;
        }
    for (QAction* a : menuBar()->actions())
        if (a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == key) {
            menuBar()->setActiveAction(a);
            return true;
        }
    return true;
}

} // namespace qtv
