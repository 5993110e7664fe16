#include "platform/Random.h"

#include <chrono>
#include <stdexcept>

namespace plat {

void ClockSeededRandom::seedFromClock() {
    auto t = std::chrono::system_clock::now().time_since_epoch().count();
    seed(static_cast<std::uint32_t>(t ^ (t >> 32)));
}

float ScriptedRandom::next() {
    if (values_.empty())
        throw std::logic_error("scripted random values ran out");
    float v = values_.front();
    values_.pop_front();
    return v;
}

} // namespace plat
