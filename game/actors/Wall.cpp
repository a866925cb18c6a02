#include "game/actors/Wall.h"

#include "game/services/GameTypes.h"

namespace game {

auto Wall::create(const char* frame, float cooldown) -> Wall*
{
    return engine::createAutoreleased<Wall>(frame, cooldown);
}

bool Wall::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Wall, 1);
    // The battle adds 6 per level at placement and per upgrade.
    energy = 30;
    maxEnergy = 30;
    return true;
}

int Wall::GetPower() const
{
    return powerLevel() + 1;
}

} // namespace game
