/*
 * Turns pairs of bytes into input for a headless game window and checks the game's rules as it
 * runs. act picks an action and sends it through seam_, while recorder_ and writer_ gather the run
 * in recording_. The hooks that load puts on the timers call check after a tick, and act calls it
 * again after its action. When process_.ends no longer equals ends_, the next act calls load,
 * which has checkRun replay the finished recording before a new window is built. The first failure
 * stays in failure_ and silences later checks.
 */
#include "tests/soak/Driver.h"

#include "app/CheckReplay.h"

#include <array>

namespace soak {

using q2::i16;

Driver::Driver(std::uint32_t seed) : seed_(seed) {
    load();
}

void Driver::load() {
    // writer_ is null on the constructor's call and after checkRun, so only a run still being
    // recorded is checked. This has to come before the resets, because checkRun hashes the live
    // window and seam.
    if (writer_)
        checkRun();
    // Users go before what they use: the recorder was built on the window, seam and writer, and
    // the seam on the window. The timer queue and random source are replaced only once the window
    // built from them is gone.
    recorder_.reset();
    writer_.reset();
    seam_.reset();
    window_.reset();
    // Each run of the window starts at virtual time 0 with a seed of its own, as a recorded
    // run of the program does.
    const std::uint32_t runSeed = seed_ + static_cast<std::uint32_t>(runsChecked_) * 7919u;
    timers_ = std::make_unique<plat::TimerQueue>();
    // With seed_ 1 and two runs checked, runSeed is 1 + 2 * 7919 = 15839; unsigned arithmetic
    // wraps on overflow. The random source, the seam and the recording's header must all get this
    // same value.
    random_ = std::make_unique<plat::FixedSeedRandom>(runSeed);
    window_ =
        q2::LoadGameWindow({*timers_, *random_, wave_, music_, seamDialogs_, help_, process_});
    seam_ = std::make_unique<q2::replay::Seam>(*window_, runSeed);
    // seamDialogs_ outlives the runs, so it has to be pointed at each new seam.
    seamDialogs_.seam = seam_.get();
    recording_.clear();
    // The callback holds this, as the timer hooks below do, so a Driver must stay at one address
    // while a run lives.
    writer_ = std::make_unique<q2::replay::Writer>(
        q2::replay::Header{q2::replay::GameVersion(), q2::replay::AssetHash(), runSeed},
        [this](std::string_view b) { recording_.append(b); });
    recorder_ = std::make_unique<q2::replay::Recorder>(*window_, *seam_, *writer_);
    // process_ is kept from run to run, so a run has ended when its count differs from this
    // starting value, not when it is above zero.
    ends_ = process_.ends;
    // Check after every tick of every timer.
    for (plat::Timer* t :
         {&ss().Timer1, &ss().SMASHwT, &ss().TOMEItimer, &ss().Random, &ss().Timer2, &ss().Timer3,
          &ss().LabelTimer, &ss().Timer4, &ss().Timer5, &ss().Timer6}) {
        // The hook keeps its own copy of the old handler. If it looked up t->onTimer when it ran,
        // it would find itself and recurse without end.
        auto inner = t->onTimer;
        std::string name = t->name();
        t->onTimer = [this, inner, name] {
            inner();
            ++ticks_;
            ++tickCounts[name];
            check(name.c_str());
        };
    }
}

bool Driver::clickable(const plat::Control& c) const {
    if (c.kind() == plat::Kind::MenuItem)
        return static_cast<const plat::MenuItem&>(c).effectivelyEnabled();
    if (!c.reachable())
        return false;
    // Climbs the parents until top is the ancestor (or c itself) that sits directly in a window,
    // since covering is decided between such top-level controls.
    const plat::Control* top = &c;
    for (const plat::Control* p = &c; p; p = p->parent())
        if (p->parent() && p->parent()->kind() == plat::Kind::Window)
            top = p;
    // What a person cannot reach: the title screen covers the whole window, and the ending
    // panel covers what lies under it.
    const q2::GameWindow& s = *window_;
    if (s.Picture5.visible() && top != &s.Picture5)
        return false;
    if (s.ENDFORM.visible() && top != &s.ENDFORM) {
        int l = s.ENDFORM.pixelLeft(), r = l + s.ENDFORM.pixelWidth();
        // Only columns are compared, with touching edges allowed: for a panel from 100 to 200, a
        // control at 50 with width 50 ends at 100 and stays clickable, but with width 51 it counts
        // as covered.
        if (top->pixelLeft() + top->pixelWidth() > l && top->pixelLeft() < r)
            return false;
    }
    return true;
}

void Driver::input(plat::Control& c, plat::Event e, plat::EventArgs a) {
    seam_->event(c, e, a);
}

void Driver::click(plat::Control& c) {
    if (clickable(c))
        input(c, plat::Event::Click);
}

std::string Driver::checkRun() {
    // writer_ is dropped below, so a second call before the next load replays nothing and counts
    // nothing.
    if (!writer_)
        return "no run";
    // The final state's hash closes the recording, so it is taken while window and seam still
    // stand and before CheckReplay reads the bytes.
    writer_->end(q2::replay::RunHash(*window_, *seam_, q2::replay::Pixels::Sizes));
    recorder_.reset();
    std::string line;
    int rc = app::CheckReplay(recording_, line);
    ++runsChecked_;
    recordedBytes_ += recording_.size();
    writer_.reset();
    // An earlier failure is kept, as it is nearer the cause. The run number counts from 1, because
    // runsChecked_ has already been raised.
    if (rc != 0 && failure_.empty())
        failure_ = "run " + std::to_string(runsChecked_) + " did not replay: " + line;
    return line;
}

void Driver::check(const char* after) {
    if (!failure_.empty())
        return;
    q2::GameWindow& s = ss();
    auto fail = [&](const std::string& what) {
        failure_ = what + " (after " + after + "); last actions:";
        for (const std::string& a : recent_)
            failure_ += " " + a;
    };
    // Each enabled() adds 0 or 1. A sum of 0 is allowed, for instance on the title screen; two at
    // once would mean two handlers moving one ball.
    int ballTimers =
        s.Timer1.enabled() + s.SMASHwT.enabled() + s.TOMEItimer.enabled() + s.Random.enabled();
    if (ballTimers > 1)
        return fail("more than one ball timer enabled");
    for (i16 f : {s.redLeft, s.redRight, s.redPush, s.redCharge, s.redSmash, s.whiteLeft,
                  s.whiteRight, s.whitePush, s.whiteCharge, s.whiteSmash, s.paused})
        if (f != q2::True && f != q2::False)
            return fail("a flag holds " + std::to_string(f));
    for (const plat::Label* l : {&s.Label23, &s.Label24}) {
        const std::string& c = l->caption();
        // The caption must be a single digit from 0 to 5: "10" and an empty caption both fail on
        // size.
        if (c.size() != 1 || c[0] < '0' || c[0] > '5')
            return fail(l->name() + " reads \"" + c + "\"");
    }
    // A count passes the points to win only after a click on the white paddle picture set
    // white's to 3 (or a point was added on top while its countdown ran): the result tick
    // that is then pending ends the game. Never past the last lamp.
    bool resultPending = s.LabelTimer.enabled();
    // With winPoints 3, a score of 4 passes while LabelTimer is enabled and fails otherwise; a
    // score of 6 fails either way.
    if (s.pointsR > 5 || s.pointsW > 5 ||
        (!resultPending && (s.pointsR > s.winPoints || s.pointsW > s.winPoints)))
        return fail("points " + std::to_string(s.pointsR) + ":" + std::to_string(s.pointsW) +
                    " above " + std::to_string(s.winPoints));
    if (s.winPoints < 1 || s.winPoints > 5)
        return fail("winPoints " + std::to_string(s.winPoints));
    // Option buttons, menu ticks and lamps all mirror winPoints. At 3, only option 3 and menu item
    // 3 are on, and lamps 1 to 3 show while 4 and 5 are hidden.
    for (int k = 1; k <= 5; ++k) {
        bool on = k == s.winPoints;
        if (s.Owinpoint(k).value() != on || s.WP(k).checked() != on)
            return fail("win-point option and menu disagree at " + std::to_string(k));
        if (s.daiR(k).visible() != (k <= s.winPoints) || s.daiW(k).visible() != (k <= s.winPoints))
            return fail("point lamps disagree at " + std::to_string(k));
    }
    for (i16 c : {s.whiteSwingTicks, s.redSwingTicks})
        if (c < 0 || c > 10)
            return fail("swing counter " + std::to_string(c));
    if (s.motionMode < 0 || s.motionMode > 4)
        return fail("motionMode " + std::to_string(s.motionMode));
}

void Driver::typePassword(const std::string& text, bool ok) {
    if (process_.ends != ends_ || !clickable(ss().Text1))
        return;
    seam_->textEdit(ss().Text1, text);
    // The answer must be waiting before Enter is sent, since a message box would ask for it during
    // that event. The clear below removes an answer no box took, which would otherwise go to a
    // later box.
    dialogs_.answers.push_back(ok ? plat::MsgAnswer::Ok : plat::MsgAnswer::Cancel);
    plat::EventArgs enter;
    enter.keyAscii = 13;
    input(ss().Text1, plat::Event::KeyPress, enter);
    dialogs_.answers.clear();
    check("password");
}

void Driver::act(std::uint8_t op, std::uint8_t arg) {
    // The action that finds the run ended is spent on starting a new one; its op and arg are
    // otherwise ignored.
    if (process_.ends != ends_) {
        load(); // the program ended: a new run
        return;
    }
    q2::GameWindow& s = ss();
    recent_.push_back(std::to_string(op % 16) + "/" + std::to_string(arg));
    if (recent_.size() > 12)
        recent_.pop_front();
    static constexpr std::array<i16, 10> keys = {98, 100, 102, 104, 83, 70, 69, 67, 32, 65};
    switch (op % 16) {
    case 0:
    case 1:
    case 2: {
        plat::EventArgs a;
        a.keyCode = keys[arg % keys.size()];
        input(s.ss, op % 16 == 2 ? plat::Event::KeyUp : plat::Event::KeyDown, a);
        break;
    }
    case 3: {
        plat::EventArgs a;
        if (clickable(s.Picture1)) {
            // Runs from -20 (arg 0) to 298 (arg 255: 1275 / 4 = 318, less 20), so the pointer also
            // passes both edges of the 280-wide court.
            a.x = arg * 5 / 4 - 20;
            input(s.Picture1, plat::Event::MouseMove, a);
        } else if (clickable(s.jamapic)) {
            a.x = arg * 17;
            input(s.jamapic, plat::Event::MouseMove, a);
        }
        break;
    }
    case 4:
        if (clickable(s.Picture1)) {
            plat::EventArgs a;
            a.button = arg % 3 + 1;
            input(s.Picture1, plat::Event::MouseDown, a);
        }
        break;
    case 5: {
        plat::Control* buttons[] = {&s.START,    &s.CYarinaosi, &s.Command1, &s.Command2,
                                    &s.Command3, &s.Command4,   &s.STAGE1B,  &s.next,
                                    &s.Try,      &s.baseW};
        click(*buttons[arg % std::size(buttons)]);
        break;
    }
    case 6: {
        plat::MenuItem* items[] = {&s.Mstart,   &s.Myarinaosi, &s.Mstop, &s.gotitle, &s.Mbgm,
                                   &s.Mkoukaon, &s.WP(1),      &s.WP(2), &s.WP(3),   &s.WP(4),
                                   &s.WP(5),    &s.HELPmokuji, &s.VER};
        click(*items[arg % std::size(items)]);
        break;
    }
    case 7: {
        if (s.Picture6.visible() && arg % 2) { // most clicks on the story close it
            click(s.Picture6);
            break;
        }
        if (arg >= 240) { // the story now and then
            click(s.Command5);
            break;
        }
        plat::Control* title[] = {&s.manvsman, &s.Command6, &s.Label3,
                                  &s.Label10,  &s.Picture5, &s.Picture8};
        click(*title[arg % std::size(title)]);
        break;
    }
    case 8: {
        static const char* texts[] = {"7", "61", "385", "5281", "QRV", "3",
                                      "4", "5",  "qrv", "",     " 7"};
        // The top bit of arg picks Cancel and the remainder picks the text: 7 types "5" with OK,
        // and 128 (128 % 11 = 7) types "5" with Cancel.
        typePassword(texts[arg % std::size(texts)], !(arg & 0x80));
        break;
    }
    case 9: {
        plat::OptionButton& o = s.Owinpoint(arg % 5 + 1);
        if (clickable(o) && !o.value())
            seam_->option(o);
        break;
    }
    case 10:
        music_.done(arg % 2 ? 1 : 4);
        break;
    case 11:
        if (s.version && clickable(s.version->Command1))
            click(s.version->Command1);
        break;
    case 12:
        // Ending a run is kept rare: 252 to 255 click an exit and 246 to 251 close the window.
        // While the ending panel shows, 128 to 251 close it, and lower values do nothing.
        if (arg >= 252) {
            plat::Control* ends[] = {&s.Cend, &s.Tend, &s.Mend};
            click(*ends[arg % 3]);
        } else if (arg >= 246 || (s.ENDFORM.visible() && arg >= 128)) {
            input(s.ss, plat::Event::Unload); // the window closed
        }
        break;
    default:
        // Mostly a tick's worth or a stretch of ticks, one clock step per tick; now and then
        // a stall of the real clock, after which the queue catches up from the present (no
        // burst).
        if (arg < 244) {
            // Arg 200 gives 10 steps and 243 gives 440, or 4400 ms. The loop stops once a tick's
            // check has failed.
            for (int k = arg < 200 ? 1 : (arg - 199) * 10; k > 0 && failure_.empty(); --k)
                seam_->clock(timers_->now() + 10);
        } else {
            // One single jump, from 400 ms (arg 244) to 4800 ms (arg 255).
            seam_->clock(timers_->now() + (arg - 243) * 400);
        }
        break;
    }
    check("input");
    // These counts are actions that ended in a mode, not entries into it, and one action can add
    // to several, such as a stage and "paused".
    if (s.stage == 0 && !s.Picture5.visible())
        ++reached["two-player"];
    else if (!s.Picture5.visible() && !s.ENDFORM.visible())
        ++reached["stage " + std::to_string(s.stage)];
    if (s.paused == q2::True)
        ++reached["paused"];
    if (s.ENDFORM.visible())
        ++reached["ending"];
    if (s.Picture6.visible())
        ++reached["story"];
    // Nothing here reads these logs; emptying them after each action keeps a long run from piling
    // them up.
    wave_.played.clear();
    music_.log.clear();
    help_.calls.clear();
    dialogs_.shown.clear();
}

} // namespace soak
