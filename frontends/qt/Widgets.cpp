/*
 * Turns the model's colours, strings and fonts into Qt's, shrinks captions into their boxes, and
 * paints and listens for the game's controls. Input runs one way: a Qt mouse event becomes an
 * EventArgs and goes to the stored callback. Drawing runs the other: a change on a picture's
 * surface schedules a repaint, and the paint handlers read the model afresh. The widgets keep
 * references to model objects, which must outlive them.
 */
#include "frontends/qt/Widgets.h"

#include "frontends/qt/Language.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace qtv {

// Red is the lowest byte and blue the third, so 0x8040FF gives red 255, green 64, blue 128. Higher
// bits are ignored.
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

namespace {

// A caption longer than its box is set a little smaller, down to a floor, until `fits`.
template <class Fits> void ShrinkUntil(QWidget* w, Fits fits) {
    // Starts from the widget's present font, so a repeated call can only shrink it further; set
    // the full-size font again before fitting a new caption.
    QFont f = w->font();
    // The present size is tried first, then half a point less each time: 9, 8.5, 8. At 6.5 or
    // below the loop ends without asking `fits`, so a very long caption can still overflow.
    while (f.pointSizeF() > 6.5 && !fits(QFontMetrics(f)))
        f.setPointSizeF(f.pointSizeF() - 0.5);
    w->setFont(f);
}

} // namespace

void FitOneLine(QPushButton* b, int width) {
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    ShrinkUntil(b, [&](const QFontMetrics& m) {
        // With the margin of 4, a button 80 pixels wide leaves 72 for its text.
        return m.horizontalAdvance(t) <= width - 2 * kButtonMargin;
    });
}

void FitLabel(QLabel* l, int width, int height) {
    if (CurrentLanguage() != Language::English)
        return;
    ShrinkUntil(l, [&](const QFontMetrics& m) {
        // The height of 10000 leaves the wrapping unbounded, so the result is the height the text
        // really needs. The width is tested as well because a single word wider than the box
        // cannot be wrapped.
        QRect r = m.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, l->text());
        return r.width() <= width && r.height() <= height;
    });
}

SurfaceWidget::SurfaceWidget(plat::PictureBox& box, QWidget* parent, Fire fire)
    : QWidget(parent), box_(box), fire_(std::move(fire)) {
    // Without tracking, Qt reports moves only while a button is held down.
    setMouseTracking(true);
    // A back colour of 0 or more fills the whole repainted area, so Qt need not clear it first. A
    // negative one means no fill, and what lies behind must still show.
    setAttribute(Qt::WA_OpaquePaintEvent, box.backColour() >= 0);
    // update() only queues the area, so several drawings in a row can end in one paint.
    box_.surface.onChanged = [this](const plat::Rect& r) { update(r.x, r.y, r.w, r.h); };
}

SurfaceWidget::~SurfaceWidget() {
    // The callback captured this widget; left in place, the next drawing on the box would call
    // into a destroyed object.
    box_.surface.onChanged = nullptr;
}

// Shown on screen: the picture box's own repaint handler redraws it (the court's puts the back
// buffer and both paddles on it).
void SurfaceWidget::showEvent(QShowEvent*) {
    plat::EventArgs a;
    if (box_.handles(plat::Event::Paint))
        fire_(plat::Event::Paint, a);
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (box_.backColour() >= 0)
        p.fillRect(e->rect(), ToQColor(static_cast<plat::Colour>(box_.backColour())));
    const plat::Surface& s = box_.surface;
    if (s.width() > 0 && s.height() > 0) {
        // Wraps the pixels without a copy; nearest-neighbour when the screen scales.
        QImage img(reinterpret_cast<const uchar*>(s.data()), s.width(), s.height(), s.width() * 4,
                   QImage::Format_RGB32);
        // The surface sits unscaled at the top left, so one rectangle serves as source and target.
        // On a surface 200 wide, a repaint from x 180 that is 50 wide copies only columns 180 to
        // 199.
        QRect r = e->rect().intersected(QRect(0, 0, s.width(), s.height()));
        p.drawImage(r, img, r);
    }
    if (box_.border()) {
        p.setPen(QColor(90, 96, 130));
        // A one-pixel outline reaches one pixel past the rectangle's width and height; the
        // adjustment keeps its right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SurfaceWidget::mousePressEvent(QMouseEvent* e) {
    plat::EventArgs a = args(e);
    a.button = ButtonCode(e->button());
    fire_(plat::Event::MouseDown, a);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    plat::EventArgs a = args(e);
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        fire_(plat::Event::Click, a);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) {
    plat::EventArgs a = args(e);
    fire_(plat::Event::MouseMove, a);
}

plat::EventArgs SurfaceWidget::args(QMouseEvent* e) const {
    plat::EventArgs a;
    // Picture boxes report positions in their own units: at 15 units per pixel, pixel 10 becomes
    // 150.
    int u = box_.unitsPerPixel();
    a.x = e->position().x() * u;
    a.y = e->position().y() * u;
    return a;
}

void WrapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws the button's body without a caption; otherwise its one-line text would
    // appear under the wrapped one.
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    QRect r = rect().adjusted(4, 2, -4, -2);
    QString t = text();
    t.remove(QLatin1Char('&')); // mnemonic markers are not drawn
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, t);
}

ClickLabel::ClickLabel(QWidget* parent, std::function<void()> click)
    : QLabel(parent), click_(std::move(click)) {
    // Only a label without a handler passes moves on, so only it needs them while no button is
    // held.
    setMouseTracking(!click_);
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    e->accept();
}

// Qt delivers the second press of a quick pair as a double click, which would otherwise travel on
// to the parent.
void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && click_)
        click_();
}

void ClickLabel::mouseMoveEvent(QMouseEvent* e) {
    if (click_) {
        e->accept();
        return;
    }
    // The label stays see-through while the move goes on beneath it, so that a caption under
    // this one passes it further down rather than back up here.
    QWidget* top = window();
    QPoint inTop = mapTo(top, e->position().toPoint());
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* under = top->childAt(inTop);
    if (!under)
        under = top;
    // The receiver expects positions in its own coordinates; the scene and global ones stay as
    // they were.
    QPointF local = under->mapFrom(top, inTop);
    QMouseEvent moved(QEvent::MouseMove, local, e->scenePosition(), e->globalPosition(),
                      e->button(), e->buttons(), e->modifiers());
    QCoreApplication::sendEvent(under, &moved);
    // sendEvent has returned only after the move was handled, so the label can catch clicks again
    // from here.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    e->accept();
}

ColumnLabel::ColumnLabel(QWidget* parent, const plat::Control& model,
                         std::function<std::vector<QWidget*>()> columns)
    : ClickLabel(parent, {}), model_(model), columns_(std::move(columns)) {}

QRect ColumnLabel::IndicatorRect(QWidget* radio) {
    QStyleOptionButton opt;
    opt.initFrom(radio);
    return radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, radio);
}

void ColumnLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(ToQColor(model_.foreColour()));
    // Runs of spaces yield no empty words, so the third word always has index 2 and belongs to the
    // third column.
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QFontMetrics fm(font());
    const std::vector<QWidget*> cols = columns_();
    for (qsizetype i = 0; i < words.size() && i < qsizetype(cols.size()); ++i) {
        QWidget* col = cols[static_cast<std::size_t>(i)];
        // A null column still uses up its word, which keeps the later ones over their own buttons.
        if (!col)
            continue;
        // The label and the button may have different parents, so the centre goes through window
        // coordinates.
        int centre = mapFrom(window(), col->mapTo(window(), IndicatorRect(col).center())).x();
        int w = fm.horizontalAdvance(words[i]);
        // One spare pixel on each side: a word 8 wide centred at 50 gets a box 10 wide starting at
        // 45.
        p.drawText(QRect(centre - w / 2 - 1, 0, w + 2, height()), Qt::AlignHCenter | Qt::AlignTop,
                   words[i]);
    }
}

ClientArea::ClientArea(Fire fire) : fire_(std::move(fire)) {
    setMouseTracking(true);
}

void ClientArea::mouseMoveEvent(QMouseEvent* e) {
    // These positions stay in the client area's pixels, with no unit factor applied.
    plat::EventArgs a;
    a.x = e->position().x();
    a.y = e->position().y();
    fire_(plat::Event::MouseMove, a);
}

} // namespace qtv
