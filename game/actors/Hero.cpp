/*
 * Dresses a Droppable body as a hero: weapon picture, shield, footsteps, dust and a flag for fast
 * falls. The weapon is a child whose tag chooses a pair of offsets, and a turn or a shot then
 * applies them, so setting the weapon comes first. Landing and jumping reset the animation state
 * and the fall flag. Keyed schedules drive the weapon cycle, the fall check and the footsteps. The
 * movement step near the end turns wishes and gravity into a velocity and a desired position, and
 * leaves the node where it is.
 */
#include "game/actors/Hero.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AnimationCache.h"
#include "engine/scene/Animate.h"
#include "engine/time/Actions.h"
#include "engine/time/Scheduler.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

constexpr int kFootstepSound = 21;
constexpr int kTumbleSound = 8;
constexpr const char* kWeaponCycleKey = "changeWeapon";
constexpr const char* kHatCheckKey = "hatCheck";
constexpr const char* kFootstepKey = "stepSound";
constexpr const char* kLateFootstepKey = "landingStep";

const char* weaponPicture(int weapon)
{
    switch (weapon) {
    case 1: return "spike.png";
    case 2: return "iceBall.png";
    case 3: return "fire0_0.png";
    case 5: return "heroWeapon2_0.png";
    case 6: return "heroWeapon13_0.png";
    case 8: return "heroWeapon3_0.png";
    case 9: return "heroWeapon11_0.png";
    default: return "heroWeapon0_0.png";
    }
}

// Hero 4's cycle: index 4 shows the plain shot again.
const char* cyclePicture(int index)
{
    return index >= 1 && index <= 3 ? weaponPicture(index) : "heroWeapon0_0.png";
}

void playSound(int id)
{
    GameManager::getInstance()->playSoundEffect(id);
}

} // namespace

Hero* Hero::createHero(int hero, int energy, float speed)
{
    return engine::createAutoreleased<Hero>(hero, energy, speed);
}

bool Hero::init(int hero, int energy, float speed)
{
    Droppable::init(hero, energy, speed, "hero15_0.png");
    fireInterval = 0.0f;
    footstepsRunning = false;
    shieldPoints = 0;
    shieldSprite = nullptr;
    setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    weaponOffsetFlipped = engine::Vec2{15.0f, 5.0f};
    weaponOffset = engine::Vec2{3.0f, 5.0f};
    shadow = nullptr;
    if (hero == 4) {
        weaponCycle = 0;
        // Starts before a weapon exists; changeWeapon copes with that. Five pictures at 0.2 s each
        // make a cycle of 1 s.
        schedule([this](float dt) { changeWeapon(dt); }, 0.2f, kWeaponCycleKey);
    }
    return true;
}

void Hero::setWeapon(int weaponNumber)
{
    Droppable* const held = Droppable::createDroppable(0, 0, 0.0f, weaponPicture(weaponNumber));
    held->setTag(weaponNumber);
    addChild(held);
    weapon = held;
    // Only the offsets change here; the picture moves to them at the next setFlippedX or
    // runFireAnimation.
    setWeaponPos();
    if (weaponNumber == 3) {
        held->runAnimation("fire", true);
    }
}

void Hero::setWeaponPos()
{
    if (weapon == nullptr) {
        return;
    }
    switch (weapon->getTag()) {
    case 0:
        weaponOffsetFlipped = engine::Vec2{16.0f, 4.0f};
        weaponOffset = engine::Vec2{4.0f, 4.0f};
        break;
    case 1:
        weaponOffsetFlipped = engine::Vec2{12.0f, 4.0f};
        weaponOffset = engine::Vec2{5.0f, 4.0f};
        break;
    case 2:
        weaponOffsetFlipped = engine::Vec2{18.0f, 4.0f};
        weaponOffset = engine::Vec2{6.0f, 4.0f};
        break;
    case 3:
        weaponOffsetFlipped = engine::Vec2{13.0f, 7.0f};
        weaponOffset = engine::Vec2{8.0f, 7.0f};
        break;
    // Other weapons keep the offsets already in force. In hero 4's cycle, index 4 therefore keeps
    // the fire's {13, 7} and {8, 7} until index 0 sets its own.
    default:
        break;
    }
}

void Hero::changeWeapon(float)
{
    weaponCycle = weaponCycle + 1 > 4 ? 0 : weaponCycle + 1;
    if (weapon == nullptr) {
        return;
    }
    weapon->setTag(weaponCycle);
    setWeaponPos();
    weapon->setSpriteFrame(cyclePicture(weaponCycle));
    // Ends the fire animation left from index 3, which would otherwise go on replacing the new
    // picture.
    weapon->stopAllActions();
    if (weaponCycle == 3) {
        weapon->runAnimation("fire", true);
    }
}

void Hero::setFlippedX(bool isFlipped)
{
    Droppable::setFlippedX(isFlipped);
    if (weapon != nullptr) {
        // Flipped, the picture is held by its right edge and reaches left; otherwise it is held by
        // its left edge and reaches right.
        weapon->setAnchorPoint(isFlipped ? engine::Vec2{1.0f, 0.5f} : engine::Vec2{0.0f, 0.5f});
        weapon->setPosition(isFlipped ? weaponOffsetFlipped : weaponOffset);
        // Takes effect at the next turn.
        setWeaponPos();
    }
}

void Hero::updatePosition(float dt)
{
    Droppable::updatePosition(dt);
}

float Hero::getCurrentY() const
{
    return getPositionY();
}

void Hero::onLanded()
{
    animState = 0;
    Droppable::onLanded();
    hatFlag = false;
    addLandingDirt();
    if (velocity.x != 0.0f) {
        animState = 1;
    }
    playSound(kFootstepSound);
    playSound(kFootstepSound);
    // A third step follows 0.04 s after the first two. The callback captures nothing, so it needs
    // no hero.
    scheduleOnce([](float) { playSound(kFootstepSound); }, 0.04f, kLateFootstepKey);
}

void Hero::onJumped()
{
    playSound(kFootstepSound);
    playSound(kFootstepSound);
    hatFlag = false;
    stopAndStand();
    addJumpingDirt();
}

engine::Rect Hero::demageBoundingBox() const
{
    // From the centre line to 10 points right of it.
    return engine::Rect{getPositionX(), getPositionY(), 10.0f, 20.0f};
}

engine::Rect Hero::collisionBoundingBox() const
{
    // Built on desiredPosition, so collisions are tested where the hero is about to be. At a
    // desired x of 100 it spans 96 to 106, 4 points left and 6 right.
    return engine::Rect{desiredPosition.x - 4.0f, desiredPosition.y, 10.0f, 24.0f};
}

engine::Vec2 Hero::getGravityPosition() const
{
    return Droppable::getGravityPosition();
}

void Hero::runHatCheck()
{
    schedule([this](float dt) { hatCheck(dt); }, 0.1f, kHatCheckKey);
}

void Hero::hatCheck(float)
{
    // Latches once the fall is faster than 1.5 points/s, and stays set until a landing or a jump
    // clears it.
    if (!hatFlag && velocity.y < -1.5f) {
        hatFlag = true;
    }
}

void Hero::setShield()
{
    shieldPoints = 2;
    engine::Sprite* const shield = engine::Sprite::createWithSpriteFrameName("shield_circle0.png");
    addChild(shield, 100);
    shield->setPosition(5.0f, 13.0f);
    if (engine::Animation* const animation = engine::AnimationCache::getInstance()->getAnimation("shield")) {
        shield->runAction(engine::RepeatForever::create(engine::Repeat::create(engine::Animate::create(animation), 1)));
    }
    shieldSprite = shield;
}

void Hero::demageShield()
{
    shieldPoints = shieldPoints - 1;
    // The first hit leaves 1 point and starts a blink of 0.8 s per round; the second leaves 0 and
    // removes the shield.
    if (shieldPoints == 1) {
        if (shieldSprite != nullptr) {
            shieldSprite->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::EaseIn::create(engine::FadeOut::create(0.4f), 2.0f),
                                         engine::EaseOut::create(engine::FadeIn::create(0.4f), 2.0f))));
        }
    } else if (shieldPoints < 1 && shieldSprite != nullptr) {
        shieldSprite->stopAllActions();
        shieldSprite->removeFromParentAndCleanup(true);
        // The pointer does not own the sprite, so it must not outlast the removal; a further hit
        // then finds null.
        shieldSprite = nullptr;
    }
}

void Hero::startFootStep()
{
    if (footstepsRunning) {
        return;
    }
    footstepsRunning = true;
    schedule([this](float dt) { stepSound(dt); }, 0.2f, engine::kRepeatForever, 0.08f, kFootstepKey);
}

void Hero::stopFootStep()
{
    if (!footstepsRunning) {
        return;
    }
    footstepsRunning = false;
    unschedule(kFootstepKey);
}

void Hero::stepSound(float)
{
    playSound(kFootstepSound);
    addDirt();
}

void Hero::startWalkingAnimation()
{
    animState = 1;
}

void Hero::stopAnimationAndStand()
{
    animState = 0;
}

void Hero::stopAndStand()
{
    moveLeft = false;
    moveRight = false;
    animState = 0;
}

void Hero::tumbleAnimation()
{
    animState = 2;
    runAction(engine::RotateBy::create(0.5f, flipped ? -360.0f : 360.0f));
    playSound(kTumbleSound);
}

void Hero::runFireAnimation()
{
    if (weapon == nullptr) {
        return;
    }
    weapon->stopAllActions();
    const bool mirrored = weapon->getScaleX() < 0.0f;
    const float recoil = mirrored ? 1.0f : -1.0f;
    // Back to the rest position first: the recoil is made of relative moves, and one stopped
    // halfway would leave the weapon up to 1 point off, adding up over fast shots.
    weapon->setPosition(mirrored ? weaponOffsetFlipped : weaponOffset);
    weapon->runAction(engine::Sequence::create(engine::MoveBy::create(0.02f, engine::Vec2{recoil, 0.0f}),
                                               engine::MoveBy::create(0.1f, engine::Vec2{-recoil, 0.0f})));
}

void Hero::updatePositionForSuperBoard(float dt, bool jumpNow, bool left, bool right)
{
    if (left) {
        setFlippedX(true);
    } else if (right) {
        setFlippedX(false);
    }
    const float gravity = inWater ? waterGravity : 850.0f;
    const float acceleration = inWater ? waterAcceleration : 2800.0f;
    engine::Vec2 v = velocity + engine::Vec2{0.0f, -gravity} * dt;
    // Needs the call's flag, a pending request and ground underfoot. The request is used up here,
    // so one press gives one jump.
    if (jumpNow && jumpRequest && onGround) {
        v.y += inWater ? waterJumpSpeed + 10.0f : 1850.0f;
        jumpRequest = false;
        onGround = false;
    }
    if (left) {
        v.x -= acceleration * dt;
    } else if (right) {
        v.x += acceleration * dt;
    }
    const float limitX = inWater ? waterMaxSpeedX : static_cast<float>(speed + 50);
    const float upper = 180.0f + static_cast<float>(extraVerticalLimit);
    const float lower = inWater ? -waterMaxSpeedY : -upper;
    v.x = std::clamp(v.x, -limitX, limitX);
    // Cuts the jump push too: from rest at dt 0.01, v.y is 1850 - 8.5 = 1841.5, and with no extra
    // limit 180 remains. In water only the lower bound changes.
    v.y = std::clamp(v.y, lower, upper);
    desiredPosition = getPosition() + v * dt;
    velocity = v;
}

void Hero::getInTheVehicle(int, engine::Sprite* sprite)
{
    if (sprite != nullptr && flipped) {
        // The absolute value keeps the sprite mirrored if this runs twice.
        sprite->setScaleX(-std::fabs(sprite->getScaleX()));
    }
}

void Hero::goLeft()
{
    moveLeft = true;
}

void Hero::goRight()
{
    moveRight = true;
}

void Hero::jump()
{
    // Stays set until a movement step takes it up, as updatePositionForSuperBoard does on the
    // ground.
    jumpRequest = true;
}

} // namespace game
