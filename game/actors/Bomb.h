#pragma once

#include "game/actors/Trap.h"

namespace game {

// Lit by the first monster that touches it, it explodes when the fuse runs out.
class Bomb : public Trap {
public:
    static Bomb* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // Lights the fuse: 1.2 s left and the burning animation.
    void OnFire() override;
    int GetPower() const override;

    const char* getDescription() const override { return "Bomb"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Bomb() = default;
};

} // namespace game
