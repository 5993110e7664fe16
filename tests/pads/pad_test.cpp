// Game pads through SDL's virtual joysticks (no hardware): each button and direction gives
// the key down and up that its key would, the stick has a dead zone, a second pad plays red
// in a two-player match only, and pads come and go while the game runs.
#include "adapters/sdl/Gamepads.h"
#include "tests/Fixture.h"
#include "tests/pads/VirtualPad.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

using padtest::VirtualPad;
using sdla::PadAction;

class Pads : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_JOYSTICK_HIDAPI", "0", 1); // only the virtual pads of the test
        pads_ =
            std::make_unique<sdla::Gamepads>([this](const PadAction& a) { seen_.push_back(a); });
        ASSERT_TRUE(pads_->available());
    }
    // What the pads gave since the last look.
    std::vector<PadAction> take() {
        pads_->poll();
        std::vector<PadAction> out;
        out.swap(seen_);
        return out;
    }
    std::unique_ptr<sdla::Gamepads> pads_;
    std::vector<PadAction> seen_;
};

PadAction Down(int code) {
    return {PadAction::KeyDown, code};
}
PadAction Up(int code) {
    return {PadAction::KeyUp, code};
}

TEST_F(Pads, EachButtonAndDirectionGivesItsKeyDownAndUp) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged());
    take();
    ASSERT_EQ(pads_->padCount(), 1);
    struct Case {
        SDL_GameControllerButton button;
        int code; // the keypad key it stands for
    };
    for (Case c :
         {Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, 100}, Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 102},
          Case{SDL_CONTROLLER_BUTTON_A, 104}, Case{SDL_CONTROLLER_BUTTON_B, 98}}) {
        pad.button(c.button, true);
        EXPECT_EQ(take(), std::vector<PadAction>{Down(c.code)}) << c.code;
        pad.button(c.button, false);
        EXPECT_EQ(take(), std::vector<PadAction>{Up(c.code)}) << c.code;
    }
    // Start and Back act as F1 and F3, once per press.
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(take(), std::vector<PadAction>{{PadAction::StartGame}});
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_TRUE(take().empty());
    pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(take(), std::vector<PadAction>{{PadAction::Pause}});
    pad.button(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_TRUE(take().empty());
}

TEST_F(Pads, TheStickIsAHeldKeyOutsideItsDeadZone) {
    VirtualPad pad;
    take();
    const int dz = sdla::Gamepads::kDeadZone;
    pad.stickX(-dz / 2);
    EXPECT_TRUE(take().empty()) << "inside the dead zone";
    pad.stickX(-dz - 2000);
    EXPECT_EQ(take(), std::vector<PadAction>{Down(100)});
    pad.stickX(-32768);
    EXPECT_TRUE(take().empty()) << "still held: no second key down";
    pad.stickX(dz + 2000); // straight across: left let go, then right
    EXPECT_EQ(take(), (std::vector<PadAction>{Up(100), Down(102)}));
    pad.stickX(0);
    EXPECT_EQ(take(), std::vector<PadAction>{Up(102)});
}

TEST_F(Pads, ASecondPadPlaysRedInATwoPlayerMatchOnly) {
    VirtualPad white, red;
    take();
    ASSERT_EQ(pads_->padCount(), 2);
    red.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    std::vector<PadAction> got = take();
    ASSERT_EQ(got, std::vector<PadAction>{Down(83)}) << "the red player's S";
    red.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    take();
    for (bool twoPlayers : {true, false}) {
        q2::test::HeadlessGame g;
        if (twoPlayers)
            q2::manvsman_Click(g.ss());
        else
            q2::Command6_Click(g.ss());
        red.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        for (const PadAction& a : take())
            q2::Form_KeyDown(g.ss(), static_cast<q2::i16>(a.keyCode), 0);
        EXPECT_EQ(g.ss().redLeft, twoPlayers ? q2::True : q2::False);
        EXPECT_EQ(g.ss().whiteLeft, q2::False);
        red.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
        take();
    }
}

TEST_F(Pads, UnpluggingLetsGoOfWhatItHeldAndAPadCanComeBack) {
    q2::test::HeadlessGame g;
    g.startMatch();
    auto feed = [&] {
        for (const PadAction& a : take()) {
            if (a.kind == PadAction::KeyDown)
                q2::Form_KeyDown(g.ss(), static_cast<q2::i16>(a.keyCode), 0);
            else if (a.kind == PadAction::KeyUp)
                q2::Form_KeyUp(g.ss(), static_cast<q2::i16>(a.keyCode), 0);
        }
    };
    {
        VirtualPad pad;
        feed();
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        feed();
        EXPECT_EQ(g.ss().whiteRight, q2::True);
        pad.unplug();
        feed();
        EXPECT_EQ(g.ss().whiteRight, q2::False) << "the paddle does not slide on";
        EXPECT_EQ(pads_->padCount(), 0);
    }
    VirtualPad again;
    feed();
    EXPECT_EQ(pads_->padCount(), 1);
    again.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    feed();
    EXPECT_EQ(g.ss().whiteLeft, q2::True) << "a new pad plays white again";
}

TEST_F(Pads, SdlsQueueStaysSmallThroughAWholeSessionOfMoves) {
    // Each pad move queues a joystick event beside the controller event; all are taken.
    VirtualPad pad;
    take();
    int codes = 0;
    for (int i = 0; i < 3000; ++i) {
        pad.stickX(i % 2 ? 30000 : -30000);
        pad.button(SDL_CONTROLLER_BUTTON_A, i % 2 == 0);
        codes += static_cast<int>(take().size());
    }
    EXPECT_EQ(codes, 3000 * 3 - 1) << "every move still reaches the game";
    SDL_PumpEvents();
    int left = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_LT(left, 16) << "events left on SDL's queue after 3000 moves";
}

} // namespace
