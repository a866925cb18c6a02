#include "game/frontend/ShopLayer.h"

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

ShopLayer* ShopLayer::create()
{
    return engine::createAutoreleased<ShopLayer>();
}

bool ShopLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    coinLabel_ = engine::Label::createWithSystemFont("0", "", 36.0f);
    coinLabel_->setName("lblCoinCount");
    coinLabel_->setPosition(win.width / 2, win.height * 0.75f);
    addChild(coinLabel_);
    GameManager::getInstance()->shopLayer = this;
    UpdateCoinCount();
    return true;
}

void ShopLayer::UpdateCoinCount()
{
    coinLabel_->setString(std::to_string(readInt(keys::CoinLeft)));
}

void ShopLayer::OnOfferwallReward(int amount)
{
    if (amount <= 0) {
        return;
    }
    // Credited now so closing the shop within the delay loses nothing.
    writeInt(keys::CoinLeft, saturatingAdd(readInt(keys::CoinLeft), amount));
    scheduleOnce([this](float) { UpdateCoinCount(); }, 0.1f, "offerwallLabel");
}

void ShopLayer::CloseThis()
{
    GameManager* const hub = GameManager::getInstance();
    if (hub->shopLayer.get() == this) {
        hub->shopLayer = nullptr;
    }
    if (hub->uiState == SCENE_TITLE_SHOP) {
        hub->uiState = SCENE_TITLE;
    } else if (hub->uiState == SCENE_GAME_OVER_SHOP) {
        hub->uiState = SCENE_GAME_OVER;
    }
    removeFromParent();
}

} // namespace game
