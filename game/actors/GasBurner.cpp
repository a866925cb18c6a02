/*
 * Builds three looping flames as children at set-up and starts their animation afresh once the
 * burner is placed.
 */
#include "game/actors/GasBurner.h"

#include "game/services/GameTypes.h"

namespace game {

namespace {

Droppable* makeFlame(Droppable& owner, const engine::Vec2& position)
{
    Droppable* const flame = Droppable::createDroppable(0, 1, 0.0f, "fire0_0.png");
    // Anchored at the bottom middle, so the flame rises from the given point.
    flame->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    flame->setPosition(position);
    flame->runAnimation("fire", true);
    owner.addChild(flame);
    return flame;
}

} // namespace

auto GasBurner::create(const char* frame, float cooldown) -> GasBurner*
{
    return engine::createAutoreleased<GasBurner>(frame, cooldown);
}

bool GasBurner::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::GasBurner, 0);
    // Needs the picture's size, so it follows Trap::init; it also fills the three pointers that
    // OnPlaced relies on.
    AddFire();
    return true;
}

void GasBurner::AddFire()
{
    const engine::Size size = getContentSize();
    // For a picture 20 points high the flames stand at 14, their feet 5 points apart.
    const float y = size.height / 2.0f + 4.0f;
    flameCentre = makeFlame(*this, engine::Vec2{size.width / 2.0f, y});
    flameLeft = makeFlame(*this, engine::Vec2{size.width / 2.0f - 5.0f, y});
    flameRight = makeFlame(*this, engine::Vec2{size.width / 2.0f + 5.0f, y});
}

void GasBurner::OnPlaced()
{
    Trap::OnPlaced();
    flameCentre->runAnimation("fire", true);
    flameLeft->runAnimation("fire", true);
    flameRight->runAnimation("fire", true);
}

int GasBurner::GetPower() const
{
    return powerLevel() + 2;
}

} // namespace game
