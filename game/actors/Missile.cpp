/*
 * Both factories end in one init, which sets up the body first and then the projectile's heading,
 * invulnerability and zero reward.
 */
#include "game/actors/Missile.h"

namespace game {

Missile* Missile::createMissile(int tag, int damage, int angleDeg, float speed, const char* frameName)
{
    return createMissile(tag, damage, angleDeg, speed, frameName, false);
}

Missile* Missile::createMissile(int tag, int damage, int angleDeg, float speed, const char* frameName,
                                bool damaging)
{
    return engine::createAutoreleased<Missile>(tag, damage, angleDeg, speed, frameName, damaging);
}

bool Missile::init(int tag, int damage, int angleDeg, float speed, const char* frameName, bool damaging)
{
    Droppable::init(tag, damage, speed, frameName);
    // A heading of 90 degrees gives a rotation of -90, a quarter turn anticlockwise.
    this->angleDeg = angleDeg;
    // The engine turns clockwise: this points the picture along the heading.
    setRotation(static_cast<float>(-angleDeg));
    invulnerable = !damaging;
    rewardCoins = 0;
    return true;
}

} // namespace game
