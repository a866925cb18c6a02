#pragma once

#include "game/actors/Trap.h"

namespace game {

// A column of fire that sets the monsters in its cell alight.
class Fire : public Trap {
public:
    static Fire* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    void OnPlaced() override;
    void AddFire();
    int GetPower() const override;

    const char* getDescription() const override { return "Fire"; }

    // Children of the fire.
    Droppable* flameLeft = nullptr;
    Droppable* flameRight = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Fire() = default;
};

} // namespace game
