#pragma once

#include "game/actors/Trap.h"

namespace game {

// Floor spikes: ready from placement on, they hurt whatever walks over them.
class Spike : public Trap {
public:
    static Spike* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    int GetPower() const override;

    const char* getDescription() const override { return "Spike"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Spike() = default;
};

} // namespace game
