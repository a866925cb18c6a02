#include "game/actors/Cactus.h"

#include "game/services/GameTypes.h"

namespace game {

auto Cactus::create(const char* frame, float cooldown) -> Cactus*
{
    return engine::createAutoreleased<Cactus>(frame, cooldown);
}

bool Cactus::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Cactus, 1);
    // Shoots on the first tick after placement.
    ready = true;
    return true;
}

int Cactus::GetPower() const
{
    return powerLevel() + 10;
}

} // namespace game
