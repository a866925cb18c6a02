#pragma once

#include "game/actors/Trap.h"

namespace game {

// A thrown bottle that bursts where it lands; its energy carries its level-0 power.
class Flask : public Trap {
public:
    static Flask* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // Thrown, not placed: no pop-in and no dust.
    void OnPlaced() override;
    int GetPower() const override;

    const char* getDescription() const override { return "Flask"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Flask() = default;
};

} // namespace game
