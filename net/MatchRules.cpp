/*
 * Sorts the inputs of a match's window into four routes, turns the shared ones into small actions,
 * and turns an action from either side back into an input for this window. The constructor builds
 * the shared list and a table of routes by control; `route` consults both, and `toInput` reads the
 * same list in the other direction. A shared button is named by its place in that list and a
 * paddle key by its meaning, so both machines must build the list in the same order. Apart from
 * the constructor, the class's methods change none of its members: results come back as the return
 * value or through the reference passed in.
 */
#include "net/MatchRules.h"

#include "common/Hash.h"
#include "game/Game.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace q2::net {

namespace {

// A side's own key for each of the keys a player has: white's keypad (the arrows arrive as
// these), red's letters; Enter is the same for both.
i16 KeyFor(Side side, PaddleKey k) {
    const bool white = side == Side::White;
    switch (k) {
    case PaddleKey::Left:
        return white ? kKeypad4 : kKeyS;
    case PaddleKey::Right:
        return white ? kKeypad6 : kKeyF;
    case PaddleKey::Push:
        return white ? kKeypad8 : kKeyC;
    case PaddleKey::Draw:
        return white ? kKeypad2 : kKeyE;
    case PaddleKey::Enter:
    case PaddleKey::Count:
        break;
    }
    // Enter has no case of its own above: it leaves the switch and gets the Return key, whichever
    // the side.
    return kKeyReturn;
}

// Gives the key's meaning rather than its code, since the action is typed again with its side's
// own keys. Keypad 4 pressed on the joiner's machine gives Left, which `toInput` turns into red's
// S on both windows.
std::optional<PaddleKey> PaddleKeyOf(Side side, i16 code) {
    for (auto k = PaddleKey{}; k != PaddleKey::Count; k = PaddleKey(static_cast<int>(k) + 1)) {
        if (KeyFor(Side::White, k) == code)
            return k;
        // Red's own letters move red on the joiner's machine; on the host they are red's,
        // not white's, and do nothing.
        if (side == Side::Red && KeyFor(Side::Red, k) == code)
            return k;
    }
    return std::nullopt;
}

} // namespace

// `gotitle` comes first when both can be pressed; the other button is tried only when it is not
// reachable.
plat::Control* BackToTitleAfterMatch(GameWindow& ss) {
    if (ss.gotitle.reachable())
        return &ss.gotitle;
    return BackToTitleButton(ss).reachable() ? &BackToTitleButton(ss) : nullptr;
}

// The order is part of the protocol. The ten buttons take 0 to 9, `WP(1)` to `WP(5)` take 10 to 14
// and `Owinpoint(1)` to `Owinpoint(5)` take 15 to 19, so `Owinpoint(3)` travels as 17. Moving an
// entry changes what the other machine presses.
std::vector<plat::Control*> SharedControls(GameWindow& ss) {
    std::vector<plat::Control*> v = {&ss.Mstart,     &ss.START, &ss.STAGE1B,      &ss.Myarinaosi,
                                     &ss.CYarinaosi, &ss.Mstop, &PauseButton(ss), &SpeedSwitch(ss),
                                     &ss.Try,        &ss.next};
    for (int k = 1; k <= 5; ++k)
        v.push_back(&ss.WP(k));
    for (int k = 1; k <= 5; ++k)
        v.push_back(&ss.Owinpoint(k));
    return v;
}

MatchRules::MatchRules(GameWindow& ss, replay::Seam& seam, Side side)
    : ss_(ss), seam_(seam), side_(side), shared_(SharedControls(ss)) {
    // A shared control travels as its place in this list: one the wire cannot name would
    // stall the match.
    if (shared_.size() > kCommandCount)
        throw std::logic_error("more shared controls than the wire can name");
    // The table holds the addresses of the window's controls, so the window must outlive this
    // object.
    for (plat::Control* c : shared_)
        table_.push_back({c, Route::Share});
    using List = std::initializer_list<const plat::Control*>;
    for (const plat::Control* c : List{&ss.gotitle, &BackToTitleButton(ss), &ss.Mend, &ss.Cend})
        table_.push_back({c, Route::Leave});
    for (const plat::Control* c : List{&ss.HELPmokuji, &ss.VER, &ss.Mbgm, &ss.Mkoukaon})
        table_.push_back({c, Route::Local});
}

// The first row with this control's address decides, so a control listed twice would keep its
// earlier route: Share before Leave before Local.
Route MatchRules::ruleOf(const plat::Control& c) const {
    for (const Rule& r : table_)
        if (r.c == &c)
            return r.route;
    // The about window's buttons: this machine's own, like the window.
    if (ss_.version && (&c == &ss_.version->Command1 || &c == &ss_.version->version))
        return Route::Local;
    // What no list names does nothing, so a control added to the window stays dead in a match
    // until it is given a row.
    return Route::Drop;
}

// Agrees with `route`: the window itself ends the match by unloading, a button by a click on a
// Leave row.
bool MatchRules::ends(const plat::Control& c, plat::Event e) const {
    if (&c == &ss_.ss)
        return e == plat::Event::Unload;
    return e == plat::Event::Click && ruleOf(c) == Route::Leave;
}

// `a` is written only when the result is Share, and then just the fields its kind uses: `x` is set
// for a pointer move and otherwise keeps what the caller had there.
Route MatchRules::route(const replay::Input& in, Action& a) const {
    using replay::InputKind;
    if (in.kind == InputKind::Clock)
        return Route::Drop; // the frames bring the clock
    if (in.kind == InputKind::BoxAnswer)
        return Route::Local;
    const auto& all = seam_.controls();
    // The index comes with the input, so it is checked before it picks a control.
    if (in.control >= all.size())
        return Route::Drop;
    const plat::Control& c = *all[in.control];
    // Finds the control's number and fills in the action; a control outside the list is dropped
    // and leaves `a` as it was.
    auto shared = [&] {
        auto it = std::find(shared_.begin(), shared_.end(), &c);
        if (it == shared_.end())
            return Route::Drop;
        a.kind = ActionKind::Command;
        a.arg = static_cast<std::uint8_t>(it - shared_.begin());
        return Route::Share;
    };
    if (in.kind == InputKind::Option)
        return shared();
    if (in.kind != InputKind::Event)
        return Route::Drop; // text boxes are the title's
    if (&c == &ss_.ss) {
        switch (in.event) {
        case plat::Event::KeyDown:
        case plat::Event::KeyUp: {
            std::optional<PaddleKey> k = PaddleKeyOf(side_, in.keyCode);
            if (!k)
                return Route::Drop;
            a.kind = in.event == plat::Event::KeyDown ? ActionKind::KeyDown : ActionKind::KeyUp;
            a.arg = static_cast<std::uint8_t>(*k);
            return Route::Share;
        }
        case plat::Event::Unload:
            return Route::Leave;
        case plat::Event::MouseMove:
            return Route::Local; // the pointer's shape over the panel
        default:
            return Route::Drop;
        }
    }
    if (&c == &ss_.Picture1 || &c == &ss_.jamapic) {
        const std::uint8_t target = &c == &ss_.jamapic ? 1 : 0;
        if (in.event == plat::Event::Paint)
            return Route::Local;
        // The pointer is white's: on the joiner's machine it moves nothing.
        if (side_ != Side::White)
            return Route::Drop;
        if (in.event == plat::Event::MouseMove) {
            a.kind = ActionKind::PointerMove;
            a.arg = target;
            a.x = std::clamp(in.x, -kMaxPointer, kMaxPointer);
            return Route::Share;
        }
        if (in.event == plat::Event::MouseDown && (in.button == 1 || in.button == 2)) {
            a.kind = ActionKind::PointerDown;
            // Bit 0 is the picture and bit 1 the button: button 2 on `jamapic` gives 1 | (1 << 1)
            // = 3, which `toInput` splits again into `jamapic` and (3 >> 1 & 1) + 1 = 2.
            a.arg = static_cast<std::uint8_t>(target | (in.button - 1) << 1);
            return Route::Share;
        }
        return Route::Drop;
    }
    // Must come before the click test, which would drop repaints.
    if (in.event == plat::Event::Paint)
        return Route::Local;
    if (in.event != plat::Event::Click)
        return Route::Drop;
    // The table tells the route alone; for Share, the lookup also has to put the number in the
    // action.
    const Route r = ruleOf(c);
    return r == Route::Share ? shared() : r;
}

// The kind is tested first because `arg` means a key or a picture in other actions, and the range
// before the list is indexed.
bool MatchRules::pauses(const Action& a) const {
    return a.kind == ActionKind::Command && a.arg < shared_.size() &&
           (shared_[a.arg] == &ss_.Mstop || shared_[a.arg] == &PauseButton(ss_));
}

// Uses `s`, the side that acted, and not this machine's `side_`, so one action becomes the same
// key on both windows. On false, `in` has already been reset and must not be applied.
bool MatchRules::toInput(Side s, const Action& a, replay::Input& in) const {
    in = {};
    in.kind = replay::InputKind::Event;
    switch (a.kind) {
    case ActionKind::KeyDown:
    case ActionKind::KeyUp:
        in.event = a.kind == ActionKind::KeyDown ? plat::Event::KeyDown : plat::Event::KeyUp;
        in.control = static_cast<std::uint16_t>(seam_.indexOf(ss_.ss));
        in.keyCode = KeyFor(s, static_cast<PaddleKey>(a.arg)); // the wire checked the range
        break;
    case ActionKind::PointerMove:
    case ActionKind::PointerDown: // white's only: the session drops red's
        in.event =
            a.kind == ActionKind::PointerMove ? plat::Event::MouseMove : plat::Event::MouseDown;
        in.control = static_cast<std::uint16_t>(
            seam_.indexOf((a.arg & 1) ? static_cast<plat::Control&>(ss_.jamapic) : ss_.Picture1));
        in.x = a.x;
        in.button = static_cast<std::int16_t>(
            a.kind == ActionKind::PointerDown ? ((a.arg >> 1) & 1) + 1 : 0);
        break;
    case ActionKind::Command: {
        if (a.arg >= shared_.size())
            return false;
        plat::Control& c = *shared_[a.arg];
        in.control = static_cast<std::uint16_t>(seam_.indexOf(c));
        // An option button is chosen by an Option input, which carries no event; the other shared
        // controls get a click.
        if (c.kind() == plat::Kind::OptionButton)
            in.kind = replay::InputKind::Option;
        else
            in.event = plat::Event::Click;
        break;
    }
    default:
        return false;
    }
    // The moment is read from this window's own timers; the action carries none.
    in.at = ss_.sys.timers.now();
    return true;
}

} // namespace q2::net
