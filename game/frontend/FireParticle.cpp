/*
 * Moves a glowing sprite by a velocity that gravity, damping and a speed limit change on each
 * update. initFire sets up the look and starts the update; a creator then sets velocity and
 * gravityFactor directly.
 */
#include "game/frontend/FireParticle.h"

#include <algorithm>

namespace game {

namespace {
constexpr uint8_t kSparkOpacity = 200;
} // namespace

FireParticle* FireParticle::create(const char* frame)
{
    FireParticle* const spark = engine::createAutoreleased<FireParticle>();
    if (spark != nullptr) {
        spark->initFire(frame);
    }
    return spark;
}

void FireParticle::initFire(const char* frame)
{
    // The name is copied into the spark, so `frame` need not outlive the call, but it must not be
    // null.
    frameName = frame;
    setSpriteFrame(frameName);
    setBlendMode(engine::BlendMode::OneDestinationAlpha);
    setOpacity(kSparkOpacity);
    schedule([this](float dt) { updatePosition(dt); }, 0.0f, "fireMotion");
}

void FireParticle::updatePosition(float dt)
{
    // At 60 frames per second the default factor takes 850 x 0.03 / 60 = 0.425 off per frame; with
    // the damping, a fall levels out near 10.2 points per frame.
    velocity.y -= kGravity * gravityFactor * dt;
    // Damping and the step are per frame whatever the frame's length.
    velocity = velocity * kDamping;
    velocity.x = std::clamp(velocity.x, -kMaxSpeedX, kMaxSpeedX);
    velocity.y = std::clamp(velocity.y, -kMaxSpeedY, kMaxSpeedY);
    setPosition(getPosition() + velocity);
}

void FireParticle::spriteMoveDone(engine::Node* node)
{
    node->removeFromParentAndCleanup(true);
}

} // namespace game
