/*
 * Setters store a property and then tell the view's listener; most skip the call when nothing
 * changed, while the style setters and the text and picture setters do not compare. Places and
 * sizes are kept in the container's units and turned into pixels on request, so a control's parent
 * must be set before its pixel values mean anything. Selecting an option button or firing an event
 * runs game handlers synchronously, inside the call. The state walk visits the stored fields
 * directly, so loading neither notifies the view nor runs a handler.
 */
#include "platform/Controls.h"

namespace plat {

// The single place where geometry changes: setLeft, move and the others come through here, so one
// call gives at most one notice, even when all four values differ.
void Control::setGeometry(int l, int t, int w, int h) {
    if (l == left_ && t == top_ && w == width_ && h == height_)
        return;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    notify(Prop::Geometry);
}

// Going through whole pixels drops the remainder: 1510 twips inside a twip container are 100
// pixels, which gives 1500 and not 1510.
int Control::scaleWidth() const {
    return pixelWidth() * unitsPerPixel_;
}
int Control::scaleHeight() const {
    return pixelHeight() * unitsPerPixel_;
}

// A control without a parent is measured in pixels.
static int containerUnits(const Control* c) {
    return c->parent() ? c->parent()->unitsPerPixel() : 1;
}

// Twips convert to pixels by truncation toward negative infinity, so that a sheet moving one
// twip a tick moves its pixel position once every fifteen ticks, in either direction.
static int toPixels(int v, int u) {
    // Plain division would round negative values toward zero and make pixel 0 cover -14 to 14.
    // With u = 15, -1 and -15 give -1, and -16 gives -2.
    return v >= 0 ? v / u : -((-v + u - 1) / u);
}

int Control::pixelLeft() const {
    return toPixels(left_, containerUnits(this));
}
int Control::pixelTop() const {
    return toPixels(top_, containerUnits(this));
}
int Control::pixelWidth() const {
    return toPixels(width_, containerUnits(this));
}
int Control::pixelHeight() const {
    return toPixels(height_, containerUnits(this));
}

void Control::setVisible(bool v) {
    if (v != visible_) {
        visible_ = v;
        notify(Prop::Visible);
    }
}

void Control::setEnabled(bool v) {
    if (v != enabled_) {
        enabled_ = v;
        notify(Prop::Enabled);
    }
}

void Control::setCaption(std::string c) {
    if (c != caption_) {
        caption_ = std::move(c);
        notify(Prop::Caption);
    }
}

void Control::setForeColour(Colour c) {
    fore_ = c;
    notify(Prop::Style);
}
void Control::setBackColour(std::int64_t c) {
    if (c != back_) {
        back_ = c;
        notify(Prop::Colour);
    }
}
void Control::setFont(int size, bool bold) {
    fontSize_ = size;
    bold_ = bold;
    notify(Prop::Style);
}
void Control::setAlign(Align a) {
    align_ = a;
    notify(Prop::Style);
}
void Control::setBorder(bool b) {
    border_ = b;
    notify(Prop::Style);
}

// Only the pointer is kept, so the child must outlive its container. Nothing checks for an earlier
// parent or a second add; add each control once.
void Control::add(Control& child) {
    child.parent_ = this;
    children_.push_back(&child);
}

// An event without a handler leaves args untouched; otherwise the caller sees what the handler
// wrote there.
void Control::fire(Event e, EventArgs& args) {
    auto it = handlers_.find(e);
    if (it != handlers_.end())
        it->second(args);
}

// An empty picture clears only the reference: the surface keeps its pixels and the control its
// size, and the view is still told. With auto-size, the Geometry notice comes before the Picture
// one; a picture 32 pixels wide in a twip box gives a width of 480.
void PictureBox::setPicture(const Picture& p) {
    picture_ = p;
    if (p) {
        surface.loadImage(*p);
        if (autoSize_)
            setGeometry(left(), top(), p->width() * containerUnitsOf(),
                        p->height() * containerUnitsOf());
    }
    notify(Prop::Picture);
}

int PictureBox::containerUnitsOf() const {
    return parent() ? parent()->unitsPerPixel() : 1;
}

void PictureBox::setAutoSize(bool a) {
    autoSize_ = a;
    if (a && picture_)
        setGeometry(left(), top(), picture_->width() * containerUnitsOf(),
                    picture_->height() * containerUnitsOf());
}

void PictureBox::sizeSurfaceToControl() {
    surface.resize(pixelWidth(), pixelHeight());
}

// Setting the value first and returning early when it is unchanged keeps a handler that selects
// the same button again from looping.
void OptionButton::setValue(bool v) {
    if (v == value_)
        return;
    value_ = v;
    notify(Prop::Checked);
    // A deselected button stops here, so clearing the others runs no Click of theirs; the handler
    // below then finds this one alone selected.
    if (!v)
        return;
    if (parent())
        for (Control* c : parent()->children())
            if (c != this && c->kind() == Kind::OptionButton)
                static_cast<OptionButton*>(c)->setValue(false);
    fire(Event::Click);
}

void TextBox::setText(std::string t, bool notifyView) {
    text_ = std::move(t);
    if (notifyView)
        notify(Prop::Text);
}

void MenuItem::setChecked(bool c) {
    if (c != checked_) {
        checked_ = c;
        notify(Prop::Checked);
    }
}

// Menu items follow their own rule, in which visibility plays no part.
bool Control::reachable() const {
    if (kind_ == Kind::MenuItem)
        return static_cast<const MenuItem*>(this)->effectivelyEnabled();
    for (const Control* c = this; c; c = c->parent())
        if (!c->visible() || !c->enabled())
            return false;
    return true;
}

// The climb ends at the first parent that is not a menu item, so a disabled window does not count.
bool MenuItem::effectivelyEnabled() const {
    for (const Control* c = this; c && c->kind() == Kind::MenuItem; c = c->parent())
        if (!c->enabled())
            return false;
    return true;
}

void Window::setMousePointer(int p) {
    if (p != pointer_) {
        pointer_ = p;
        notify(Prop::Style);
    }
}

// Saving, loading and hashing share this one order, so a field added or moved here changes all
// three. Name, parent, children and handlers are left out.
void Control::walkState(StateWalk& w) {
    w.num(left_);
    w.num(top_);
    w.num(width_);
    w.num(height_);
    w.num(unitsPerPixel_);
    w.num(visible_);
    w.num(enabled_);
    w.text(caption_);
    w.num(fore_);
    w.num(back_);
    w.num(fontSize_);
    w.num(bold_);
    w.num(align_);
    w.num(border_);
}

void PictureBox::walkState(StateWalk& w) {
    Control::walkState(w);
    w.picture(picture_);
    w.num(autoSize_);
    w.pixels(surface);
}

// The value is walked directly, so loading a selected button does not clear its neighbours or run
// Click.
void OptionButton::walkState(StateWalk& w) {
    Control::walkState(w);
    w.num(value_);
}

void TextBox::walkState(StateWalk& w) {
    Control::walkState(w);
    w.text(text_);
}

void MenuItem::walkState(StateWalk& w) {
    Control::walkState(w);
    walkChecked(w);
}

// The pointer shape is walked between beginLocal and endLocal, which must stay paired around it.
void Window::walkState(StateWalk& w) {
    Control::walkState(w);
    w.beginLocal();
    w.num(pointer_);
    w.endLocal();
}

} // namespace plat
