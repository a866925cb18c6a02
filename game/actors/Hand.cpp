/*
 * Strikes by swelling and playing a one-shot animation while the cool-down and the hit window
 * restart.
 */
#include "game/actors/Hand.h"

#include "engine/time/Actions.h"
#include "game/services/GameTypes.h"

namespace game {

auto Hand::create(const char* frame, float cooldown) -> Hand*
{
    return engine::createAutoreleased<Hand>(frame, cooldown);
}

bool Hand::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Hand, 1);
    activeDuration = 0.3f;
    return true;
}

void Hand::OnFire()
{
    // The whole swell lasts 0.1 + 0.9 + 0.6 = 1.6 s, so the picture is still large when the 0.3 s
    // window is over.
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.3f), engine::DelayTime::create(0.9f),
                                       engine::ScaleTo::create(0.6f, 1.0f)));
    cooldownTimer = cooldown;
    activeTimer = activeDuration;
    runAnimation("hand", false);
}

int Hand::GetPower() const
{
    return singlePrecisionPower(1.3f, powerLevel() + 1, 3.0f);
}

} // namespace game
