// The one source of random numbers: uniform single-precision values in [0, 1), never 1.
#pragma once

#include "platform/StateWalk.h"

#include <cstdint>
#include <deque>
#include <random>

namespace plat {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
    // The window's load seeds the source: with the run's own seed (the program's, chosen
    // once and kept in a recording), or not at all (scripted sources). No clock is read.
    virtual void seedAtLoad() {}
    // How many values were handed out since the last seeding (part of the game's state).
    virtual std::uint64_t position() const { return 0; }
    // The generator's whole state (not only its position), for saving and loading a game.
    virtual void walkState(StateWalk&) {}
};

class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint32_t seed = 1) : gen_(seed) {}
    // 24 random bits scaled by 2^-24: every value is exact in a float and below 1.
    float next() override {
        ++position_;
        return static_cast<float>(gen_() >> 8) * (1.0f / 16777216.0f);
    }
    void seed(std::uint32_t s) {
        gen_.seed(s);
        position_ = 0;
    }
    std::uint64_t position() const override { return position_; }
    void walkState(StateWalk& w) override;

  private:
    std::mt19937 gen_;
    std::uint64_t position_ = 0;
};

// Seeded once with a seed chosen beforehand (a recording's): the window's load keeps it.
class FixedSeedRandom : public SeededRandom {
  public:
    explicit FixedSeedRandom(std::uint32_t seed) : SeededRandom(seed), seed_(seed) {}
    void seedAtLoad() override { seed(seed_); }

  private:
    std::uint32_t seed_;
};

// Hands out the values a test scripted, in order; running dry is a test fault.
class ScriptedRandom : public RandomSource {
  public:
    void push(float v) { values_.push_back(v); }
    void push(std::initializer_list<float> vs) { values_.insert(values_.end(), vs); }
    float next() override;
    std::size_t remaining() const { return values_.size(); }

  private:
    std::deque<float> values_;
};

} // namespace plat
