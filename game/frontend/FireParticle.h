#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace game {

// One spark of a firework: moves by its own per-frame velocity under a weak gravity.
class FireParticle : public engine::Sprite {
public:
    static FireParticle* create(const char* frame);

    // Takes the frame from the cache, makes the spark glow and starts its per-frame motion.
    void initFire(const char* frame);
    void updatePosition(float dt);
    // End-of-action remover of a finished spark (needs nothing of the emitter, which may be gone).
    static void spriteMoveDone(engine::Node* node);

    std::string frameName;
    // Points per frame, not per second.
    engine::Vec2 velocity;
    float gravityFactor = 0.03f;

    static constexpr float kGravity = 850.0f;
    static constexpr float kDamping = 0.96f;
    static constexpr float kMaxSpeedX = 50.0f;
    static constexpr float kMaxSpeedY = 280.0f;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    FireParticle() = default;
    ~FireParticle() override = default;
};

} // namespace game
