// One walk over a piece of state, field by field, in a fixed order: the same walk hashes the
// state, saves it and loads it back, so the three can never disagree. A walker that loads
// writes each field where it lies, without telling any listener.
#pragma once

#include "platform/Surface.h"

#include <cstdint>
#include <random>
#include <string>

namespace plat {

class StateWalk {
  public:
    virtual ~StateWalk() = default;

    // Any integer, bool or enum, through one 64-bit integer.
    template <class T> void num(T& v) {
        auto x = static_cast<std::int64_t>(v);
        integer(x);
        v = static_cast<T>(x);
    }
    virtual void integer(std::int64_t& v) = 0;
    virtual void text(std::string& s) = 0;
    virtual void picture(Picture& p) = 0;
    virtual void pixels(Surface& s) = 0;
    // A random generator's whole state. A hash may leave it out: with the run's seed, the
    // count of values drawn (walked beside it) tells it.
    virtual void generator(std::mt19937& g) = 0;
    // The walk comes to a control's own properties (those walked next, up to the next
    // control, are its); null: past the controls.
    virtual void control(class Control*) {}

    // Fields of this machine's own between begin and end (the sound switches, the pointer's
    // shape, the help file): saved and loaded, but out of a network match's hash.
    void beginLocal() { ++local_; }
    void endLocal() { --local_; }
    bool inLocal() const { return local_ > 0; }

  private:
    int local_ = 0;
};

} // namespace plat
