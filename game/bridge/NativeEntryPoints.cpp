/*
 * Brings host events into the game in two steps: a post function stores its arguments in a lambda
 * and queues it, and the lambda later calls the matching work function on the main thread. The
 * work functions lock nothing and go straight to GameManager, so they must not be called from
 * other threads.
 */
#include "game/bridge/NativeEntryPoints.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "game/frontend/SettingLayer.h"
#include "game/services/GameManager.h"

namespace game {

void NativeEntryPoints::unityAdsCallback()
{
    GameManager::getInstance()->showVideoDone();
}

void NativeEntryPoints::setLoadedData(const std::string& key, const std::string& value)
{
    GameManager::getInstance()->setLoadedData(key.c_str(), value.c_str());
}

void NativeEntryPoints::rewardUserForOfferWall(int amount)
{
    GameManager::getInstance()->rewardOfferwall(amount);
}

void NativeEntryPoints::playServiceConnected(bool connected)
{
    GameManager* const hub = GameManager::getInstance();
    // Set before the popup is told, so code reached from onPlayServiceLogin already reads the new
    // state.
    hub->playServiceConnected = connected;
    // An open settings popup follows; a later one reads the flag when it opens.
    if (SettingLayer* const settings = hub->settingLayer.get()) {
        settings->onPlayServiceLogin(connected);
    }
}

void NativeEntryPoints::postUnityAdsCallback()
{
    engine::runOnMainThread([] { unityAdsCallback(); });
}

void NativeEntryPoints::postLoadedData(std::string key, std::string value)
{
    // The lambda owns both strings, which must outlive this call until the queue runs it.
    engine::runOnMainThread(
        [key = std::move(key), value = std::move(value)] { setLoadedData(key, value); });
}

void NativeEntryPoints::postOfferwallReward(int amount)
{
    engine::runOnMainThread([amount] { rewardUserForOfferWall(amount); });
}

void NativeEntryPoints::postPlayServiceConnected(bool connected)
{
    engine::runOnMainThread([connected] { playServiceConnected(connected); });
}

} // namespace game
