// The platform pieces the game stands on: raster operations, the timer queue, random values.
#include "platform/Controls.h"
#include "platform/Random.h"
#include "platform/Surface.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Exercises the drawing, timing, random and control classes on their own, without a game window.
// Surfaces are filled with known pixels and read back after a blit. Timers run on a queue whose
// clock moves when a test calls advance or catchUpTo, so the expected firing times are exact and
// no test waits for real time.
Surface Filled(int w, int h, Pixel p) {
    return Surface(w, h, p);
}

// AND keeps the low four bits of 12, 34 and 56, giving 02, 04 and 06. XOR with white inverts the
// colour but the result stays opaque, and XOR with black changes nothing.
TEST(BitBlt, RasterOperationsCombineColourBitsExactly) {
    struct Case {
        Rop rop;
        Pixel dst, src, want;
    };
    for (const Case& c : {Case{Rop::SRCCOPY, 0xFF123456, 0xFFABCDEF, 0xFFABCDEF},
                          Case{Rop::SRCAND, 0xFF123456, 0xFF0F0F0F, 0xFF020406},
                          Case{Rop::SRCINVERT, 0xFF123456, 0xFFFFFFFF, 0xFFEDCBA9},
                          Case{Rop::SRCINVERT, 0xFF123456, 0xFF000000, 0xFF123456}}) {
        Surface d = Filled(4, 4, c.dst), s = Filled(4, 4, c.src);
        bitBlt(d, 1, 1, 2, 2, s, 0, 0, c.rop);
        EXPECT_EQ(d.at(1, 1), c.want) << static_cast<int>(c.rop);
        EXPECT_EQ(d.at(2, 2), c.want);
        EXPECT_EQ(d.at(0, 0), c.dst) << "outside the rectangle nothing changes";
        EXPECT_EQ(d.at(3, 3), c.dst);
    }
}

TEST(BitBlt, ClipsAtTheEdgesOfBothSurfaces) {
    // A pixel's colour holds its own row and column, so a wrong offset shows up as a wrong value.
    Surface src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.set(x, y, 0xFF000000u | static_cast<Pixel>(y * 16 + x));
    // Destination partly off the top-left: only the visible part is drawn, shifted right.
    Surface d = Filled(3, 3, 0xFFFFFFFF);
    // Target (0, 0) falls on source column 1, row 2, and target (2, 1) on column 3, row 3. Target
    // row 2 would need source row 4, which does not exist.
    bitBlt(d, -1, -2, 4, 4, src, 0, 0, Rop::SRCCOPY);
    EXPECT_EQ(d.at(0, 0), 0xFF000000u | (2 * 16 + 1));
    EXPECT_EQ(d.at(2, 1), 0xFF000000u | (3 * 16 + 3));
    EXPECT_EQ(d.at(0, 2), 0xFFFFFFFFu) << "source rows past its bottom draw nothing";
    // Source rectangle starting left of the source: the destination shifts with it.
    Surface e = Filled(4, 4, 0xFFFFFFFF);
    bitBlt(e, 0, 0, 3, 1, src, -1, 0, Rop::SRCCOPY);
    EXPECT_EQ(e.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(e.at(1, 0), 0xFF000000u);
    EXPECT_EQ(e.at(2, 0), 0xFF000001u);
    // Wholly outside: nothing at all, no crash.
    bitBlt(e, 10, 10, 5, 5, src, 0, 0, Rop::SRCCOPY);
    bitBlt(e, -10, 0, 5, 5, src, 0, 0, Rop::SRCAND);
    EXPECT_EQ(e.at(3, 3), 0xFFFFFFFFu);
}

TEST(BitBlt, ReportsOnlyTheChangedRectangle) {
    Surface d(10, 10), s(10, 10);
    std::vector<Rect> seen;
    d.onChanged = [&](const Rect& r) { seen.push_back(r); };
    // Columns 8 to 12 are cut to 8 and 9, rows -3 to 1 to 0 and 1, which leaves a 2 by 2
    // rectangle.
    bitBlt(d, 8, -3, 5, 5, s, 0, 0, Rop::SRCCOPY);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Rect{8, 0, 2, 2}));
}

// A queue with a log of which timer fired and at what queue time. Declare it before its timers:
// locals are destroyed in reverse order, so the timers go while the queue they refer to still
// exists.
struct Ticks {
    TimerQueue q;
    std::vector<std::string> log;
    void watch(Timer& t) {
        t.onTimer = [this, &t] { log.push_back(t.name() + "@" + std::to_string(q.now())); };
    }
};

TEST(TimerQueue, FiresAtItsIntervalAndIntervalZeroNever) {
    Ticks k;
    Timer a(k.q, "a", 10, true), z(k.q, "z", 0, true);
    k.watch(a);
    k.watch(z);
    k.q.advance(35);
    EXPECT_EQ(k.log, (std::vector<std::string>{"a@10", "a@20", "a@30"}));
}

// Writing the same interval again counts as setting it: the tick due at 250 moves to 320 although
// the value stays 100.
TEST(TimerQueue, EnablingOrSettingTheIntervalRestartsTheCountdown) {
    Ticks k;
    Timer a(k.q, "a", 100, false);
    k.watch(a);
    k.q.advance(50);
    a.setEnabled(true);
    k.q.advance(60);
    EXPECT_TRUE(k.log.empty()) << "enabled at 50, so not due before 150";
    k.q.advance(40);
    EXPECT_EQ(k.log, (std::vector<std::string>{"a@150"}));
    k.q.advance(70); // now 220
    a.setInterval(100);
    k.q.advance(90);
    EXPECT_EQ(k.log.size(), 1u) << "setting the interval at 220 moves the next tick to 320";
    k.q.advance(10);
    EXPECT_EQ(k.log.back(), "a@320");
}

// Both timers are due at 10, and the one created first goes first even though the other has
// already fired at 5.
TEST(TimerQueue, SameMomentInCreationOrderAndAHandlerMayStopItself) {
    Ticks k;
    Timer first(k.q, "first", 10, true), second(k.q, "second", 5, true);
    k.watch(second);
    first.onTimer = [&] {
        k.log.push_back("first@" + std::to_string(k.q.now()));
        first.setEnabled(false);
    };
    k.q.advance(30);
    EXPECT_EQ(k.log, (std::vector<std::string>{"second@5", "first@10", "second@10", "second@15",
                                               "second@20", "second@25", "second@30"}));
}

// Unlike advance, which visits every due time, catchUpTo fires an overdue timer once. After the
// late tick at 95 the next is due at 105, not at 100.
TEST(TimerQueue, CatchingUpAfterAStallFiresOnceNotInABurst) {
    Ticks k;
    Timer a(k.q, "a", 10, true);
    k.watch(a);
    k.q.catchUpTo(95);
    EXPECT_EQ(k.log.size(), 1u);
    k.q.catchUpTo(104);
    EXPECT_EQ(k.log.size(), 1u) << "the rhythm restarts from the late tick";
    k.q.catchUpTo(105);
    EXPECT_EQ(k.log.size(), 2u);
}

TEST(TimerQueue, ATimerEnabledByALateTickCountsFromThePresent) {
    // A 2 s stall; the late tick enables a 500 ms timer, which fires 500 ms after the
    // catch-up, not during it.
    Ticks k;
    Timer tick(k.q, "tick", 10, true), later(k.q, "later", 500, false);
    k.watch(later);
    // Runs again when the queue catches up to 2499. Enabling a timer that is already enabled must
    // not restart its countdown, or the 2500 tick would be put off.
    tick.onTimer = [&] { later.setEnabled(true); };
    k.q.catchUpTo(2000);
    EXPECT_TRUE(k.log.empty());
    k.q.catchUpTo(2499);
    EXPECT_TRUE(k.log.empty());
    k.q.catchUpTo(2500);
    EXPECT_EQ(k.log, (std::vector<std::string>{"later@2500"}));
    // A tick less than one interval late still fires and keeps its rhythm.
    Ticks m;
    Timer steady(m.q, "steady", 10, true);
    m.watch(steady);
    // The tick is 4 ms late, less than its interval of 10, so the handler sees time 10 and the
    // next tick stays due at 20.
    m.q.catchUpTo(14);
    m.q.catchUpTo(20);
    EXPECT_EQ(m.log, (std::vector<std::string>{"steady@10", "steady@20"}));
}

TEST(Random, SeededValuesStayBelowOne) {
    SeededRandom r(12345);
    // Start at the opposite ends so that the first draws replace them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 1000000; ++i) {
        float v = r.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

// Throwing when empty makes a game test fail if the code draws more values than the test pushed.
TEST(Random, ScriptedValuesComeInOrderAndRunningDryIsAnError) {
    ScriptedRandom r;
    r.push({0.25f, 0.75f});
    EXPECT_EQ(r.next(), 0.25f);
    EXPECT_EQ(r.next(), 0.75f);
    EXPECT_THROW(r.next(), std::logic_error);
}

// Both buttons must share a container for one to clear the other. Setting the value from code runs
// the click handler too, just as a user's choice would.
TEST(Controls, OptionButtonsSelectOneAndRunTheirClick) {
    Frame f("f");
    OptionButton a("a"), b("b");
    f.add(a);
    f.add(b);
    int clicks = 0;
    b.on(Event::Click, [&](EventArgs&) { ++clicks; });
    a.setValue(true);
    b.setValue(true);
    EXPECT_FALSE(a.value());
    EXPECT_TRUE(b.value());
    EXPECT_EQ(clicks, 1);
}

TEST(Controls, TwipContainersReportPixelsFlooringNegativePositions) {
    PictureBox box("box");
    box.setUnitsPerPixel(15);
    Label l("l");
    box.add(l);
    l.setGeometry(-1, 6300, 150, 30);
    EXPECT_EQ(l.pixelTop(), 420);
    // Plain integer division of -1 by 15 would give 0 and put the label one pixel too far right.
    EXPECT_EQ(l.pixelLeft(), -1);
    EXPECT_EQ(l.pixelWidth(), 10);
}

} // namespace

namespace {

TEST(TimerQueue, ATimerThatIsGoneNeverFires) {
    plat::TimerQueue q;
    int fired = 0;
    {
        plat::Timer t(q, "gone", 10, true);
        t.onTimer = [&] { ++fired; };
    }
    plat::Timer kept(q, "kept", 10, true);
    kept.onTimer = [&] { fired += 100; };
    q.advance(20);
    // Two ticks of the kept timer make 200; a tick from the destroyed one would add 1.
    EXPECT_EQ(fired, 200);
}

} // namespace
