#pragma once

#include "game/frontend/FireMass.h"

namespace game {

// A trailing spark that fades and bursts into a ring of trailing sparks.
class FireRocket : public FireMass {
public:
    static FireRocket* create(const char* frame);

    // Visible for 0.7 t, fading for 0.3 t, bursting at t.
    void setTimer(float t);
    void explodeFire(float dt);

    int burstSpeed = 12;
    int burstSpeedJitter = 6;
    int burstCount = 20;
    int burstCountJitter = 5;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    FireRocket() = default;
    ~FireRocket() override = default;
};

} // namespace game
