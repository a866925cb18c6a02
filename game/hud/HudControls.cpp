// The battle as a whole: speed, the pause panel, leaving, restarting and the back key.
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "engine/time/Actions.h"
#include "engine/ui/Button.h"
#include "game/battle/HelloWorld.h"
#include "game/frontend/MyMessageBox.h"
#include "game/frontend/ShopLayer.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr int kShopZ = 1001;
constexpr int kTouchListenerPriority = 30;
constexpr float kCloseDelay = 0.01f;
// The key codes the hub keeps a held flag for, in flag order.
constexpr int kHeldKeyCodes[] = {6, 7, 8, 123, 124, 125, 126};

HelloWorld* battleLayer()
{
    return GameManager::getInstance()->getCurrentStageLayer();
}

void setKeyHeld(int code, bool held)
{
    bool* const flags = GameManager::getInstance()->keyHeld;
    for (size_t i = 0; i < std::size(kHeldKeyCodes); ++i) {
        if (kHeldKeyCodes[i] == code) {
            flags[i] = held;
        }
    }
}

} // namespace

// ---- speed ---------------------------------------------------------------------

// Forced changes click too; the button stays enabled at all times.
void HudLayer::changeSpeed()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    doubleSpeed = !doubleSpeed;
    if (speedButton != nullptr) {
        const char* const frame = doubleSpeed ? "2xPlay.png" : "1xPlay.png";
        speedButton->loadTextures(frame, frame, frame, engine::ui::TextureResType::Plist);
    }
    engine::Director::getInstance()->setTimeScale(doubleSpeed ? 2.0f : 1.0f);
}

// A set, never a toggle: a restore that finds the speed already where it should be leaves it.
void HudLayer::setDoubleSpeed(bool on)
{
    if (doubleSpeed != on) {
        changeSpeed();
    }
}

// ---- pause panel -----------------------------------------------------------------

void HudLayer::showPauseLayer()
{
    if (pausePanel == nullptr) {
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    flushStore();
    pausePanel->setVisible(true);
    if (HelloWorld* const battle = battleLayer()) {
        battle->pauseLayer();
    }
    hub->battleRunning = false;
    hub->uiState = SCENE_PAUSE;
}

void HudLayer::resumeGame()
{
    if (revivePanel != nullptr && revivePanel->isVisible()) {
        revivePanel->setVisible(false);
    }
    if (pausePanel == nullptr) {
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = battleLayer();
    // A share or a rating closed while the panel was up: the next wave starts now.
    if (waveRestartPending) {
        if (battle != nullptr) {
            battle->loadWaveSchedule();
            battle->startWaveSchedule();
        }
        ShowWave(checkpointWave, true);
        hub->playSoundEffect(SoundBattleMusic);
        waveRestartPending = false;
    }
    hub->playSoundEffect(SoundClick);
    pausePanel->setVisible(false);
    if (battle != nullptr) {
        battle->resumeLayer();
    }
    hub->battleRunning = true;
    hub->uiState = SCENE_BATTLE;
}

// ---- leaving -------------------------------------------------------------------------

void HudLayer::toMain()
{
    // One exit per battle: a second call in the same exit would pop the title.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    GameManager* const hub = GameManager::getInstance();
    setDoubleSpeed(false);
    HelloWorld* const battle = battleLayer();
    {
        // The coins, the charge and the kills of the battle land together.
        const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
        saveKillCountForSkill();
        hub->playSoundEffect(SoundClick);
        hub->playSoundEffect(SoundTitleMusic);
        if (battle != nullptr) {
            writeInt(keys::CoinLeft, battle->coins);
            // Every way out books the kills once (the game over may have done it already).
            battle->saveTotalEnemyKill();
        }
    }
    if (battle != nullptr) {
        battle->Dispose();
    }
    engine::Director* const director = engine::Director::getInstance();
    if (director->getSceneStackSize() > 1) {
        director->popScene();
    }
    hub->uiState = SCENE_PLAY_MENU;
    hub->setCurrentStageLayer(nullptr);
}

void HudLayer::toMainByPauseLayer()
{
    if (leaving_) {
        return;
    }
    const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
    if (HelloWorld* const battle = battleLayer()) {
        battle->saveTotalEnemyKill();
    }
    toMain();
}

// The game over stored the kills already; toMain books nothing twice.
void HudLayer::OnQuit()
{
    toMain();
}

void HudLayer::OnRestartFromCheckPoint()
{
    if (leaving_) {
        return;
    }
    leaving_ = true;
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    hub->newRun = false;
    if (HelloWorld* const battle = battleLayer()) {
        battle->saveTotalEnemyKill();
        battle->Dispose();
    }
    engine::Director* const director = engine::Director::getInstance();
    if (engine::Scene* const next = HelloWorld::scene(readInt(keys::CheckPoint) - 1)) {
        director->replaceScene(next);
        return;
    }
    // No level to restart on: back to the title.
    if (director->getSceneStackSize() > 1) {
        director->popScene();
    }
    hub->uiState = SCENE_PLAY_MENU;
    hub->setCurrentStageLayer(nullptr);
}

// ---- keys ----------------------------------------------------------------------------

void HudLayer::onKeyPressed(engine::KeyCode key, engine::Event*)
{
    engine::log("Key with keycode %d pressed", static_cast<int>(key));
}

void HudLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) {
        HelloWorld* const battle = battleLayer();
        switch (GameManager::getInstance()->uiState) {
        case SCENE_BATTLE:
            showPauseLayer();
            break;
        case SCENE_GAME_OVER:
        case SCENE_ENDING:
            break;
        case SCENE_TRAP_PLACING:
            // As a tap at the lower left corner: the placement ends there.
            if (battle != nullptr) {
                battle->touchBegan(engine::Vec2{0.0f, 0.0f});
            }
            break;
        case SCENE_UPGRADE:
            CloseUpgradeLayer();
            break;
        case SCENE_PAUSE:
            resumeGame();
            break;
        case SCENE_TUTORIAL:
            // The continue box after the clear closes as its buttons do, so the run goes on.
            if (battle != nullptr && battle->continueBoxOpen) {
                battle->onContinueGameClosed();
            } else if (battle != nullptr) {
                battle->onTutorialClosed();
            }
            break;
        default:
            break;
        }
    }
    engine::log("Key with keycode %d released", static_cast<int>(key));
}

void HudLayer::keyDown(int code)
{
    setKeyHeld(code, true);
}

void HudLayer::keyUp(int code)
{
    setKeyHeld(code, false);
}

// ---- built but unreached ---------------------------------------------------------------

void HudLayer::addListener()
{
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [](engine::Touch*, engine::Event*) {
        if (HelloWorld* const battle = battleLayer()) {
            battle->hudTouchHeld = true;
        }
        return true;
    };
    touchListener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    touchListener->onTouchEnded = [](engine::Touch*, engine::Event*) {
        if (HelloWorld* const battle = battleLayer()) {
            battle->hudTouchHeld = false;
        }
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        touchListener.get(), kTouchListenerPriority);
}

void HudLayer::removeUsedAssets()
{
    if (HelloWorld* const battle = battleLayer()) {
        battle->removeUsedAssets();
    }
    engine::EventDispatcher* const dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (touchListener) {
        dispatcher->removeEventListener(touchListener.get());
        touchListener = nullptr;
    }
    if (keyboardListener) {
        dispatcher->removeEventListener(keyboardListener.get());
        keyboardListener = nullptr;
    }
}

void HudLayer::toStageSelect(engine::Ref*, engine::ui::TouchEventType type)
{
    if (type == engine::ui::TouchEventType::Ended) {
        stageExitMode = 2;
        scheduleOnce([this](float dt) { closeSchedule(dt); }, kCloseDelay, "closeSchedule");
    }
}

void HudLayer::nextStage(engine::Ref*, engine::ui::TouchEventType type)
{
    if (type == engine::ui::TouchEventType::Ended) {
        stageExitMode = 0;
        scheduleOnce([this](float dt) { closeSchedule(dt); }, kCloseDelay, "closeSchedule");
    }
}

void HudLayer::retryStage(engine::Ref*, engine::ui::TouchEventType type)
{
    if (type == engine::ui::TouchEventType::Ended) {
        stageExitMode = 1;
        scheduleOnce([this](float dt) { closeSchedule(dt); }, kCloseDelay, "closeSchedule");
    }
}

// Whatever the mode: the stage screens it once chose between are gone.
void HudLayer::closeSchedule(float)
{
    if (leaving_) {
        return;
    }
    leaving_ = true;
    removeUsedAssets();
    engine::Director* const director = engine::Director::getInstance();
    if (director->getSceneStackSize() > 1) {
        director->popScene();
    }
}

void HudLayer::onReplayVideo() {}

void HudLayer::enableButtons(bool) {}

void HudLayer::showShopLayer()
{
    showPauseLayer();
    GameManager* const hub = GameManager::getInstance();
    if (engine::Node* const shop = hub->shopLayer.get()) {
        const engine::RefPtr<engine::Node> keep(shop);
        shop->removeFromParentAndCleanup(false);
        addChild(shop, kShopZ);
    }
    if (HelloWorld* const battle = battleLayer()) {
        battle->pauseLayer();
    }
}

// Nothing calls it: the built message box with two answers; either one resumes the battle.
void HudLayer::showDialog(const char* text, const char* firstAnswer, const char* secondAnswer)
{
    const engine::WeakPtr<HudLayer> self(this);
    MyMessageBox::getInstance()->showDialog(this, engine::CallFunc::create([self] {
                                                if (HudLayer* const hud = self.get()) {
                                                    hud->messageBoxClosed();
                                                }
                                            }),
                                            text, firstAnswer, secondAnswer);
    if (HelloWorld* const battle = battleLayer()) {
        battle->pauseLayer();
    }
}

void HudLayer::messageBoxClosed()
{
    if (HelloWorld* const battle = battleLayer()) {
        battle->resumeLayer();
    }
}

} // namespace game
