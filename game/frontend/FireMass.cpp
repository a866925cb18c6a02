/*
 * Adds a trail to a moving spark. A repeating timer calls creatingParticle, which drops a plain
 * FireParticle at the emitter's place and gives it three parallel actions: fade, shrink and a
 * drift backwards. The drift's last step removes the spark, so its life does not depend on the
 * emitter.
 */
#include "game/frontend/FireMass.h"

#include <cmath>

#include "engine/base/Random.h"
#include "engine/time/Actions.h"

namespace game {

namespace {
constexpr double kPi = 3.14;
constexpr float kTrailInterval = 0.1f;
constexpr float kTrailScale = 0.7f;
constexpr float kTrailLife = 0.5f;
constexpr float kTrailFadeDelay = 0.2f;
constexpr float kTrailFade = 0.2f;
constexpr float kTrailShrink = 0.2f;
constexpr float kTrailReach = 8.0f;
} // namespace

FireMass* FireMass::create(const char* frame)
{
    FireMass* const mass = engine::createAutoreleased<FireMass>();
    if (mass != nullptr) {
        // initFire has to come first: it stores the frame name that creatingParticle reads on each
        // tick.
        mass->initFire(frame);
        mass->initFireMass();
    }
    return mass;
}

void FireMass::initFireMass()
{
    // The key differs from the "fireMotion" of initFire, so the trail and the motion run side by
    // side.
    schedule([this](float dt) { creatingParticle(dt); }, kTrailInterval, "fireTrail");
}

void FireMass::creatingParticle(float)
{
    engine::Node* const parent = getParent();
    if (parent == nullptr) {
        return;
    }
    // A plain FireParticle has no trail timer, so trail sparks do not spawn further ones.
    FireParticle* const spark = FireParticle::create(frameName.c_str());
    if (spark == nullptr) {
        return;
    }
    // Added beside the emitter rather than under it, so the spark stays behind as the emitter
    // flies on and survives its removal.
    parent->addChild(spark);
    spark->setColor(getColor());
    spark->setPosition(getPosition());
    spark->setScaleX(kTrailScale * getScaleX());
    spark->setScaleY(kTrailScale * getScaleY());
    // Fully faded after 0.4 s, before the removal at 0.5 s, so the spark does not pop out of view.
    spark->runAction(engine::Sequence::create(engine::DelayTime::create(kTrailFadeDelay),
                                              engine::FadeOut::create(kTrailFade)));

    // Backwards along the emitter's flight, spread -20..19 degrees.
    const double degrees = std::atan2(-velocity.y, -velocity.x) * 180.0 / kPi + (engine::randomInt() % 40 - 20);
    // Dividing and multiplying by the same kPi cancels out for the direction; its rounding touches
    // the random spread alone.
    const double radians = degrees * kPi / 180.0;
    // A speed of 10 points per frame gives a drift of 80 points over the spark's half second.
    const double length = kTrailReach * std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    spark->runAction(engine::ScaleBy::create(kTrailLife, kTrailShrink));
    spark->runAction(engine::Sequence::create(
        engine::MoveBy::create(kTrailLife, engine::Vec2{static_cast<float>(length * std::cos(radians)),
                                                        static_cast<float>(length * std::sin(radians))}),
        engine::CallFuncN::create(&FireMass::spriteMoveDone)));
}

void FireMass::spriteMoveDone(engine::Node* node)
{
    node->removeFromParentAndCleanup(true);
}

} // namespace game
