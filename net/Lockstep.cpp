#include "net/Lockstep.h"

#include "common/Hash.h"
#include "game/Game.h"

#include <algorithm>
#include <optional>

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
    return kKeyReturn;
}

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

bool IsOneOf(const plat::Control& c, std::initializer_list<const plat::Control*> list) {
    return std::find(list.begin(), list.end(), &c) != list.end();
}

} // namespace

std::uint32_t MatchHash(const GameWindow& ss) {
    return Fold32(replay::StateHash(ss, false, false));
}

std::vector<plat::Control*> SharedControls(GameWindow& ss) {
    std::vector<plat::Control*> v = {&ss.Mstart,     &ss.START, &ss.STAGE1B,  &ss.Myarinaosi,
                                     &ss.CYarinaosi, &ss.Mstop, &ss.Command1, &ss.Command4,
                                     &ss.Try,        &ss.next};
    for (int k = 1; k <= 5; ++k)
        v.push_back(&ss.WP(k));
    for (int k = 1; k <= 5; ++k)
        v.push_back(&ss.Owinpoint(k));
    return v;
}

Lockstep::Lockstep(GameWindow& ss, replay::Seam& seam, Session& session)
    : ss_(ss), seam_(seam), session_(session), shared_(SharedControls(ss)) {
    static_assert(kCommandCount >= 20);
    // The match as the host set it, the same on both machines at virtual time 0 (the seam
    // is not diverted yet: these apply at once).
    const MatchOptions& o = session.options();
    seam.event(ss.manvsman, plat::Event::Click, {});
    seam.option(ss.Owinpoint(o.winPoints));
    if (o.speedSwitch)
        seam.event(ss.Command4, plat::Event::Click, {});
    seam.divert = [this](replay::Input& in) { return divert(in); };
}

Lockstep::~Lockstep() {
    seam_.divert = nullptr;
}

bool Lockstep::divert(replay::Input& in) {
    using replay::InputKind;
    const Side side = session_.side();
    if (in.kind == InputKind::Clock)
        return true; // the frames bring the clock
    if (in.kind == InputKind::BoxAnswer)
        return false;
    const auto& all = seam_.controls();
    if (in.control >= all.size())
        return true;
    plat::Control& c = *all[in.control];
    Action a;
    auto fix = [&] {
        session_.schedule(a);
        return true;
    };
    // Ends the session for both, then acts here as it always does.
    auto leave = [&] {
        if (onLeave)
            onLeave();
        return false;
    };
    // A shared control travels by its number; false when `c` is none.
    auto shared = [&] {
        auto it = std::find(shared_.begin(), shared_.end(), &c);
        if (it == shared_.end())
            return false;
        a.kind = ActionKind::Command;
        a.arg = static_cast<std::uint8_t>(it - shared_.begin());
        return fix();
    };
    if (in.kind == InputKind::Option) {
        shared();
        return true;
    }
    if (in.kind != InputKind::Event)
        return true; // text boxes are the title's
    if (&c == &ss_.ss) {
        switch (in.event) {
        case plat::Event::KeyDown:
        case plat::Event::KeyUp: {
            std::optional<PaddleKey> k = PaddleKeyOf(side, in.keyCode);
            if (!k)
                return true;
            a.kind = in.event == plat::Event::KeyDown ? ActionKind::KeyDown : ActionKind::KeyUp;
            a.arg = static_cast<std::uint8_t>(*k);
            return fix();
        }
        case plat::Event::Unload:
            return leave();
        case plat::Event::MouseMove:
            return false; // the pointer's shape over the panel
        default:
            return true;
        }
    }
    if (&c == &ss_.Picture1 || &c == &ss_.jamapic) {
        const std::uint8_t target = &c == &ss_.jamapic ? 1 : 0;
        if (in.event == plat::Event::Paint)
            return false;
        // The pointer is white's: on the joiner's machine it moves nothing.
        if (side != Side::White)
            return true;
        if (in.event == plat::Event::MouseMove) {
            a.kind = ActionKind::PointerMove;
            a.arg = target;
            a.x = std::clamp(in.x, -kMaxPointer, kMaxPointer);
            return fix();
        }
        if (in.event == plat::Event::MouseDown && (in.button == 1 || in.button == 2)) {
            a.kind = ActionKind::PointerDown;
            a.arg = static_cast<std::uint8_t>(target | (in.button - 1) << 1);
            return fix();
        }
        return true;
    }
    if (in.event == plat::Event::Paint)
        return false;
    if (in.event != plat::Event::Click)
        return true;
    if (shared())
        return true;
    if (IsOneOf(c, {&ss_.gotitle, &ss_.Command2, &ss_.Mend, &ss_.Cend}))
        return leave();
    if (IsOneOf(c, {&ss_.HELPmokuji, &ss_.VER, &ss_.Mbgm, &ss_.Mkoukaon}))
        return false;
    if (ss_.version && (&c == &ss_.version->Command1 || &c == &ss_.version->version))
        return false;
    return true;
}

void Lockstep::apply(Side s, const Action& a, bool& paused) {
    replay::Input in;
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
            return;
        plat::Control& c = *shared_[a.arg];
        // One pause change a frame, whoever asks.
        if (&c == &ss_.Mstop || &c == &ss_.Command1) {
            if (paused)
                return;
            paused = true;
            pausedBy_ = s;
        }
        in.control = static_cast<std::uint16_t>(seam_.indexOf(c));
        if (c.kind() == plat::Kind::OptionButton)
            in.kind = replay::InputKind::Option;
        else
            in.event = plat::Event::Click;
        break;
    }
    default:
        return;
    }
    in.at = ss_.sys.timers.now();
    seam_.input(in);
}

std::int64_t Lockstep::nextDueMs() const {
    std::int64_t due = session_.nextDueMs();
    if (session_.state() == Session::State::Playing && session_.ready())
        due = std::min(due, session_.startMs() + (session_.frame() + 1) * kFrameMs);
    return due;
}

void Lockstep::advance(std::int64_t nowMs, int maxFrames) {
    session_.update(nowMs);
    session_.keepPace(nowMs);
    for (int n = 0; n < maxFrames && session_.state() == Session::State::Playing; ++n) {
        const std::int64_t f = session_.frame();
        // Frame f ends at (f + 1) * 10 ms after the start.
        if (nowMs - session_.startMs() < (f + 1) * kFrameMs)
            break;
        if (!session_.ready()) {
            // Waiting since the frame fell due, or since we last looked if that was later.
            if (!waiting())
                waitingSince_ = std::max(lastNow_, session_.startMs() + (f + 1) * kFrameMs);
            break;
        }
        if (waiting()) {
            waitedMs_ += nowMs - waitingSince_;
            waitingSince_ = -1;
        }
        bool paused = false;
        for (Side s : {Side::White, Side::Red})
            for (const Action& a : session_.inputs(s, f))
                apply(s, a, paused);
        replay::Input clock;
        clock.kind = replay::InputKind::Clock;
        clock.at = (f + 1) * kFrameMs;
        seam_.input(clock);
        // The state is compared every kHashEvery frames: hashed only then.
        session_.ran(session_.hashDue() ? MatchHash(ss_) : 0);
        ++framesRun_;
        if (afterFrame)
            afterFrame(f);
    }
    lastNow_ = nowMs;
    session_.flush(nowMs);
}

} // namespace q2::net
