/*
 * Sets up floor spikes that count as ready at once, with a power taken from the level.
 */
#include "game/actors/Spike.h"

#include "game/services/GameTypes.h"

namespace game {

auto Spike::create(const char* frame, float cooldown) -> Spike*
{
    return engine::createAutoreleased<Spike>(frame, cooldown);
}

bool Spike::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Spike, 1);
    // Set after Trap::init, so it has the last word on the starting state.
    ready = true;
    return true;
}

int Spike::GetPower() const
{
    return singlePrecisionPower(2.5f, powerLevel(), 3.0f);
}

} // namespace game
