/*
 * Drives a sideways blade made of two child sprites, the legs and the spike. init creates both,
 * SetDirection puts them in their rest pose for one side, and OnFire moves them out and back to
 * that same pose. Both methods work out the 8-point edge offset for themselves, so a change to one
 * must be made in the other. SetDirection comes before the first shot, since OnFire reads
 * `thrustRight`.
 */
#include "game/actors/WallSpike.h"

#include "engine/time/Actions.h"
#include "game/services/GameTypes.h"

namespace game {

namespace {
// The legs rest pulled in to this many points.
constexpr float kRetracted = 3.0f;
}

auto WallSpike::create(const char* frame, float cooldown) -> WallSpike*
{
    return engine::createAutoreleased<WallSpike>(frame, cooldown);
}

bool WallSpike::init(const char* frame, float cooldown)
{
    // Runs first because it sets the trap's picture, and the children are placed from the content
    // size read below.
    Trap::init(frame, cooldown, TrapKind::WallSpike, 3);
    activeDuration = 0.5f;
    const engine::Size size = getContentSize();
    const engine::Vec2 base{size.width / 2.0f - 8.0f, size.height / 2.0f};
    legsSprite = engine::Sprite::createWithSpriteFrameName("wallSpikeLegs.png");
    legsSprite->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
    legsSprite->setPosition(base);
    addChild(legsSprite);
    spikeSprite = engine::Sprite::createWithSpriteFrameName("wallSpike.png");
    spikeSprite->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
    spikeSprite->setPosition(base);
    addChild(spikeSprite);
    return true;
}

void WallSpike::SetDirection(bool thrustRight)
{
    this->thrustRight = thrustRight;
    const engine::Size size = getContentSize();
    // The anchor sits on the wall side, so stretching the legs leaves that end fixed and grows
    // them towards the thrust.
    const float anchorX = thrustRight ? 0.0f : 1.0f;
    const float edge = thrustRight ? -8.0f : 8.0f;
    const float legsWidth = legsSprite->getContentSize().width;
    legsSprite->setAnchorPoint(engine::Vec2{anchorX, 0.5f});
    legsSprite->setPosition(size.width / 2.0f + edge, size.height / 2.0f);
    // A horizontal scale of 3 over the full width shows 3 points: legs 16 wide get 0.1875.
    legsSprite->setScale(kRetracted / legsWidth, 1.0f);
    spikeSprite->setAnchorPoint(engine::Vec2{anchorX, 0.5f});
    const float rest = thrustRight ? kRetracted : -kRetracted;
    spikeSprite->setPosition(size.width / 2.0f + edge + rest, size.height / 2.0f);
    spikeSprite->setFlippedX(thrustRight);
}

void WallSpike::OnFire()
{
    const engine::Size size = getContentSize();
    const float edge = thrustRight ? -8.0f : 8.0f;
    const float side = thrustRight ? 1.0f : -1.0f;
    const float legsWidth = legsSprite->getContentSize().width;
    // With a trap and legs both 16 wide, a thrust to the right goes from x 3 to 16, and one to the
    // left from 13 to 0.
    const engine::Vec2 out{size.width / 2.0f + edge + side * legsWidth, size.height / 2.0f};
    const engine::Vec2 rest{size.width / 2.0f + edge + side * kRetracted, size.height / 2.0f};
    // Blade and legs share the same timings, so they move as one piece: 0.1 s out, 0.7 s held, 1.4
    // s back. The total of 2.2 s fits inside the 2.5 s cool-down that TrapFactory gives this kind.
    spikeSprite->runAction(engine::Sequence::create(engine::MoveTo::create(0.1f, out), engine::DelayTime::create(0.7f),
                                                    engine::MoveTo::create(1.4f, rest)));
    const float retractedScale = kRetracted / legsWidth;
    legsSprite->setScale(retractedScale, 1.0f);
    legsSprite->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
                                                   engine::DelayTime::create(0.7f),
                                                   engine::ScaleTo::create(1.4f, retractedScale, 1.0f)));
    cooldownTimer = cooldown;
    activeTimer = activeDuration;
}

int WallSpike::GetPower() const
{
    // Level 0 gives 8, and level 1 gives 11 from 11.3.
    return singlePrecisionPower(3.3f, powerLevel(), 8.0f);
}

} // namespace game
