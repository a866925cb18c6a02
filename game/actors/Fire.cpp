/*
 * Builds a fire trap from one burning body and two child flames. init creates the flames, and
 * OnPlaced positions them and starts all three animations, so init must have run first.
 */
#include "game/actors/Fire.h"

#include "game/services/GameTypes.h"

namespace game {

namespace {

Droppable* makeFlame(Droppable& owner)
{
    Droppable* const flame = Droppable::createDroppable(0, 1, 0.0f, "fire0_0.png");
    flame->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    owner.addChild(flame);
    return flame;
}

} // namespace

auto Fire::create(const char* frame, float cooldown) -> Fire*
{
    return engine::createAutoreleased<Fire>(frame, cooldown);
}

bool Fire::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::Fire, 1);
    AddFire();
    return true;
}

void Fire::AddFire()
{
    // The children inherit this stretch, so the flames also appear twice as tall and 1.2 times as
    // wide.
    setScaleY(2.0f);
    setScaleX(1.2f);
    setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    flameLeft = makeFlame(*this);
    flameRight = makeFlame(*this);
}

void Fire::OnPlaced()
{
    Trap::OnPlaced();
    runAnimation("fire", true);
    // The shift is relative, so every call lowers the fire by another 10.
    setPositionY(getPositionY() - 10.0f);
    const float halfWidth = getContentSize().width / 2.0f;
    flameLeft->setPosition(halfWidth - 3.0f, -1.0f);
    flameLeft->runAnimation("fire", true);
    flameRight->setPosition(halfWidth + 3.0f, -1.0f);
    flameRight->runAnimation("fire", true);
}

int Fire::GetPower() const
{
    return singlePrecisionPower(1.5f, powerLevel(), 3.0f);
}

} // namespace game
