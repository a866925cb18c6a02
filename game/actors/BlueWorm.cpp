/*
 * Sets up a monster on top of its base class: init passes its values to initEnemy and starts the
 * walk animation, and the two encounter hooks turn it around.
 */
#include "game/actors/BlueWorm.h"

namespace game {

BlueWorm* BlueWorm::create(int kind, int energy, float speed, const char* frameName, int rewardCoins, int stored1,
                           int movingType, int stored2, int stored3)
{
    return engine::createAutoreleased<BlueWorm>(kind, energy, speed, frameName, rewardCoins, stored1, movingType,
                                                stored2, stored3);
}

bool BlueWorm::init(int kind, int energy, float speed, const char* frameName, int rewardCoins, int stored1,
                    int movingType, int stored2, int stored3)
{
    // The two fixed 3s sit between stored2 and stored3, so the argument order here differs from
    // that of init.
    initEnemy(kind, energy, speed, frameName, rewardCoins, stored1, movingType, stored2, 3, 3, stored3);
    stopX = false;
    // The animation set holds each monster's walk under its frame name.
    runAnimation(frameName, true);
    return true;
}

void BlueWorm::encounteredWall()
{
    turnAround();
    // Only a wall asks for the hop; a cliff just turns.
    jumpRequest = true;
}

void BlueWorm::encounteredCliff()
{
    turnAround();
}

void BlueWorm::runSchedule()
{
    // Ticks every 0.1 s, though movingSchedule does nothing in this class.
    schedule([this](float dt) { movingSchedule(dt); }, 0.1f, kMovingScheduleKey);
}

void BlueWorm::movingSchedule(float) {}

} // namespace game
