/*
 * Computes where a battle body wants to go, the boxes it is tested with, and its energy bar,
 * blinking and dust. A motion step starts from the node's position, works on velocity and flags,
 * and leaves its result in desiredPosition without placing the node. The two walking steps share
 * beginWalkStep, which handles landing, facing and re-arming the jump. The tile and pick-up boxes
 * are built around desiredPosition, so a step has to run before they are read; the hit box follows
 * the node where it stands now. Dust is handed to the parent node, so it stays behind when the
 * body moves on.
 */
#include "game/actors/Droppable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Random.h"
#include "engine/scene/Animate.h"
#include "engine/time/Actions.h"
#include "game/actors/BattleSpeed.h"
#include "game/actors/MovingPlatform.h"

namespace game {

namespace {

constexpr const char* kBlinkKey = "blinking";
// The green value 115 doubles as the marker blinking() tests to see which colour is showing, so
// change both together.
const engine::Color3B kBlinkRed{255, 115, 115};

// Compares in double and narrows only the result. The upper bound is applied last, so it wins if
// the bounds ever cross.
float clampTo(double value, double low, double high)
{
    return static_cast<float>(std::min(std::max(value, low), high));
}

// An animation that plays its frames exactly once (a set entry with loops 0 means for ever).
engine::Animation* singlePass(engine::Animation* animation)
{
    // Returned as it is, so the caller may be holding the cache's own object and must not change
    // it.
    if (animation->getLoops() == 1) {
        return animation;
    }
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(animation->getFrames().size());
    for (const auto& frame : animation->getFrames()) {
        frames.push_back(frame.get());
    }
    // The loop count is set on a copy because the cached entry serves every later lookup of the
    // same name.
    engine::Animation* const copy = engine::Animation::create(frames, animation->getDelayPerUnit(), 1);
    copy->setRestoreOriginalFrame(animation->getRestoreOriginalFrame());
    return copy;
}

// The dust outlives the body that made it, so its end callback holds no body.
void removeWhenDone(engine::Node* node)
{
    node->removeFromParentAndCleanup(true);
}

} // namespace

Droppable::Droppable() = default;

Droppable::~Droppable() = default;

Droppable* Droppable::createDroppable(int tag, int energy, float speed, const char* frameName)
{
    return engine::createAutoreleased<Droppable>(tag, energy, speed, frameName);
}

Droppable* Droppable::createDroppable(int tag, int energy, float speed, const char* frameName,
                                      const char* animationName)
{
    return createDroppable(tag, energy, speed, frameName, animationName, false);
}

Droppable* Droppable::createDroppable(int tag, int energy, float speed, const char* frameName,
                                      const char* animationName, bool loop)
{
    Droppable* const body = createDroppable(tag, energy, speed, frameName);
    // The animation can only start after init has given the body its picture, and a failed create
    // is passed on as null.
    if (body != nullptr) {
        body->runAnimation(animationName, loop);
    }
    return body;
}

bool Droppable::init(int tag, int energy, float speed, const char* frameName)
{
    Sprite::init();
    // A missing frame leaves a body without a picture, never a failed create.
    initWithSpriteFrameName(frameName != nullptr ? frameName : "");
    // Bodies are pixel art: their sheet is sampled crisp from now on.
    if (engine::Texture* const texture = getTexture()) {
        texture->setAliasTexParameters();
    }
    this->energy = energy;
    maxEnergy = energy;
    setTag(tag);
    // The fraction is dropped: 37.9 becomes 37, which gives a walking limit of 53 on land.
    this->speed = static_cast<int>(speed);
    gravityScale = 1.0f;
    bulletSource = -1;
    return true;
}

// ---- hooks ---------------------------------------------------------------

void Droppable::setFlippedX(bool left)
{
    const float sign = left ? -1.0f : 1.0f;
    // The sign comes from the argument and the size from the current scale, so repeated calls do
    // not toggle: a body 3 wide turned left twice stays at -3.
    setScaleX(sign * std::fabs(getScaleX()));
    if (energyBar != nullptr) {
        // The bar is a child of the mirrored body: mirror it back so it fills left to right.
        energyBar->setScaleX(sign * std::fabs(energyBar->getScaleX()));
    }
    flipped = left;
}

// The start both walking steps share: ground bookkeeping, facing and the jump wish.
// False when the step ends here (a jump animation has just landed).
bool Droppable::beginWalkStep()
{
    if (onGround) {
        jumpConsumed = false;
        // State 2 is set by jumpAnimation. Returning false makes the caller skip the rest of its
        // step, so velocity and desiredPosition keep their previous values for this tick.
        if (animState == 2) {
            animState = 0;
            onLanded();
            return false;
        }
    }
    if (moveLeft && !flipped) {
        setFlippedX(true);
    } else if (moveRight && flipped) {
        setFlippedX(false);
    }
    // The lock holds only while a request stands; once the request is dropped, the next one can
    // jump again, provided the body is on the ground.
    if (!jumpRequest) {
        jumpConsumed = false;
    }
    return true;
}

void Droppable::updatePosition(float dt)
{
    const bool doubleSpeed = BattleSpeed::isDoubleSpeed();
    // Double speed shortens the step and raises the horizontal limit by half further down, so the
    // two belong together. With speed 34 and dt 0.05, the farthest walk is 75 * 0.03 = 2.25
    // instead of 50 * 0.05 = 2.5. The vertical limits are not raised.
    if (doubleSpeed) {
        dt = static_cast<float>(dt * 0.6);
    }
    // Water replaces gravity outright, so gravityScale counts on land only.
    const engine::Vec2 gravity{0.0f, inWater ? -waterGravity : static_cast<float>(-850.0 * gravityScale)};
    const bool left = moveLeft && !stopX;
    const bool right = moveRight && !stopX;

    if (!beginWalkStep()) {
        return;
    }

    // Gravity is added on the ground too. The result stays in a local until the end of the step,
    // after jump, walking and limits have been applied.
    engine::Vec2 v = velocity + gravity * dt;

    if (jumpRequest && !jumpConsumed && onGround) {
        // The jump is added to the speed, not set: from rest with dt 0.02, gravity has already
        // taken 17, so the body leaves at 283. In water the default jump is 90 + 10 = 100.
        v.y += inWater ? waterJumpSpeed + 10.0f : 300.0f;
        jumpConsumed = true;
        onGround = false;
        jumpRequest = false;
        // An override sees the body already off the ground, but velocity still holds the value
        // from before the jump, and anything written to it here is overwritten when the step ends.
        onJumped();
        // The link runs both ways, so both ends are cleared; otherwise the platform would still
        // name a rider that has jumped off.
        if (MovingPlatform* const platform = ridingPlatform.get()) {
            platform->rider = nullptr;
            ridingPlatform = nullptr;
        }
    }

    // The order decides conflicts: lost control beats stopX, and left beats right. The damping is
    // per step and not scaled by dt, so ten steps on land leave about 60 % of the speed. With none
    // of these flags set, the horizontal speed carries over.
    if (noControl) {
        v.x = static_cast<float>(v.x * (inWater ? 0.9 : 0.95));
    } else if (stopX) {
        v.x = 0.0f;
    } else if (left) {
        v.x -= (inWater ? waterAcceleration : 2800.0f) * dt;
    } else if (right) {
        v.x += (inWater ? waterAcceleration : 2800.0f) * dt;
    }

    const double k = doubleSpeed ? 1.5 : 1.0;
    // With speed 34 the land limit is 50, or 75 at double speed. Water ignores the body's own
    // speed and uses waterMaxSpeedX.
    const double limitX = inWater ? waterMaxSpeedX * k : (speed + 16) * k;
    v.x = clampTo(v.x, -limitX, limitX);
    const double upper = 300.0 + extraVerticalLimit;
    // extraVerticalLimit widens both directions on land; in water it only raises the upward limit,
    // and sinking stays capped by waterMaxSpeedY.
    const double lower = inWater ? -static_cast<double>(waterMaxSpeedY) : -upper;
    v.y = clampTo(v.y, lower, upper);

    // Uses the clamped speed, and starts from where the node really stands, not from the previous
    // proposal, so whatever the battle corrected last tick is kept.
    desiredPosition = getPosition() + v * dt;
    velocity = v;
}

float Droppable::getCurrentY() const
{
    return getPositionY();
}

void Droppable::onLanded()
{
    onGround = true;
    dropThroughRow = 0;
}

void Droppable::onJumped() {}

void Droppable::encounteredWall() {}

void Droppable::encounteredCliff() {}

// Hit box in the parent's coordinates, scale included. Up to 16 wide it is the picture less 3 on
// each side, so 16 by 16 gives 10 by 10. Wider pictures get a centred strip 16 wide and at most 32
// tall from the bottom: 40 wide at x 100 covers 112 to 128.
engine::Rect Droppable::demageBoundingBox() const
{
    const engine::Rect b = getBoundingBox();
    if (b.size.width <= 16.0f) {
        return RectInset(b, 3.0f, 3.0f);
    }
    return engine::Rect{b.origin.x + b.size.width / 2.0f - 8.0f, b.origin.y, 16.0f, std::min(b.size.height, 32.0f)};
}

// Tile box around the proposed position, half as wide as the picture; a half width of 10 or less
// becomes 16. A 30 wide picture gives 15, a 20 wide one gives 16. It uses the unscaled size, so
// mirroring or stretching the body does not change it.
engine::Rect Droppable::collisionBoundingBox() const
{
    const engine::Size& content = getContentSize();
    float w = content.width / 2.0f;
    if (w <= 10.0f) {
        w = 16.0f;
    }
    const float h = content.height;
    return engine::Rect{desiredPosition.x - w / 2.0f, desiredPosition.y - h / 2.0f, w, std::min(h, 32.0f)};
}

// Fixed 16 by 32 box whose bottom lies half the unscaled picture height below the proposed
// position.
engine::Rect Droppable::collectBoundingBox() const
{
    return engine::Rect{desiredPosition.x - 8.0f, desiredPosition.y - getContentSize().height / 2.0f, 16.0f, 32.0f};
}

engine::Vec2 Droppable::getGravityPosition() const
{
    return engine::Vec2{getPositionX(), getPositionY() - getContentSize().height / 2.0f + 8.0f};
}

void Droppable::runSchedule() {}

// ---- other motion steps ----------------------------------------------------

void Droppable::updatePositionForStraight(float dt)
{
    // Velocity is rebuilt from angle and speed on every call, so gravity and earlier speed play no
    // part. Angle 0 points right and 90 up.
    const int s = speed + 50;
    const double a = angleDeg * 3.14 / 180.0;
    engine::Vec2 v{static_cast<float>(s * std::cos(a)), static_cast<float>(s * std::sin(a))};
    v.x = clampTo(v.x, -(50.0 + speed), speed + 50.0);
    // Steep shots are held to 280: with speed 300 at 90 degrees, 350 is cut to 280.
    v.y = clampTo(v.y, -280.0, 280.0);
    desiredPosition = getPosition() + v * dt;
    velocity = v;
}

void Droppable::updatePositionWithoutAccel(float dt)
{
    const engine::Vec2 gravity{0.0f, inWater ? -waterGravity : static_cast<float>(-850.0 * gravityScale)};
    const bool left = moveLeft && !stopX;
    const bool right = moveRight && !stopX;

    if (!beginWalkStep()) {
        return;
    }

    engine::Vec2 v = velocity + gravity * dt;

    // Unlike in updatePosition, a body that has lost control cannot jump here.
    if (!noControl && jumpRequest && !jumpConsumed && onGround) {
        v.y += inWater ? waterJumpSpeed + 10.0f : 300.0f;
        jumpConsumed = true;
        onGround = false;
        jumpRequest = false;
        onJumped();
        if (MovingPlatform* const platform = ridingPlatform.get()) {
            platform->rider = nullptr;
            ridingPlatform = nullptr;
        }
    }

    // Full speed is reached at once: speed 30 walks 80 a second. If both directions are set, left
    // wins.
    float dx = 0.0f;
    if (left) {
        dx = (-50.0f - static_cast<float>(speed)) * dt;
    } else if (right) {
        dx = (static_cast<float>(speed) + 50.0f) * dt;
    }
    // Walking here is a displacement, not a speed.
    v.x = 0.0f;
    // The base limit is 280 here, so a jump from rest that would leave at 283 is cut to 280 unless
    // extraVerticalLimit allows more.
    const double upper = 280.0 + extraVerticalLimit;
    const double lower = inWater ? -static_cast<double>(waterMaxSpeedY) : -upper;
    v.y = clampTo(v.y, lower, upper);

    desiredPosition = engine::Vec2{getPositionX() + dx, getPositionY() + v.y * dt};
    velocity = v;
}

void Droppable::updatePositionToFlyToFollowTarget(float dt)
{
    const Droppable* const goal = target.get();
    const engine::Vec2 position = getPosition();
    // With no target, or one that has been destroyed, the body proposes to stay where it is and
    // keeps its old velocity.
    if (goal == nullptr) {
        desiredPosition = position;
        return;
    }
    const engine::Vec2 d = goal->getPosition() - position;
    const float length = d.length();
    // Guards the division when the body sits exactly on its target.
    if (length > 0.0f) {
        desiredPosition = position + d * ((50.0f * dt + static_cast<float>(speed) * dt) / length);
    } else {
        desiredPosition = position;
    }
    // Only the vertical direction is recorded, as 1 or -1, not the real speed; level flight counts
    // as down.
    velocity = position.y >= desiredPosition.y ? engine::Vec2{0.0f, -1.0f} : engine::Vec2{0.0f, 1.0f};
}

void Droppable::updatePositionForBouncing(float dt)
{
    engine::Vec2 gravity{0.0f, -850.0f};
    // On the ground gravity is switched off and the jump state ends without calling onLanded.
    // Horizontal speed is carried over, since the move flags are not read here.
    if (onGround) {
        gravity = engine::Vec2{0.0f, 0.0f};
        if (animState == 2) {
            animState = 0;
        }
    }
    engine::Vec2 v = velocity + gravity * dt;
    v.x = clampTo(v.x, -(50.0 + speed), speed + 50.0);
    v.y = clampTo(v.y, -280.0, 280.0);
    desiredPosition = getPosition() + v * dt;
    velocity = v;
}

// ---- energy, targets, animation --------------------------------------------

void Droppable::showEnergy()
{
    // The bar is built on first use; later calls only resize and recolour the fill.
    if (energyBar == nullptr) {
        engine::Sprite* const bar = engine::Sprite::createWithSpriteFrameName("energyBar.png");
        const engine::Size& content = getContentSize();
        const float lift = getTag() == 2 ? 0.0f : 10.0f;
        bar->setPosition(content.width / 2.0f, content.height + lift);
        addChild(bar);
        engine::Sprite* const fill = engine::Sprite::createWithSpriteFrameName("energyBarGreen.png");
        bar->addChild(fill);
        // Anchored at its left edge so that scaling shrinks the fill towards the left instead of
        // to its middle.
        fill->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
        fill->setPosition(1.0f, bar->getContentSize().height / 2.0f);
        energyBar = bar;
        energyFill = fill;
        if (getScaleX() < 0.0f) {
            // Made on a body already facing left: mirror it back at once.
            bar->setScaleX(-std::fabs(bar->getScaleX()));
        }
    }
    // maxEnergy must be above zero here. With 10 as the maximum, 2 shows red, 3 to 7 yellow and 8
    // or more green, and 5 gives a fill scale of 4.
    const float ratio = static_cast<float>(energy) / static_cast<float>(maxEnergy);
    energyFill->setScaleX(8.0f * ratio);
    // The float ratio against double constants: 3/10 lies above 0.3, 7/10 below 0.7.
    const char* frame = "energyBarGreen.png";
    if (ratio < 0.3) {
        frame = "energyBarRed.png";
    } else if (ratio < 0.7) {
        frame = "energyBarYellow.png";
    }
    energyFill->setSpriteFrame(frame);
}

void Droppable::setTarget(Droppable* body)
{
    target = body;
}

void Droppable::findTarget(Droppable* body, float range)
{
    // Only ever raises the flag, so clearing it is left to the caller. A body exactly at the range
    // does not count, and target is not touched.
    if (body != nullptr && getPosition().distance(body->getPosition()) < range) {
        targetInRange = true;
    }
}

void Droppable::runAnimation(const char* name, bool loop)
{
    // The old animation is stopped before the lookup, so an unknown name leaves the body on its
    // current picture with nothing running.
    stopActionByTag(0);
    engine::Animation* const animation =
        engine::AnimationCache::getInstance()->getAnimation(name != nullptr ? name : "");
    if (animation == nullptr) {
        return;
    }
    engine::Animate* const animate = engine::Animate::create(singlePass(animation));
    engine::Action* action = animate;
    if (loop) {
        action = engine::RepeatForever::create(engine::Repeat::create(animate, 1));
    }
    // The tag goes on the outermost action, the one the node runs, so that the next call can find
    // and stop it.
    action->setTag(0);
    runAction(action);
}

void Droppable::jumpAnimation()
{
    animState = 2;
}

void Droppable::fireAnimationDone(engine::Node*) {}

void Droppable::spriteMoveDone(engine::Node* node)
{
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
}

// ---- hit blinking and dust ---------------------------------------------------

void Droppable::blinkForAWhile()
{
    // A positive time means the timer is already running, so a new hit only extends it instead of
    // scheduling a second one.
    if (blinkTime > 0.0f) {
        blinkTime = 0.6f;
        return;
    }
    // Only a blink that starts counts down; a frozen body keeps 0 and can blink after the thaw.
    if (noControl) {
        return;
    }
    blinkTime = 0.6f;
    schedule([this](float dt) { blinking(dt); }, 0.1f, kBlinkKey);
}

void Droppable::blinking(float dt)
{
    // The colour itself remembers the phase: green 115 turns white, and any other colour turns
    // red.
    setColor(getColor().g == 115 ? engine::Color3B::WHITE : kBlinkRed);
    blinkTime -= dt;
    if (blinkTime < 0.0f) {
        unschedule(kBlinkKey);
        // The toggling may stop on red, so white is restored. The time stays below zero, which
        // lets the next hit start a new blink.
        setColor(engine::Color3B::WHITE);
    }
}

void Droppable::addDirt()
{
    engine::Node* const parent = getParent();
    if (inWater || parent == nullptr) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "dirt%d.png", engine::randomInt() % 3);
    engine::Sprite* const dirt = engine::Sprite::createWithSpriteFrameName(name);
    parent->addChild(dirt, 100);
    const float dx = static_cast<float>(engine::randomInt() % 15);
    dirt->setPosition(getPosition() + engine::Vec2{dx, -1.0f});
    const float drift = static_cast<float>(engine::randomInt() % 20 - 10);
    // Only this sequence removes the sprite. Its length of 1 second equals the fade's 0.5 wait
    // plus 0.5 fade, so a longer fade would be cut off.
    auto* const move = engine::Sequence::create(
        engine::EaseIn::create(engine::MoveBy::create(1.0f, engine::Vec2{drift, 10.0f}), 2.0f),
        engine::CallFuncN::create(removeWhenDone));
    auto* const fade = engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeOut::create(0.5f));
    dirt->runAction(engine::Spawn::create(move, fade));
}

void Droppable::addJumpingDirt()
{
    engine::Node* const parent = getParent();
    if (inWater || parent == nullptr) {
        return;
    }
    engine::Sprite* const dirt = engine::Sprite::createWithSpriteFrameName("jumpEffect.png");
    parent->addChild(dirt);
    dirt->setPosition(getPosition() + engine::Vec2{5.0f, 20.0f});
    float rotation = 0.0f;
    float sideways = 0.0f;
    // The puff leans and drifts against the movement. updatePositionWithoutAccel leaves the
    // horizontal speed at 0, so bodies walking that way get an upright puff.
    if (velocity.x > 0.0f) {
        rotation = 30.0f;
        sideways = -12.0f;
    } else if (velocity.x < 0.0f) {
        rotation = -30.0f;
        sideways = 12.0f;
    }
    dirt->setRotation(rotation);
    auto* const down = engine::EaseOut::create(engine::MoveBy::create(0.5f, engine::Vec2{0.0f, -12.0f}), 3.0f);
    auto* const side = engine::Sequence::create(
        engine::EaseOut::create(engine::MoveBy::create(0.5f, engine::Vec2{sideways, 0.0f}), 1.5f),
        engine::CallFuncN::create(removeWhenDone));
    auto* const fade = engine::Sequence::create(engine::DelayTime::create(0.25f), engine::FadeOut::create(0.25f));
    dirt->runAction(engine::Spawn::create(down, side, fade));
}

void Droppable::addLandingDirt()
{
    engine::Node* const parent = getParent();
    if (inWater || parent == nullptr) {
        return;
    }
    // Leaves four pieces, at -20, -15, 15 and 20: the outer pair rises 8, the inner pair 5.
    for (int d = -20; d <= 20; d += 5) {
        if (std::abs(d) <= 10) {
            continue;
        }
        const bool outer = std::abs(d) == 20;
        engine::Sprite* const dirt = engine::Sprite::createWithSpriteFrameName(outer ? "dirt0.png" : "dirt1.png");
        parent->addChild(dirt, 100);
        dirt->setPosition(getPosition());
        auto* const up = outer ? engine::EaseIn::create(engine::MoveBy::create(1.0f, engine::Vec2{0.0f, 8.0f}), 2.0f)
                               : engine::EaseIn::create(engine::MoveBy::create(1.0f, engine::Vec2{0.0f, 5.0f}), 4.0f);
        auto* const side = engine::Sequence::create(
            engine::EaseOut::create(engine::MoveBy::create(1.0f, engine::Vec2{static_cast<float>(d), 0.0f}), 4.0f),
            engine::CallFuncN::create(removeWhenDone));
        auto* const fade = engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeOut::create(0.5f));
        dirt->runAction(engine::Spawn::create(up, side, fade));
    }
}

void Droppable::setInWater(bool water)
{
    inWater = water;
}

engine::Rect Droppable::RectOffset(const engine::Rect& rect, float dx, float dy)
{
    return engine::Rect{rect.origin.x + dx, rect.origin.y + dy, rect.size.width, rect.size.height};
}

// Shrinks by the margin on both sides, hence twice the margin off the size; a negative margin
// grows the box.
engine::Rect Droppable::RectInset(const engine::Rect& rect, float dx, float dy)
{
    return engine::Rect{rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2.0f * dx,
                        rect.size.height - 2.0f * dy};
}

} // namespace game
