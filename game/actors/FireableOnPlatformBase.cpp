/*
 * Walls and ledges get the same answer here: turn round.
 */
#include "game/actors/FireableOnPlatformBase.h"

namespace game {

void FireableOnPlatformBase::encounteredWall()
{
    turnAround();
}

void FireableOnPlatformBase::encounteredCliff()
{
    turnAround();
}

} // namespace game
