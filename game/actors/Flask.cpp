/*
 * Sets up a flask trap whose power grows in a straight line with its level.
 */
#include "game/actors/Flask.h"

#include "game/services/GameTypes.h"

namespace game {

auto Flask::create(const char* frame, float cooldown) -> Flask*
{
    return engine::createAutoreleased<Flask>(frame, cooldown);
}

bool Flask::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Flask, 2);
    // A copy of the power as it stands at creation, taken after Trap::init.
    energy = GetPower();
    return true;
}

void Flask::OnPlaced() {}

int Flask::GetPower() const
{
    // 163 more per level: the bracket is 10 L + 1.
    return singlePrecisionPower(16.3f, 10 * powerLevel() + 1, 3.0f);
}

} // namespace game
