/*
 * Draws the short bursts of the game as sprites in the shared sprite batch. A caller gives
 * runEffect a kind number and a point, and one of the private methods makes the sprites there and
 * starts their actions. Where a sprite has several actions they run side by side, and one of them
 * ends in RemoveSelf, so a burst clears itself away and no list of its sprites is kept. The batch
 * must exist before the first effect, and the coin sparkle needs the cannon base as well.
 */
#include <cmath>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/base/Random.h"
#include "engine/scene/Animate.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/time/Actions.h"
#include "game/fortress/Fortress.h"

namespace game {

namespace {

constexpr double kPi = 3.14;
constexpr const char* kFlashFrame = "whiteExplode.png";

constexpr engine::Color3B kRed{237, 70, 37};
constexpr engine::Color3B kFlashMid{255, 205, 52};
constexpr engine::Color3B kFlashEnd{127, 110, 105};
constexpr engine::Color3B kYellow{255, 255, 0};
constexpr engine::Color3B kGrey{200, 200, 200};
constexpr engine::Color3B kGreen{130, 250, 130};

// The death burst (kind 3): eight flashes that drift and cool, six sparks that fly out.
constexpr int kBurstFlashes = 8;
// randomScaleStep adds 0.1 to 0.4 to this, so the flashes of a death burst are drawn at 2.9 to
// 3.2.
constexpr float kBurstFlashBaseScale = 3.0f - 0.2f;
// The width of the drift range on each axis: a draw of 0 to 39 less half of 40 gives -20 to 19.
constexpr int kBurstDrift = 40;
constexpr int kBurstSparks = 6;
constexpr float kBurstSparkScale = 0.2f;
constexpr double kBurstSparkReach = 40.0 * 1.1;
constexpr float kBurstSparkTime = 0.16f;
// Half of the death burst's 0.16 s spark flight, so those sparks are invisible for the second half
// of their way. The bullet hit's sparks fly for 0.08 s and fade out just as they stop.
constexpr float kSparkFade = 0.08f;
constexpr float kDriftRate = 2.0f;

// Kind 0, the coin sparkle.
constexpr const char* kSparkleFrame = "particle.png";
constexpr int kSparkles = 15;

// Kind 1, the small spark, and kind 2, the bullet hit.
constexpr float kSmallSparkBaseScale = 0.3f;
constexpr float kSmallSparkLength = 0.15f;
constexpr float kHitFlashBaseScale = 1.0f;
constexpr int kHitSparks = 3;
constexpr float kHitSparkScale = 0.3f;
constexpr double kHitSparkReach = 30.0 * 1.1;
constexpr float kHitSparkTime = 0.08f;

// Kinds 5 and 7, the puffs, and kind 6, the green spark.
constexpr float kPuffScale = 0.5f;
constexpr float kPuffTime = 0.5f;
constexpr float kGreenSparkScale = 0.3f;
constexpr float kGreenSparkEndScale = 0.05f;

// One of 0.1, 0.2, 0.3 or 0.4, added to a base scale so that flashes of one kind differ in size.
float randomScaleStep() { return static_cast<float>(engine::randomInt() % 4 + 1) * 0.1f; }

// The flash's cooling: tint to gold and ash, shrink, and go, all timed on d.
void runFlashTiming(engine::Sprite* flash, float d)
{
    // With d = 0.4 the tint waits 0.32 s, reaches gold at 0.48 s and ash at 0.68 s.
    flash->runAction(engine::Sequence::create(engine::DelayTime::create(0.8f * d),
                                              engine::TintTo::create(0.4f * d, kFlashMid),
                                              engine::TintTo::create(d / 2.0f, kFlashEnd)));
    // The shrink runs from 1.3 d to 2.3 d, but the sprite is removed at 2.0 d, so the flash leaves
    // while it is still shrinking. At d = 0.4 that is 0.8 s against 0.92 s.
    flash->runAction(engine::Sequence::create(engine::DelayTime::create(1.3f * d), engine::ScaleTo::create(d, 0.1f)));
    flash->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f * d), engine::RemoveSelf::create()));
}

// An offset exactly reach long, in a random direction of whole degrees. With a reach of 44, an
// angle of 0 gives (44, 0).
engine::Vec2 randomDirection(double reach)
{
    const double a = static_cast<double>(engine::randomInt() % 360) * kPi / 180.0;
    return engine::Vec2{static_cast<float>(std::cos(a) * reach), static_cast<float>(std::sin(a) * reach)};
}

} // namespace

// Sets up the flash but gives it no end: each caller has to add an action that removes it, or it
// would stay in the batch. The batch is its parent, so the returned pointer is for starting
// actions at once and not for keeping.
engine::Sprite* Fortress::addFlash(const engine::Vec2& point, float scale, const engine::Color3B& color)
{
    engine::Sprite* const flash = engine::Sprite::createWithSpriteFrameName(kFlashFrame);
    spriteBatch->addChild(flash, 0);
    flash->setScale(scale);
    flash->setColor(color);
    flash->setPosition(point);
    return flash;
}

void Fortress::runEffect(int kind, const engine::Vec2& point)
{
    // Because of this test the default case below can only be kind 7. Without it an unknown number
    // would draw a red puff.
    if (kind < 0 || kind > 7) {
        return;
    }
    switch (kind) {
    case 0:
        runCoinSparkle(point);
        break;
    case 1:
        runSmallSpark(point);
        break;
    case 2:
        runBulletHit(point);
        break;
    case 3:
        runDeathBurst(point);
        break;
    case 4:
        runExplosion(point);
        break;
    case 5:
        runPuff(point, kGrey);
        break;
    case 6:
        runGreenSpark(point);
        break;
    default:
        runPuff(point, kRed);
        break;
    }
}

namespace {

// 0.24, 0.32 or 0.40 s.
float drawBurstLength() { return 0.16f + static_cast<float>(engine::randomInt() % 3 + 1) * 0.08f; }

} // namespace

// Puts fourteen sprites in the batch at once. One length d is drawn for all eight flashes, so they
// cool in step while size and drift differ. The flashes are gone after 2 d, 0.48 to 0.8 s, and the
// sparks after 0.16 s.
void Fortress::runDeathBurst(const engine::Vec2& point)
{
    const float d = drawBurstLength();
    for (int i = 0; i < kBurstFlashes; ++i) {
        engine::Sprite* const flash = addFlash(point, randomScaleStep() + kBurstFlashBaseScale, kRed);
        runFlashTiming(flash, d);
        const float dx = static_cast<float>(engine::randomInt() % kBurstDrift - kBurstDrift / 2);
        const float dy = static_cast<float>(engine::randomInt() % kBurstDrift - kBurstDrift / 2);
        flash->runAction(engine::EaseOut::create(engine::MoveBy::create(d, engine::Vec2{dx, dy}), kDriftRate));
    }
    for (int i = 0; i < kBurstSparks; ++i) {
        const engine::Vec2 offset = randomDirection(kBurstSparkReach);
        engine::Sprite* const spark = addFlash(point, kBurstSparkScale, kRed);
        spark->runAction(engine::FadeOut::create(kSparkFade));
        spark->runAction(engine::Sequence::create(
            engine::EaseOut::create(engine::MoveBy::create(kBurstSparkTime, offset), kDriftRate),
            engine::RemoveSelf::create()));
    }
}

void Fortress::runCoinSparkle(const engine::Vec2& point)
{
    // One step above the cannon base's own order, where the other effects use 0.
    const int z = cannonBase->getLocalZOrder() + 1;
    for (int i = 0; i < kSparkles; ++i) {
        const double a = static_cast<double>(engine::randomInt() % 360) * kPi / 180.0;
        // The cast drops the fraction, leaving a whole radius of 10 to 19. A draw of 37 gives 10 +
        // 7.4, cut to 17, and the factor 1.1 below makes the flight 18.7.
        const int r = static_cast<int>(10.0 + static_cast<double>(engine::randomInt() % 50) * 0.2);
        const float scale = 0.5f + static_cast<float>(engine::randomInt() % 10) * 0.05f;
        // From 0.3 to 0.57 s. The fade and the flight share it, so a spark has just faded out when
        // it is removed.
        const float f = 0.3f + static_cast<float>(engine::randomInt() % 10) * 0.03f;
        engine::Sprite* const spark = engine::Sprite::createWithSpriteFrameName(kSparkleFrame);
        spriteBatch->addChild(spark, z);
        spark->setScale(scale);
        spark->setColor(kYellow);
        spark->setPosition(point);
        const engine::Vec2 move{static_cast<float>(std::cos(a) * r * 1.1), static_cast<float>(std::sin(a) * r * 1.1)};
        spark->runAction(engine::FadeOut::create(f));
        spark->runAction(engine::Sequence::create(engine::EaseOut::create(engine::MoveBy::create(f, move), 1.6f),
                                                  engine::RemoveSelf::create()));
    }
}

void Fortress::runSmallSpark(const engine::Vec2& point)
{
    runFlashTiming(addFlash(point, randomScaleStep() + kSmallSparkBaseScale, kRed), kSmallSparkLength);
}

// A smaller death burst: one flash at scale 1.1 to 1.4 that stays in place, and three sparks that
// fly 33 out.
void Fortress::runBulletHit(const engine::Vec2& point)
{
    const float d = drawBurstLength();
    runFlashTiming(addFlash(point, randomScaleStep() + kHitFlashBaseScale, kRed), d);
    for (int i = 0; i < kHitSparks; ++i) {
        const engine::Vec2 offset = randomDirection(kHitSparkReach);
        engine::Sprite* const spark = addFlash(point, kHitSparkScale, kRed);
        spark->runAction(engine::FadeOut::create(kSparkFade));
        spark->runAction(engine::Sequence::create(
            engine::EaseOut::create(engine::MoveBy::create(kHitSparkTime, offset), kDriftRate),
            engine::RemoveSelf::create()));
    }
}

void Fortress::runExplosion(const engine::Vec2& point)
{
    engine::Sprite* const blast = engine::Sprite::createWithSpriteFrameName("explosion0.png");
    spriteBatch->addChild(blast, 0);
    blast->setPosition(point);
    engine::Animation* const animation = engine::AnimationCache::getInstance()->getAnimation("explosion");
    // Without an animation no sequence would start, and so nothing would ever remove the blast. It
    // is taken out here instead.
    if (animation == nullptr) {
        blast->removeFromParent();
        return;
    }
    // Once, whatever the set's loop count says.
    std::vector<engine::SpriteFrame*> frames;
    for (const auto& frame : animation->getFrames()) {
        frames.push_back(frame.get());
    }
    // A copy is built so that the cached animation keeps its own loop count. With an endless one
    // the sequence would never get to RemoveSelf.
    engine::Animation* const once = engine::Animation::create(frames, animation->getDelayPerUnit(), 1);
    blast->runAction(engine::Sequence::create(engine::Animate::create(once), engine::RemoveSelf::create()));
}

void Fortress::runPuff(const engine::Vec2& point, const engine::Color3B& color)
{
    engine::Sprite* const puff = addFlash(point, kPuffScale, color);
    puff->setRotation(static_cast<float>(engine::randomInt() % 360));
    // The rise and the sideways drift are separate moves because their easing differs: the rise
    // starts slowly, the drift quickly. All the puff's actions last kPuffTime, so the removal cuts
    // none of them short.
    puff->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::MoveBy::create(kPuffTime, engine::Vec2{0.0f, 7.0f}), 2.0f),
        engine::RemoveSelf::create()));
    puff->runAction(engine::EaseOut::create(engine::MoveBy::create(kPuffTime, engine::Vec2{8.0f, 0.0f}), 4.0f));
    puff->runAction(engine::EaseIn::create(engine::FadeOut::create(kPuffTime), 2.0f));
    puff->runAction(engine::RotateBy::create(kPuffTime, 160.0f));
}

// Shrinks in place from 0.3 to 0.05 while it fades. Both actions use the same time and easing, so
// size and opacity fall together.
void Fortress::runGreenSpark(const engine::Vec2& point)
{
    engine::Sprite* const spark = addFlash(point, kGreenSparkScale, kGreen);
    spark->setRotation(static_cast<float>(engine::randomInt() % 360));
    spark->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::ScaleTo::create(kPuffTime, kGreenSparkEndScale), 2.0f),
        engine::RemoveSelf::create()));
    spark->runAction(engine::EaseIn::create(engine::FadeOut::create(kPuffTime), 2.0f));
}

} // namespace game
