// The game-over panel with the run's statistics and a tip, its four buttons, and the video reward
// that a finished video brings back to it (or to the shop opened over it).
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "game/battle/HelloWorld.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/MyMessageBox.h"
#include "game/frontend/ShopLayer.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/services/TimeManager.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr const char* kGameOverLayout = "GameOverScene.csb";
// The slide runs for 0.55 seconds; kSlideRate is the easing rate handed to EaseOut, not a speed in
// units per second.
constexpr float kSlideSeconds = 0.55f;
constexpr float kSlideRate = 5.0f;
// Tips are language strings with consecutive keys. A remainder of 0 to 11 added to the base
// selects keys 18 to 29, so the two constants have to change together with the string table.
constexpr int kTipBase = 18;
constexpr int kTipCount = 12;
constexpr float kTipFontSize = 30.0f;
constexpr int kVideoStarsNeeded = 10;
// A video started from the panel pays the base plus a remainder below the spread, so 300 to 499
// coins. The shop pays the flat kShopReward instead.
constexpr int kPanelReward = 300;
constexpr int kPanelRewardSpread = 200;
constexpr int kShopReward = 100;
constexpr float kFlourishSeconds = 3.0f;

// Formats as minutes, seconds and hundredths, cutting off rather than rounding: 125.5 seconds
// gives s = 125 and hundredths = 12550 % 100 = 50, hence "02:05:50". Minutes do not roll over into
// hours, so 3600 seconds reads "60:00:00".
std::string playTimeText(float playSeconds)
{
    const int s = static_cast<int>(playSeconds);
    const int hundredths = static_cast<int>(playSeconds * 100) % 100;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 60, s % 60, hundredths);
    return text;
}

} // namespace

// Builds the panel below the screen, fills it from the arguments and from stored values, then
// slides it in. The star count is raised before the video button reads it, and uiState is set at
// the end because OnVideoEnded() uses it to tell the panel from the shop.
void HudLayer::ShowGameOverLayer(int fromWave, int toWave, int coinsEarned, int coinsSpent, int kills,
                                 float playSeconds)
{
    // The speed button runs the same changeSpeed(), so the guard keeps a game already at normal
    // speed from being switched by the panel opening.
    if (doubleSpeed) {
        changeSpeed();
    }
    saveKillCountForSkill();
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    engine::log("game over panel %d..%d earned %d spent %d kills %d", fromWave, toWave, coinsEarned, coinsSpent,
                kills);

    engine::Node* const root = engine::ui::loadLayout(kGameOverLayout);
    root->setName("gameOverPanel");
    const float w = root->getContentSize().width;
    const float x = winSize.width / 2 - w / 2;
    // One full window height below its resting place, which puts the panel out of view until the
    // MoveTo further down brings it to y = 0 at the same x.
    root->setPosition(x, -winSize.height);
    // Counts this game over towards the video before the button is set up below: a stored 9
    // becomes 10 here and unlocks the button on this very panel. The sum saturates instead of
    // wrapping round.
    writeInt(keys::StarToSeeVideoAds, saturatingAdd(readInt(keys::StarToSeeVideoAds), 1));

    const LanguageManager& text = *LanguageManager::getInstance();
    engine::Label* const tip = engine::Label::createWithTTF(
        text.getStringForKey(kTipBase + engine::randomInt() % kTipCount), text.getStringForKey(0), kTipFontSize);
    tip->setName("tip");
    tip->setHorizontalAlignment(engine::TextHAlign::Left);
    tip->setVerticalAlignment(engine::TextVAlign::Top);
    root->addChild(tip);
    tip->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    // The text gets the window's width rather than the panel's. Anchored at its bottom centre on w
    // / 2, it is still centred on the screen, because the panel itself is centred there.
    tip->setWidth(winSize.width);
    tip->setPosition(engine::Vec2{w / 2, 10.0f});
    addChild(root);

    const auto label = [root](const char* name) {
        return findWidget<engine::ui::TextBMFont>(root, std::string("panel/") + name, kGameOverLayout);
    };
    setText(label("lblFrom"), std::to_string(fromWave));
    setText(label("lblTo"), std::to_string(toWave));
    setText(label("lblEnemy"), std::to_string(kills));
    setText(label("lblEarned"), std::to_string(coinsEarned));
    setText(label("lblSpent"), std::to_string(coinsSpent));
    setText(label("lblTime"), playTimeText(playSeconds));
    // This label shows the stored checkpoint, not toWave, so it can differ from the range shown by
    // lblFrom and lblTo.
    setText(label("lblWave"), "WAVE " + std::to_string(readInt(keys::CheckPoint)));
    onClick(findWidget<engine::ui::Widget>(root, "panel/quit", kGameOverLayout), [this] { OnQuit(); });
    onClick(findWidget<engine::ui::Widget>(root, "panel/restart", kGameOverLayout),
            [this] { OnRestartFromCheckPoint(); });

    root->runAction(
        engine::EaseOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{x, 0.0f}), kSlideRate));
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(kGameOverLayout);
    // The layout's own animation runs on the same node as the slide, so both play at once; it
    // loops from frame 0 for as long as the panel lives.
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);

    engine::ui::Button* const video = findWidget<engine::ui::Button>(root, "btnVideo", kGameOverLayout);
    onClick(video, [this] { OnVideoClick(); });
    // Kept so that OnVideoEnded() can place its flourish where the button stood and then take the
    // button away. It is stored even when the lookup found nothing, and the reader tests for that.
    gameOverVideoButton = video;
    const int videoStars = readInt(keys::StarToSeeVideoAds);
    if (video != nullptr) {
        const bool ready = videoStars >= kVideoStarsNeeded;
        video->setEnabled(ready);
        video->setBright(ready);
        // With 4 stars stored the label reads "6 to go". In this branch videoStars is below the
        // limit, so the number shown is at least 1.
        if (!ready) {
            auto* const toGo = findWidget<engine::ui::TextBMFont>(root, "btnVideo/label", kGameOverLayout);
            setText(toGo, std::to_string(kVideoStarsNeeded - videoStars) + " to go");
            if (auto* const star = findWidget<engine::Sprite>(root, "btnVideo/label/sprite", kGameOverLayout)) {
                star->setSpriteFrame("blueStar.png");
                star->setScale(1.0f);
            }
        }
    }
    onClick(findWidget<engine::ui::Widget>(root, "btnShop", kGameOverLayout), [this] { OnShopClick(); });
    hub->uiState = SCENE_GAME_OVER;
}

// Only starts the video. Nothing is paid here; the coins and the reset of the star count wait for
// OnVideoEnded().
void HudLayer::OnVideoClick()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    NativeInterface::showUnityAdsVideo();
}

void HudLayer::OnShopClick()
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    addChild(ShopLayer::create());
    // While this state is set, a finished video is paid as a shop video: flat reward, star count
    // untouched, cool-down restarted.
    hub->uiState = SCENE_GAME_OVER_SHOP;
}

// Pays for a finished video. The amount depends on where it was started, but both ways share the
// same path for the money: add to the stored count, then copy the sum to the battle and the
// labels.
void HudLayer::OnVideoEnded()
{
    engine::log("Hudlyaer::OnVideoEnded");
    GameManager* const hub = GameManager::getInstance();
    const bool fromShop = hub->uiState == SCENE_GAME_OVER_SHOP;
    int reward = kShopReward;
    if (!fromShop) {
        // The panel's video uses up the collected stars, so ten more game overs are needed for the
        // next one. A shop video leaves the count alone.
        writeInt(keys::StarToSeeVideoAds, 0);
        reward = kPanelReward + engine::randomInt() % kPanelRewardSpread;
        // The flourish needs the button; a reward after it went is paid all the same.
        if (engine::ui::Button* const button = gameOverVideoButton.get()) {
            engine::Sprite* const coin = engine::Sprite::createWithSpriteFrameName("coin0.png");
            coin->setName("videoReward");
            // The coin goes to the button's parent, not to the button, because the button is
            // removed a few lines down and would take its children with it.
            button->getParent()->addChild(coin);
            coin->setPosition(button->getPosition() + engine::Vec2{-button->getContentSize().width / 2, -15.0f});
            engine::Label* const amount = engine::Label::createWithBMFont("boldPixelFont.fnt", std::to_string(reward));
            amount->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
            const engine::Size coinSize = coin->getContentSize();
            amount->setPosition(engine::Vec2{coinSize.width + 5, coinSize.height / 2});
            // As a child of the coin, the amount grows and rises with it, so only the coin needs
            // the two actions. They run side by side over the same three seconds.
            coin->addChild(amount);
            coin->runAction(engine::ScaleBy::create(kFlourishSeconds, 3.0f));
            coin->runAction(engine::MoveBy::create(kFlourishSeconds, engine::Vec2{0.0f, 30.0f}));
            // Comes after the last use of the button's position, size and parent.
            button->removeFromParentAndCleanup(true);
        }
        gameOverVideoButton = nullptr;
    }
    const int sum = saturatingAdd(readInt(keys::CoinLeft), reward);
    // The store has to be written before updateCoinCount(), which reads the count back from it and
    // would otherwise put the old value into the label and the battle.
    writeInt(keys::CoinLeft, sum);
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->coins = sum;
    }
    updateCoinCount();
    if (fromShop) {
        if (ShopLayer* const shop = hub->shopLayer.get()) {
            shop->UpdateCoinCount();
        }
        // The shop video's cool-down starts now.
        hub->videoPlayTime = static_cast<int>(TimeManager::getInstance()->getCurrentTime());
        // Stores the value already cut to an int, so the saved time and the one in memory are
        // equal.
        writeDouble(keys::VideoPlayTime, hub->videoPlayTime);
    }
    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(sum));
    }
}

// ---- operations nothing reaches -----------------------------------------------------------

void HudLayer::onFreeCoin(engine::Ref*, engine::ui::TouchEventType type)
{
    if (type == engine::ui::TouchEventType::Ended) {
        GameManager::getInstance()->showVideo();
    }
}

void HudLayer::videoDone()
{
    if (HudLayer* const hud = GameManager::getInstance()->getHudLayer()) {
        hud->scheduleOnce([hud](float dt) { hud->closeVideoDone(dt); }, 0.05f, "closeVideoDone");
    }
}

void HudLayer::videoFailed()
{
    if (HudLayer* const hud = GameManager::getInstance()->getHudLayer()) {
        hud->scheduleOnce([hud](float dt) { hud->closeVideoFailed(dt); }, 0.1f, "closeVideoFailed");
    }
}

void HudLayer::closeVideoDone(float)
{
    engine::Node* const box = waitBox.get();
    if (box == nullptr || box->getParent() == nullptr) {
        return;
    }
    engine::Sprite* const coin = engine::Sprite::createWithSpriteFrameName("coin.png");
    coin->setPosition(box->getPosition() + engine::Vec2{-40.0f, 0.0f});
    engine::Label* const plus = engine::Label::createWithTTF("+100", "bitdust2.ttf", 30.0f);
    plus->setPosition(engine::Vec2{80.0f, 19.0f});
    coin->addChild(plus);
    box->getParent()->addChild(coin);
    box->removeFromParentAndCleanup(true);
    waitBox = nullptr;
}

void HudLayer::closeVideoFailed(float)
{
    engine::Node* const box = waitBox.get();
    if (box == nullptr || box->getParent() == nullptr) {
        return;
    }
    engine::Label* const failed = engine::Label::createWithTTF("ADS FAILED", "bitdust2.ttf", 30.0f);
    failed->setPosition(box->getPosition());
    box->getParent()->addChild(failed);
    box->removeFromParentAndCleanup(true);
    waitBox = nullptr;
}

void HudLayer::shareFacebook()
{
    scheduleOnce([this](float dt) { facebookSafe(dt); }, 0.1f, "facebookSafe");
}

void HudLayer::facebookSafe(float) {}

void HudLayer::playCoinSoundLater()
{
    GameManager::getInstance()->playSoundEffect(SoundCoin);
}

void HudLayer::closeWaitMessageBoxLater()
{
    scheduleOnce([this](float dt) { closeWaitMessageBox(dt); }, 0.01f, "closeWaitMessageBox");
}

void HudLayer::closeWaitMessageBoxLaterAndShowSucess()
{
    scheduleOnce([this](float dt) { closeWaitMessageBoxAndShowSuccess(dt); }, 0.01f,
                 "closeWaitMessageBoxAndShowSuccess");
}

void HudLayer::closeWaitMessageBox(float)
{
    MyMessageBox* const box = MyMessageBox::getInstance();
    if (engine::Node* const shown = box->jsonBox.get()) {
        shown->removeFromParentAndCleanup(true);
    }
    box->jsonBox = nullptr;
}

void HudLayer::closeWaitMessageBoxAndShowSuccess(float dt)
{
    closeWaitMessageBox(dt);
}

} // namespace game
