#pragma once

#include "game/frontend/FireParticle.h"

namespace game {

// A spark that leaves a trail of smaller sparks behind it every 0.1 s.
class FireMass : public FireParticle {
public:
    static FireMass* create(const char* frame);

    void initFireMass();
    void creatingParticle(float dt);
    // End-of-action remover of a finished spark (needs nothing of the emitter, which may be gone).
    static void spriteMoveDone(engine::Node* node);

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    FireMass() = default;
    ~FireMass() override = default;
};

} // namespace game
