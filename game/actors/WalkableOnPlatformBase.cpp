/*
 * Turns the walker round at walls and at ledges alike.
 */
#include "game/actors/WalkableOnPlatformBase.h"

namespace game {

void WalkableOnPlatformBase::encounteredWall()
{
    turnAround();
}

void WalkableOnPlatformBase::encounteredCliff()
{
    turnAround();
}

} // namespace game
