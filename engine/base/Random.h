#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one random source of the game; seeding it replays a run.
class Random {
public:
    static Random& instance();

    void seed(uint32_t value);
    // Uniform non-negative int in [0, INT32_MAX].
    int next();
    // Uniform float in [0, 1).
    float nextFloat();

private:
    std::mt19937 generator_{0u};
};

// Shorthand for Random::instance().next(), the game's `random()`.
inline int randomInt() { return Random::instance().next(); }

} // namespace engine
