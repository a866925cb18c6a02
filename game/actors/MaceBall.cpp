/*
 * Sets up a mace that is ready at once and swaps its target area when it starts to roll.
 */
#include "game/actors/MaceBall.h"

#include "game/services/GameTypes.h"

namespace game {

auto MaceBall::create(const char* frame, float cooldown) -> MaceBall*
{
    return engine::createAutoreleased<MaceBall>(frame, cooldown);
}

bool MaceBall::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::MaceBall, 3);
    ready = true;
    return true;
}

engine::Rect MaceBall::GetTargetRect() const
{
    // The choice is made on each call, so a change of rolling counts at once.
    return rolling ? collectBoundingBox() : attackRect;
}

int MaceBall::GetPower() const
{
    return singlePrecisionPower(2.3f, powerLevel() + 1, 3.0f);
}

} // namespace game
