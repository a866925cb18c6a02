#include "game/actors/Bomb.h"

#include "game/services/GameTypes.h"

namespace game {

auto Bomb::create(const char* frame, float cooldown) -> Bomb*
{
    return engine::createAutoreleased<Bomb>(frame, cooldown);
}

bool Bomb::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Bomb, 1);
    ready = true;
    // The cool-down never counts; the unlit fuse is an ordinary timer, so an
    // untouched bomb goes off by itself after 1000.2 s.
    cooldownTimer = -1.0f;
    activeTimer = 1000.2f;
    activeDuration = 1.2f;
    return true;
}

void Bomb::OnFire()
{
    runAnimation("bomb", true);
    activeTimer = activeDuration;
}

int Bomb::GetPower() const
{
    return singlePrecisionPower(6.3f, powerLevel() + 1, 3.0f);
}

} // namespace game
