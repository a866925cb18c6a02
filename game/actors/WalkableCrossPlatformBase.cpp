/*
 * Turns the walker round at walls; ledges keep the inherited behaviour.
 */
#include "game/actors/WalkableCrossPlatformBase.h"

namespace game {

void WalkableCrossPlatformBase::encounteredWall()
{
    turnAround();
}

} // namespace game
