#pragma once

#include "game/actors/Trap.h"

namespace game {

// The anti-air gun: shoots needles at flying monsters, the first on its first tick.
class Cactus : public Trap {
public:
    static Cactus* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    int GetPower() const override;

    const char* getDescription() const override { return "Cactus"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Cactus() = default;
};

} // namespace game
