#pragma once

#include "game/actors/Trap.h"

namespace game {

// A ceiling spike: each shot hides it for 0.6 s while the dropped spike falls.
class TopSpike : public Trap {
public:
    static TopSpike* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // Restarts the cool-down, clears `ready` and hides the spike until it grows back.
    void OnFire() override;
    void ShowSpikeAgain(float dt);
    int GetPower() const override;

    const char* getDescription() const override { return "TopSpike"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    TopSpike() = default;
};

} // namespace game
