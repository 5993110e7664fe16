// One input from outside the game, as it enters the game through the seam: the moment (in
// the game's virtual milliseconds) and what happened. Time is an input too: the real clock
// reaching a moment is a Clock input.
#pragma once

#include "platform/Controls.h"
#include "platform/Services.h"

#include <cstdint>
#include <string>

namespace q2::replay {

enum class InputKind : std::uint8_t {
    Clock,     // the timer queue brought to `at`
    Event,     // a control event: key, pointer, click, paint, unload
    Option,    // an option button selected
    TextEdit,  // a text box's text as the player left it
    BoxAnswer, // a message box answered
};

// The longest text one input carries, in bytes of UTF-8: longer texts are cut at the seam,
// before the game sees them, so that what is recorded is what was applied.
constexpr std::size_t kMaxText = 4096;

struct Input {
    InputKind kind = InputKind::Clock;
    std::int64_t at = 0;       // virtual milliseconds
    std::uint16_t control = 0; // index in the window's control list (Event, Option, TextEdit)
    plat::Event event = plat::Event::Click;
    // Event arguments, as the game's integers.
    std::int16_t button = 0, shift = 0, keyCode = 0, keyAscii = 0;
    std::int32_t x = 0, y = 0;
    std::string text;                                 // TextEdit
    plat::MsgAnswer answer = plat::MsgAnswer::Cancel; // BoxAnswer
};

} // namespace q2::replay
