/*
 * Fires by swapping to the open picture, starting two timers and letting ten frosty puffs drift
 * off. A keyed one-shot call later swaps the picture back and clears ready, which OnFire itself
 * leaves alone. The puffs hang on the freezer's parent and remove themselves, so they run on
 * without it.
 */
#include "game/actors/Freezer.h"

#include "engine/base/Random.h"
#include "engine/time/Actions.h"
#include "game/services/GameTypes.h"

namespace game {

namespace {

constexpr const char* kReturnKey = "returnToNormal";
const engine::Color3B kFrostTint{237, 234, 255};

// The puffs outlive a sold freezer, so their end holds no trap.
void removePuff(engine::Node* node)
{
    node->removeFromParentAndCleanup(true);
}

} // namespace

auto Freezer::create(const char* frame, float cooldown) -> Freezer*
{
    return engine::createAutoreleased<Freezer>(frame, cooldown);
}

bool Freezer::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Freezer, 1);
    activeDuration = 1.5f;
    return true;
}

void Freezer::OnFire()
{
    setSpriteFrame("fridgeOpen.png");
    // Uses the same duration as activeTimer below, so picture and window are both set to 1.5 s.
    scheduleOnce([this](float dt) { ReturnToNormal(dt); }, activeDuration, kReturnKey);
    cooldownTimer = cooldown;
    activeTimer = activeDuration;

    engine::Node* const parent = getParent();
    if (parent == nullptr) {
        return;
    }
    const float halfWidth = getContentSize().width / 2.0f;
    for (int i = 0; i < 10; ++i) {
        engine::Sprite* const puff = engine::Sprite::createWithSpriteFrameName("whiteExplode.png");
        puff->setColor(kFrostTint);
        parent->addChild(puff);
        const float dx = halfWidth + static_cast<float>(engine::randomInt() % 7) - 14.0f;
        const float dy = static_cast<float>(engine::randomInt() % 3) + 1.0f;
        puff->setPosition(getPosition() + engine::Vec2{dx, dy});
        puff->setScale(0.3f);
        puff->setOpacity(50);
        // Puffs start 0.08 s apart: the first at once, the tenth after 0.72 s.
        const float delay = static_cast<float>(i) * 0.08f;
        // Growing and fading run one after the other, so a puff is removed 2 s after its delay,
        // the tenth at 2.72 s. This cuts short the 3.5 s drift started below.
        puff->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(1.0f, 0.6f),
                                                 engine::FadeOut::create(1.0f), engine::CallFuncN::create(removePuff)));
        const engine::Vec2 drift{static_cast<float>(engine::randomInt() % 10) - 19.0f,
                                 static_cast<float>(engine::randomInt() % 3) - 30.0f};
        puff->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                 engine::EaseIn::create(engine::MoveBy::create(3.5f, drift), 2.0f)));
    }
}

void Freezer::ReturnToNormal(float)
{
    setSpriteFrame("fridge.png");
    ready = false;
}

int Freezer::GetPower() const
{
    return 2 * powerLevel() + 1;
}

} // namespace game
