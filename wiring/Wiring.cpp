/*
 * Binds the window's timers, controls and menus to free handler functions that all take the same
 * GameWindow, so the state they share lives in that object and not in the callbacks. An event runs
 * a small lambda, which unpacks the arguments its handler needs and passes the window along.
 * LoadGameWindow creates the window, wires it, then runs Form_Load, in that order. The lambdas
 * hold the window by reference, so it must stay at one address for as long as events can fire.
 */
#include "wiring/Wiring.h"

#include "ending/Ending.h"
#include "game/Game.h"
#include "options/Options.h"
#include "paddles/Paddles.h"
#include "rally/Rally.h"

namespace q2 {

using plat::Event;
using plat::EventArgs;

namespace {

// Drops the event arguments, so it suits only handlers that need nothing but the window. The
// handler pointer is captured by value because the parameter is gone once this returns.
void click(plat::Control& c, GameWindow& ss, void (*handler)(GameWindow&)) {
    c.on(Event::Click, [&ss, handler](EventArgs&) { handler(ss); });
}

void timer(plat::Timer& t, GameWindow& ss, void (*handler)(GameWindow&)) {
    // This is a plain assignment, so wiring the same timer again replaces its earlier handler.
    t.onTimer = [&ss, handler] { handler(ss); };
}

using MouseHandler = void (*)(GameWindow&, i16, i16, double, double);
// Button and shift are narrowed to 16 bits for the handler, while the coordinates go through as
// doubles with their fractions intact.
void mouse(plat::Control& c, Event e, GameWindow& ss, MouseHandler handler) {
    c.on(e, [&ss, handler](EventArgs& a) {
        handler(ss, static_cast<i16>(a.button), static_cast<i16>(a.shift), a.x, a.y);
    });
}

} // namespace

void WireEvents(GameWindow& ss) {
    // Timers.
    timer(ss.Timer1, ss, Timer1_Timer);
    timer(ss.SMASHwT, ss, SMASHwT_Timer);
    timer(ss.TOMEItimer, ss, TOMEItimer_Timer);
    timer(ss.Random, ss, Random_Timer);
    timer(ss.Timer2, ss, Timer2_Timer);
    timer(ss.Timer3, ss, Timer3_Timer);
    timer(ss.LabelTimer, ss, LabelTimer_Timer);
    timer(ss.Timer4, ss, Timer4_Timer);
    timer(ss.Timer5, ss, Timer5_Timer);
    timer(ss.Timer6, ss, Timer6_Timer);

    // The window itself.
    ss.ss.on(Event::KeyDown,
             [&ss](EventArgs& a) { Form_KeyDown(ss, a.keyCode, static_cast<i16>(a.shift)); });
    ss.ss.on(Event::KeyUp,
             [&ss](EventArgs& a) { Form_KeyUp(ss, a.keyCode, static_cast<i16>(a.shift)); });
    mouse(ss.ss, Event::MouseMove, ss, Form_MouseMove);
    ss.ss.on(Event::Unload, [&ss](EventArgs&) { Form_Unload(ss); });

    // Court.
    ss.Picture1.on(Event::Paint, [&ss](EventArgs&) { Picture1_Paint(ss); });
    mouse(ss.Picture1, Event::MouseDown, ss, Picture1_MouseDown);
    mouse(ss.Picture1, Event::MouseMove, ss, Picture1_MouseMove);
    mouse(ss.jamapic, Event::MouseDown, ss, jamapic_MouseDown);
    mouse(ss.jamapic, Event::MouseMove, ss, jamapic_MouseMove);
    click(ss.STAGE1B, ss, STAGE1B_Click);
    click(ss.Try, ss, Try_Click);
    click(ss.next, ss, next_Click);

    // Side panel.
    click(ss.baseW, ss, baseW_Click);
    click(ss.START, ss, START_Click);
    click(ss.CYarinaosi, ss, CYarinaosi_Click);
    click(ss.Command1, ss, Command1_Click);
    click(ss.Cend, ss, Cend_Click);
    click(ss.Command2, ss, Command2_Click);
    click(ss.Command3, ss, Command3_Click);
    click(ss.Command4, ss, Command4_Click);
    // The index is captured by value, so each of the five controls keeps its own number, counted
    // from 1: a click on the third calls the handler with 3. Captured by reference, it would
    // dangle after the loop.
    for (int k = 1; k <= 5; ++k)
        ss.Owinpoint(k).on(Event::Click,
                           [&ss, k](EventArgs&) { Owinpoint_Click(ss, static_cast<i16>(k)); });

    // Title screen and story.
    click(ss.manvsman, ss, manvsman_Click);
    click(ss.Command6, ss, Command6_Click);
    click(ss.Command5, ss, Command5_Click);
    click(ss.Tend, ss, Tend_Click);
    ss.Text1.on(Event::KeyPress, [&ss](EventArgs& a) { Text1_KeyPress(ss, a.keyAscii); });
    click(ss.Label3, ss, Label3_Click);
    click(ss.Label4, ss, Label4_Click);
    click(ss.Label6, ss, Label6_Click);
    click(ss.Label7, ss, Label7_Click);
    click(ss.Label8, ss, Label8_Click);
    click(ss.Label9, ss, Label9_Click);
    click(ss.Label10, ss, Label10_Click);
    click(ss.Picture5, ss, Picture5_Click);
    click(ss.Picture6, ss, Picture6_Click);
    click(ss.Picture8, ss, Picture8_Click);

    // Menus.
    click(ss.Mstart, ss, Mstart_Click);
    click(ss.Myarinaosi, ss, Myarinaosi_Click);
    click(ss.Mstop, ss, Mstop_Click);
    click(ss.gotitle, ss, gotitle_Click);
    click(ss.Mend, ss, Mend_Click);
    click(ss.Mbgm, ss, Mbgm_Click);
    click(ss.Mkoukaon, ss, Mkoukaon_Click);
    for (int k = 1; k <= 5; ++k)
        ss.WP(k).on(Event::Click, [&ss, k](EventArgs&) { WP_Click(ss, static_cast<i16>(k)); });
    click(ss.HELPmokuji, ss, HELPmokuji_Click);
    click(ss.VER, ss, VER_Click);

    // Music control.
    ss.MMControl1.onDone = [&ss](std::int16_t code) { MMControl1_Done(ss, code); };

    // The about window, when it comes to exist.
    ss.wireVersionForm = [&ss](VersionForm& f) {
        // The handler gets the main window, not the form, so f is needed only while this wiring
        // runs.
        click(f.Command1, ss, version_Command1_Click);
        // Closing it from its title bar only hides it, like "OK".
        f.version.on(Event::Unload, [&ss](EventArgs&) { version_Command1_Click(ss); });
    };
}

// The caller owns the result. Handing on the unique_ptr leaves the window itself where it is,
// which keeps the references captured during wiring valid.
std::unique_ptr<GameWindow> LoadGameWindow(const Platform& p) {
    auto ss = std::make_unique<GameWindow>(p);
    WireEvents(*ss);
    // Runs after the wiring, so an event raised while loading already finds its handler.
    Form_Load(*ss);
    return ss;
}

} // namespace q2
