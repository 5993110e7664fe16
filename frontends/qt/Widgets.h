// The widgets that show the game's controls, and the small conversions they share. They hold
// no game state: each reports its input through the `fire` it is given.
#pragma once

#include "platform/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace qtv {

using Fire = std::function<void(plat::Event, plat::EventArgs&)>;

QColor ToQColor(plat::Colour c);
QString Q(const std::string& s);
QFont FontOf(const plat::Control& c);
// The game's mouse button code for Qt's button (0 for one the game does not know).
int ButtonCode(Qt::MouseButton b);

// A window whose size is fixed: a title, a menu, minimize and close, and no maximize button
// (the desktop shows the buttons it is given only when the flags are customized).
constexpr Qt::WindowFlags kFixedSizeWindow =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// A secondary window of the game's (the help): a dialog of the game window's,
// which the desktop places over it and keeps above it (transient for it), with a title, a menu
// and close (the desktop shows the buttons it is given only when the flags are customized).
constexpr Qt::WindowFlags kSecondaryWindow = Qt::Dialog | Qt::CustomizeWindowHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint;

// Room a one-line button keeps on each side of its caption.
constexpr int kButtonMargin = 4;
constexpr int kBoxChars = 64; // the longest text a text box takes

// A one-line button's caption, with a margin instead of touching the edges.
void FitOneLine(QPushButton* b, int width);
// An English caption's wrapped lines within the box. (The Japanese captions keep their
// design size.)
void FitLabel(QLabel* l, int width, int height);

// A picture box: its back colour, then its surface (picture or drawing), then a frame.
class SurfaceWidget : public QWidget {
  public:
    SurfaceWidget(plat::PictureBox& box, QWidget* parent, Fire fire);
    ~SurfaceWidget() override;

  protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    plat::EventArgs args(QMouseEvent* e) const;
    plat::PictureBox& box_;
    Fire fire_;
};

// A command button whose caption wraps onto more lines when it is too long for one, as a
// tall button's caption does.
class WrapButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A label. With a click handler it reports left clicks; without one it still stops every
// click (a click on a caption must not reach the sheet under it), but lets pointer moves
// through to the widget beneath, so the paddle follows the pointer over the court's captions.
class ClickLabel : public QLabel {
  public:
    ClickLabel(QWidget* parent, std::function<void()> click);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    std::function<void()> click_;
};

// The win-point digits "1  2  3  4  5": each digit stands centred over its option button,
// whatever the font's widths. The caption stays as it is; only where it is painted changes.
class ColumnLabel : public ClickLabel {
  public:
    ColumnLabel(QWidget* parent, const plat::Control& model,
                std::function<std::vector<QWidget*>()> columns);
    // Where a radio button draws its round indicator.
    static QRect IndicatorRect(QWidget* radio);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const plat::Control& model_;
    std::function<std::vector<QWidget*>()> columns_;
};

// The window's client area: reports pointer moves outside every control.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(Fire fire);

  protected:
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    Fire fire_;
};

} // namespace qtv
