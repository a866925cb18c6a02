/*
 * Runs the timing shared by the trap kinds. The longer init starts a staggered cool-down, Update
 * counts it down and raises `ready`, and OnFire clears the flag and begins the next round. The
 * active window runs beside it on its own timer, which Update also drains.
 */
#include "game/actors/Trap.h"

#include <algorithm>

#include "engine/base/Random.h"
#include "engine/time/Actions.h"

namespace game {

Trap::Trap() = default;

Trap::~Trap() = default;

int Trap::clampLevel(int level)
{
    return std::clamp(level, 0, kMaxLevel);
}

bool Trap::init()
{
    if (!Sprite::init()) {
        return false;
    }
    trapValue = 0;
    return true;
}

void Trap::init(const char* frame, float cooldown, int kind, int mount)
{
    // The plain sprite set-up (centre anchor), not this class's hook; a missing
    // picture is no failure: the trap keeps and runs its timers.
    Sprite::init();
    // A null picture name becomes an empty one, so the sprite is handed a valid string in both
    // cases.
    Sprite::initWithSpriteFrameName(frame != nullptr ? frame : "");
    setTag(kind);
    this->kind = kind;
    this->mount = mount;
    this->cooldown = cooldown;
    ready = false;
    // Traps placed together act out of step, by up to 0.9 s.
    cooldownTimer = cooldown + static_cast<float>(engine::randomInt() % 10) * 0.1f;
    activeTimer = 0.0f;
    level = 0;
    rolling = false;
}

void Trap::SetAttackRect(int x, int y, int width, int height)
{
    attackRect = engine::Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                              static_cast<float>(height)};
}

engine::Rect Trap::GetTargetRect() const
{
    return attackRect;
}

void Trap::OnFire()
{
    cooldownTimer = cooldown;
    ready = false;
}

void Trap::OnPlaced()
{
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    // The scale is read before the pop-in, so the sequence ends where it began: a trap at 2.0
    // grows to 2.6 in 0.2 s, then settles at 2.0 in 0.5 s.
    runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::ScaleTo::create(0.2f, scaleX * 1.3f, scaleY * 1.3f), 2.0f),
        engine::EaseIn::create(engine::ScaleTo::create(0.5f, scaleX, scaleY), 2.0f),
        engine::CallFunc::create([this] { addLandingDirt(); })));
}

void Trap::Update(float dt)
{
    if (activeTimer > 0.0f) {
        activeTimer -= dt;
    }
    // The guard makes the flag rise once, on the step that crosses zero: 0.01 s left and a step of
    // 0.02 s gives -0.01 and sets `ready`. Later steps skip this block until the timer is set
    // again.
    if (cooldownTimer > 0.0f) {
        cooldownTimer -= dt;
        if (cooldownTimer <= 0.0f) {
            ready = true;
        }
    }
}

int Trap::GetPower() const
{
    return 1;
}

int Trap::singlePrecisionPower(float factor, int bracket, float offset)
{
    // The cast drops the fraction instead of rounding: 3.3 x 5 + 8 is 24.5 and gives 24.
    const float product = factor * static_cast<float>(bracket);
    const float sum = product + offset;
    return static_cast<int>(sum);
}

} // namespace game
