// Toolkit-neutral control models. The game reads and writes their properties; a view
// (the Qt binding, or nothing in tests) listens for changes and reports input back as events.
#pragma once

#include "platform/StateWalk.h"
#include "platform/Surface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class Kind { Window, PictureBox, Label, Button, Frame, OptionButton, TextBox, MenuItem };
enum class Prop { Visible, Enabled, Caption, Geometry, Checked, Colour, Picture, Text, Style };
enum class Event { Click, MouseDown, MouseMove, KeyDown, KeyUp, KeyPress, Paint, Unload };

// Arguments of an input event. Handlers may write keyAscii / keyCode to swallow a key.
struct EventArgs {
    int button = 0;
    int shift = 0;
    double x = 0, y = 0;
    std::int16_t keyCode = 0;
    std::int16_t keyAscii = 0;
};

enum class Align { Left, Right, Centre };

class Control {
  public:
    Control(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    // Geometry in the units of the container (pixels, or twips inside a twip-scaled box).
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setGeometry(v, top_, width_, height_); }
    void setTop(int v) { setGeometry(left_, v, width_, height_); }
    void setWidth(int v) { setGeometry(left_, top_, v, height_); }
    void setHeight(int v) { setGeometry(left_, top_, width_, v); }
    void move(int l, int t) { setGeometry(l, t, width_, height_); }
    void setGeometry(int l, int t, int w, int h);

    // Units per pixel of this control's own coordinate system (its ScaleMode):
    // 1 for pixels, 15 for twips. Children are placed in these units.
    int unitsPerPixel() const { return unitsPerPixel_; }
    void setUnitsPerPixel(int u) { unitsPerPixel_ = u; }
    // The inner size in the control's own units (its ScaleWidth / ScaleHeight).
    int scaleWidth() const;
    int scaleHeight() const;
    // Size and place in screen pixels, converting from the container's units.
    int pixelLeft() const;
    int pixelTop() const;
    int pixelWidth() const;
    int pixelHeight() const;

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    // Whether a person could act on it: it and every container shown and enabled (a menu
    // item: it and its menus enabled).
    bool reachable() const;

    // Look: colours are 0x00BBGGRR; a negative back colour means transparent.
    Colour foreColour() const { return fore_; }
    std::int64_t backColour() const { return back_; }
    void setForeColour(Colour c);
    void setBackColour(std::int64_t c);
    int fontSize() const { return fontSize_; }
    bool bold() const { return bold_; }
    Align align() const { return align_; }
    bool border() const { return border_; }
    void setFont(int size, bool bold = false);
    void setAlign(Align a);
    void setBorder(bool b);

    Control* parent() const { return parent_; }
    const std::vector<Control*>& children() const { return children_; }
    // Adds a child on top of the existing ones (later children are drawn above earlier ones).
    void add(Control& child);

    // Event wiring: at most one handler per event.
    void on(Event e, std::function<void(EventArgs&)> fn) { handlers_[e] = std::move(fn); }
    bool handles(Event e) const { return handlers_.count(e) != 0; }
    void fire(Event e, EventArgs& args);
    void fire(Event e) {
        EventArgs a;
        fire(e, a);
    }

    // The view's listener: told which property changed.
    std::function<void(Control&, Prop)> listener;

    // Every property that can change in play, for saving, loading and hashing (the view is
    // not told: after a load it is brought up to date as a whole).
    virtual void walkState(StateWalk& w);

  protected:
    void notify(Prop p) {
        if (listener)
            listener(*this, p);
    }

  private:
    Kind kind_;
    std::string name_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int unitsPerPixel_ = 1;
    bool visible_ = true, enabled_ = true;
    std::string caption_;
    Colour fore_ = 0x000000;
    std::int64_t back_ = -1;
    int fontSize_ = 9;
    bool bold_ = false;
    Align align_ = Align::Left;
    bool border_ = false;
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    std::map<Event, std::function<void(EventArgs&)>> handlers_;
};

// A picture box: a surface that can be drawn on, an optional picture, and children.
class PictureBox : public Control {
  public:
    explicit PictureBox(std::string name) : Control(Kind::PictureBox, std::move(name)) {}

    Surface surface; // the persistent off-screen image (its device context)

    const Picture& picture() const { return picture_; }
    // "Takes the picture": shares the image (same identity) and copies it into the surface.
    // With auto-size on, the control resizes itself to the picture.
    void setPicture(const Picture& p);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    // Resizes the drawing surface to the control's pixel size, keeping nothing.
    void sizeSurfaceToControl();
    // Repaint now: runs the Paint handler (the court's repaint is a game handler).
    void refresh() { fire(Event::Paint); }
    void walkState(StateWalk& w) override;

  private:
    int containerUnitsOf() const;
    Picture picture_;
    bool autoSize_ = false;
};

class Label : public Control {
  public:
    explicit Label(std::string name) : Control(Kind::Label, std::move(name)) {}
};

class Button : public Control {
  public:
    explicit Button(std::string name) : Control(Kind::Button, std::move(name)) {}
};

class Frame : public Control {
  public:
    explicit Frame(std::string name) : Control(Kind::Frame, std::move(name)) {}
};

// An option button; selecting one deselects the other option buttons of its container and
// runs its Click handler, whether the user or the program selected it.
class OptionButton : public Control {
  public:
    explicit OptionButton(std::string name) : Control(Kind::OptionButton, std::move(name)) {}
    bool value() const { return value_; }
    void setValue(bool v);
    void walkState(StateWalk& w) override;

  private:
    bool value_ = false;
};

class TextBox : public Control {
  public:
    explicit TextBox(std::string name) : Control(Kind::TextBox, std::move(name)) {}
    const std::string& text() const { return text_; }
    // The view calls this with notifyView = false when the user edited the text.
    void setText(std::string t, bool notifyView = true);
    void walkState(StateWalk& w) override;

  private:
    std::string text_;
};

class MenuItem : public Control {
  public:
    explicit MenuItem(std::string name) : Control(Kind::MenuItem, std::move(name)) {}
    bool checked() const { return checked_; }
    void setChecked(bool c);
    const std::string& shortcut() const { return shortcut_; }
    void setShortcut(std::string s) { shortcut_ = std::move(s); }
    bool separator() const { return separator_; }
    void setSeparator(bool s) { separator_ = s; }
    // Enabled and every enclosing menu enabled: whether the item can run at all.
    bool effectivelyEnabled() const;
    void walkState(StateWalk& w) override;
    // The check mark alone (a sound switch's is this machine's own).
    void walkChecked(StateWalk& w) { w.num(checked_); }

  private:
    bool checked_ = false;
    bool separator_ = false;
    std::string shortcut_;
};

// The top-level window: its own caption, client size and pointer shape.
class Window : public Control {
  public:
    explicit Window(std::string name) : Control(Kind::Window, std::move(name)) {}
    int mousePointer() const { return pointer_; }
    // Shows the window and brings it in front of the others.
    void bringToFront() {
        setVisible(true);
        notify(Prop::Visible);
    }
    void setMousePointer(int p);
    void walkState(StateWalk& w) override;
    std::vector<MenuItem*> menus; // the menu bar, left to right

  private:
    int pointer_ = 0;
};

// A control array with the game's own index range, used as ss.daiR(i).
template <class T, int Lo, int Hi> class ControlArray {
  public:
    explicit ControlArray(const std::string& base) {
        for (int i = Lo; i <= Hi; ++i)
            items_.push_back(std::make_unique<T>(base + "(" + std::to_string(i) + ")"));
    }
    T& operator()(int i) { return *items_.at(static_cast<std::size_t>(i - Lo)); }
    const T& operator()(int i) const { return *items_.at(static_cast<std::size_t>(i - Lo)); }
    static constexpr int lo = Lo, hi = Hi;

  private:
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace plat
