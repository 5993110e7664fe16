// The one source of random numbers: uniform single-precision values in [0, 1), never 1.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace plat {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
    // Seeds from the system timer (the app) or does nothing (scripted sources).
    virtual void seedFromClock() {}
};

class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint32_t seed = 1) : gen_(seed) {}
    // 24 random bits scaled by 2^-24: every value is exact in a float and below 1.
    float next() override { return static_cast<float>(gen_() >> 8) * (1.0f / 16777216.0f); }
    void seed(std::uint32_t s) { gen_.seed(s); }

  private:
    std::mt19937 gen_;
};

// The game's generator: reseeded from the system clock when the window loads.
class ClockSeededRandom : public SeededRandom {
  public:
    void seedFromClock() override;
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
