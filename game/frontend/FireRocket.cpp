/*
 * Turns a trailing spark into a rocket with a set end. setTimer starts the fade and books the
 * burst; explodeFire then creates a ring of FireMass sparks around the rocket's position, each
 * with its own trail and removal, and takes the rocket away. The ring copies the rocket's frame,
 * colour and scale, so these must be set before the burst.
 */
#include "game/frontend/FireRocket.h"

#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/time/Actions.h"

namespace game {

namespace {
constexpr double kPi = 3.14;
constexpr float kBurstScale = 2.0f / 3.0f;
constexpr float kBurstGravity = 0.01f;
constexpr float kBurstFadeDelay = 0.8f;
constexpr float kBurstFade = 0.3f;

// A draw of centre - jitter .. centre + jitter - 1 (the centre alone when there is no jitter).
int spread(int centre, int jitter)
{
    return jitter > 0 ? centre - jitter + engine::randomInt() % (2 * jitter) : centre;
}
} // namespace

FireRocket* FireRocket::create(const char* frame)
{
    FireRocket* const rocket = engine::createAutoreleased<FireRocket>();
    if (rocket != nullptr) {
        rocket->initFire(frame);
        rocket->initFireMass();
    }
    return rocket;
}

void FireRocket::setTimer(float t)
{
    // With t = 0.9 the rocket is fully visible for 0.63 s and fades over 0.27 s, reaching zero
    // just as the burst is due.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.7f * t), engine::FadeOut::create(0.3f * t)));
    scheduleOnce([this](float dt) { explodeFire(dt); }, t, "fireBurst");
}

void FireRocket::explodeFire(float)
{
    // The defaults give 15 to 24 sparks; one speed of 6 to 17 is drawn for the whole ring, which
    // keeps it round.
    const int count = spread(burstCount, burstCountJitter);
    engine::AudioEngine::getInstance()->playEffect(engine::randomInt() % 2 == 0 ? "firework0.mp3" : "firework1.mp3");
    const int speed = spread(burstSpeed, burstSpeedJitter);
    engine::Node* const parent = getParent();
    // Without a parent there is nowhere to put the sparks. A count of zero skips the body too, and
    // with it the division by count.
    for (int i = 0; parent != nullptr && i < count; ++i) {
        FireMass* const spark = FireMass::create(frameName.c_str());
        if (spark == nullptr) {
            continue;
        }
        // Sparks join the rocket's parent because the rocket itself is removed below.
        parent->addChild(spark);
        spark->setScaleX(kBurstScale * getScaleX());
        spark->setScaleY(kBurstScale * getScaleY());
        spark->setColor(getColor());
        spark->setPosition(getPosition());
        // A third of the default pull, so the ring keeps its shape longer.
        spark->gravityFactor = kBurstGravity;
        // Whole degrees, rounded down: a ring of 16 sits at 0, 22, 45, 67, ...
        const double radians = static_cast<double>(i * 360 / count) * kPi / 180.0;
        spark->velocity = engine::Vec2{static_cast<float>(speed * std::cos(radians)),
                                       static_cast<float>(speed * std::sin(radians))};
        // The spark is gone after 1.1 s, and its trail timer goes with it; trail sparks already
        // dropped finish by themselves.
        spark->runAction(engine::Sequence::create(engine::DelayTime::create(kBurstFadeDelay),
                                                  engine::FadeOut::create(kBurstFade),
                                                  engine::CallFuncN::create(&FireMass::spriteMoveDone)));
    }
    // Comes last, since the loop still reads the rocket's frame, colour, scale and position, and
    // removal may free the rocket.
    removeFromParentAndCleanup(true);
}

} // namespace game
