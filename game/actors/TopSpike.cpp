/*
 * Dropping hides the spike, restarts the cool-down and brings the picture back a little later.
 */
#include "game/actors/TopSpike.h"

#include "game/services/GameTypes.h"

namespace game {

namespace {
constexpr const char* kShowAgainKey = "showSpikeAgain";
}

auto TopSpike::create(const char* frame, float cooldown) -> TopSpike*
{
    return engine::createAutoreleased<TopSpike>(frame, cooldown);
}

bool TopSpike::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::TopSpike, 2);
    return true;
}

void TopSpike::OnFire()
{
    cooldownTimer = cooldown;
    ready = false;
    // The dropped spike falls from here; this one grows back.
    setVisible(false);
    // Brings back only the picture, 0.6 s after the drop; ready stays false and is not restored
    // here.
    scheduleOnce([this](float dt) { ShowSpikeAgain(dt); }, 0.6f, kShowAgainKey);
}

void TopSpike::ShowSpikeAgain(float)
{
    setVisible(true);
}

int TopSpike::GetPower() const
{
    return singlePrecisionPower(1.5f, powerLevel(), 2.0f);
}

} // namespace game
