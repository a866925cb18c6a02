#include "game/fortress/Fortress.h"

#include "engine/base/Log.h"
#include "game/services/GameManager.h"

namespace game {

Fortress* Fortress::create()
{
    return engine::createAutoreleased<Fortress>();
}

bool Fortress::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    GameManager* const hub = GameManager::getInstance();
    hub->fortressLayer = this;
    hub->uiState = SCENE_FORTRESS;
    return true;
}

void Fortress::updateShopLater()
{
    scheduleOnce([this](float) { updateShop(); }, 0.1f, "updateShopLater");
}

void Fortress::updateShop()
{
    ++shopRefreshes_;
    engine::log("fortress shop: %d stars", GameManager::getInstance()->GetStarCount());
}

} // namespace game
