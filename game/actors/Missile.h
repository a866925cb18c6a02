#pragma once

#include "game/actors/EnemyBase.h"

namespace game {

// A trap's projectile (TopSpike spike, IceBall shot, Cactus needle): a monster
// body made without initEnemy, so no fire effect, schedule or walking wish.
// It carries its damage in energy and its heading in angleDeg.
class Missile : public EnemyBase {
public:
    // Not damaging: the missile is invulnerable.
    static Missile* createMissile(int tag, int damage, int angleDeg, float speed, const char* frameName);
    static Missile* createMissile(int tag, int damage, int angleDeg, float speed, const char* frameName,
                                  bool damaging);
    bool init(int tag, int damage, int angleDeg, float speed, const char* frameName, bool damaging);

    const char* getDescription() const override { return "Missile"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Missile() = default;
    ~Missile() override = default;
};

} // namespace game
