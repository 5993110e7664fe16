// Work an object leaves behind when it goes (a thread to join, a last word to a server):
// finished on a thread of its own, so that the game's thread never waits for it. The program
// waits for what is left when it ends, for a bounded time.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace qtv {

void FinishInBackground(std::function<void()> work);
// At the program's end: waits until everything left behind is done, or `bound` has passed;
// true when done.
bool FinishBackground(std::chrono::milliseconds bound);
std::size_t BackgroundPending();

} // namespace qtv
