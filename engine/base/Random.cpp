#include "engine/base/Random.h"

namespace engine {

Random& Random::instance()
{
    static Random random;
    return random;
}

void Random::seed(uint32_t value)
{
    generator_.seed(value);
}

int Random::next()
{
    // mt19937 yields 32 bits; keep 31 so the result is a non-negative int.
    return static_cast<int>(generator_() >> 1);
}

float Random::nextFloat()
{
    return static_cast<float>(generator_() >> 8) / static_cast<float>(1u << 24);
}

} // namespace engine
