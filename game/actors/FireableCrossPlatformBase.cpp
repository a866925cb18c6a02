/*
 * Answers a wall by turning round; ledges get no override here.
 */
#include "game/actors/FireableCrossPlatformBase.h"

namespace game {

void FireableCrossPlatformBase::encounteredWall()
{
    turnAround();
}

} // namespace game
