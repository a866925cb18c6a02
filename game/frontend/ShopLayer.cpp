/*
 * Shows the stored coin balance and offers a rewarded video on a cool-down. init builds the
 * layout, registers the popup with the hub and starts a 0.1 s poll, which works out the video
 * button's state and label afresh from network time and the hub's videoPlayTime. The balance
 * itself lives in storage under CoinLeft, so the coin label is only a copy that UpdateCoinCount
 * refreshes. CloseThis undoes the registration and moves the hub's uiState back.
 */
#include "game/frontend/ShopLayer.h"

#include <cstdio>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Title.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/services/TimeManager.h"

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
    setName("ShopLayer");
    engine::Director* const director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    rootNode = engine::ui::loadLayout(kLayoutFile);
    rootNode->setContentSize(visibleSize);
    engine::ui::doLayout(rootNode);
    addChild(rootNode);

    engine::Node* const panel = findWidget<engine::ui::Widget>(rootNode, "panel", kLayoutFile);
    if (engine::ui::Button* const free = findWidget<engine::ui::Button>(panel, "btnFree", kLayoutFile)) {
        onClick(free, [this] { OnOfferwallClick(); });
        free->setVisible(false);
    }
    videoButton = findWidget<engine::ui::Button>(panel, "btnVideo", kLayoutFile);
    videoLabel_ = findWidget<engine::ui::TextBMFont>(videoButton, "label", kLayoutFile);
    onClick(videoButton, [this] { OnVideoClick(); });
    // Run once by hand so the button and label are right at once instead of keeping the layout's
    // state until the first 0.1 s tick. It needs videoButton and videoLabel_ to be set already.
    updatingShop(0.0f);
    schedule([this](float dt) { updatingShop(dt); }, 0.1f, "updatingShop");
    onClick(findWidget<engine::ui::Button>(panel, "close", kLayoutFile), [this] { CloseThis(); });
    onClick(findWidget<engine::ui::Button>(panel, "ok", kLayoutFile), [this] { CloseThis(); });
    coinLabel_ = findWidget<engine::ui::TextBMFont>(rootNode, "lblCoinCount", kLayoutFile);
    UpdateCoinCount();
    GameManager::getInstance()->shopLayer = this;

    keyboardListener = engine::EventListenerKeyboard::create();
    keyboardListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboardListener.get(), this);
    return true;
}

void ShopLayer::UpdateCoinCount()
{
    if (coinLabel_ != nullptr) {
        coinLabel_->setString(std::to_string(readInt(keys::CoinLeft)));
    }
}

// With lastVideo 1000, the offer is closed at 1599 (left is 1) and open at 1600. At 900 left is
// 700, more than a full cool-down, so it is open too.
bool ShopLayer::videoOfferReady(long now, long lastVideo)
{
    const long left = lastVideo + kVideoCoolDown - now;
    // A last time ahead of the clock (a clock set back) frees the offer.
    return now - lastVideo >= kVideoCoolDown || left < 0 || left > kVideoCoolDown;
}

std::string ShopLayer::videoOfferText(long now, long lastVideo)
{
    if (videoOfferReady(now, lastVideo)) {
        return "100";
    }
    // The ready case has returned, so left is between 1 and 600 here; 95 seconds reads "1:35".
    const long left = lastVideo + kVideoCoolDown - now;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%2ld", left / 60, left % 60);
    return text;
}

void ShopLayer::updatingShop(float)
{
    const TimeManager* const clock = TimeManager::getInstance();
    // These defaults stand until the network time has arrived: the button is disabled and the
    // label reads "WAIT".
    bool ready = false;
    std::string text = "WAIT";
    if (clock->timeReady) {
        const long now = clock->getCurrentTime();
        const long last = GameManager::getInstance()->videoPlayTime;
        ready = videoOfferReady(now, last);
        text = videoOfferText(now, last);
    }
    if (videoButton != nullptr) {
        videoButton->setEnabled(ready);
    }
    if (videoLabel_ != nullptr) {
        videoLabel_->setString(text);
    }
}

void ShopLayer::OnVideoClick()
{
    // The hub credits the video when the host reports it watched.
    NativeInterface::showUnityAdsVideo();
}

void ShopLayer::CloseThis()
{
    GameManager* const hub = GameManager::getInstance();
    // Cleared only if the hub still points at this popup, so closing it cannot drop the
    // registration of another shop.
    if (hub->shopLayer.get() == this) {
        hub->shopLayer = nullptr;
    }
    hub->playSoundEffect(SoundClick);
    if (keyboardListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener.get());
    }
    // Kept alive to the end of this call whoever held it last.
    const engine::RefPtr<ShopLayer> self(this);
    removeFromParentAndCleanup(true);
    // The opener's uiState decides where the focus returns. Any state other than these two is left
    // as it is. The title's raw overlayLayer pointer is reset only when it is this shop, so it
    // does not outlive the popup.
    if (hub->uiState == SCENE_TITLE_SHOP) {
        hub->uiState = SCENE_TITLE;
        if (Title* const title = hub->getTitleLayer(); title != nullptr && title->overlayLayer == this) {
            title->overlayLayer = nullptr;
        }
    } else if (hub->uiState == SCENE_GAME_OVER_SHOP) {
        hub->uiState = SCENE_GAME_OVER;
    }
}

void ShopLayer::onKeyReleased(engine::KeyCode, engine::Event*)
{
    // The title's and the HUD's own back keys decide what closes.
}

void ShopLayer::OnOfferwallReward(int coins)
{
    if (coins <= 0) {
        return;
    }
    // Credited now, so closing the shop or a second reward loses nothing.
    offerwallAmount = saturatingAdd(offerwallAmount, coins);
    writeInt(keys::CoinLeft, saturatingAdd(readInt(keys::CoinLeft), coins));
    scheduleOnce([this](float dt) { rewardLater(dt); }, 0.1f, "rewardLater");
}

// Reads the stored total again instead of adding offerwallAmount to the label, so two rewards of
// 50 that arrive before it runs appear together as 100, and an extra run changes nothing.
void ShopLayer::rewardLater(float)
{
    offerwallAmount = 0;
    UpdateCoinCount();
}

void ShopLayer::OnOfferwallClick()
{
    NativeInterface::showAdpopcornOfferwall();
}

} // namespace game
