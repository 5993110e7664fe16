/*
 * Takes scripted values from the front of a queue, and walks a seeded generator together with its
 * draw count.
 */
#include "platform/Random.h"

#include <stdexcept>

namespace plat {

float ScriptedRandom::next() {
    if (values_.empty())
        throw std::logic_error("scripted random values ran out");
    float v = values_.front();
    values_.pop_front();
    return v;
}

void SeededRandom::walkState(StateWalk& w) {
    w.generator(gen_);
    w.num(position_);
}

} // namespace plat
