#pragma once

#include "game/actors/Trap.h"

namespace game {

// A hand that strikes every cool-down and throws monsters down through the floor.
class Hand : public Trap {
public:
    static Hand* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // Swells and grabs, restarts the cool-down, opens the 0.3 s window; stays ready.
    void OnFire() override;
    int GetPower() const override;

    const char* getDescription() const override { return "Hand"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Hand() = default;
};

} // namespace game
