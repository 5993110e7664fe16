// --check-replay: a recording played headless at full speed, said in one line.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Returns 0 exact, 1 diverged, 2 unreadable, and sets `line` to the one line to print.
int CheckReplay(std::string_view bytes, std::string& line);

} // namespace app
