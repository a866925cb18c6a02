#include "game/frontend/SettingLayer.h"

#include "game/services/GameManager.h"

namespace game {

SettingLayer* SettingLayer::create()
{
    return engine::createAutoreleased<SettingLayer>();
}

bool SettingLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    GameManager* const hub = GameManager::getInstance();
    hub->settingLayer = this;
    onPlayServiceLogin(hub->playServiceConnected);
    return true;
}

void SettingLayer::CloseSettingPopup()
{
    GameManager* const hub = GameManager::getInstance();
    if (hub->settingLayer.get() == this) {
        hub->settingLayer = nullptr;
    }
    removeFromParent();
}

} // namespace game
