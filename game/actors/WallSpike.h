#pragma once

#include "game/actors/Trap.h"

namespace game {

// A blade on telescopic legs that thrusts sideways out of a wall every cool-down.
class WallSpike : public Trap {
public:
    static WallSpike* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // Which way the blade thrusts; the battle calls it once, right after create.
    void SetDirection(bool thrustRight);
    // Thrusts out and back, restarts the cool-down, opens the 0.5 s window; stays ready.
    void OnFire() override;
    int GetPower() const override;

    const char* getDescription() const override { return "WallSpike"; }

    bool thrustRight = false;
    // Children of the trap.
    engine::Sprite* spikeSprite = nullptr;
    engine::Sprite* legsSprite = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    WallSpike() = default;
};

} // namespace game
