#pragma once

#include "game/actors/Trap.h"

namespace game {

// A burner plate with three flames that sets monsters above it alight.
class GasBurner : public Trap {
public:
    static GasBurner* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    void OnPlaced() override;
    void AddFire();
    int GetPower() const override;

    const char* getDescription() const override { return "GasBurner"; }

    // Children of the burner.
    Droppable* flameCentre = nullptr;
    Droppable* flameLeft = nullptr;
    Droppable* flameRight = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    GasBurner() = default;
};

} // namespace game
