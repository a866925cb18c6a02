// The start popup, the new-game confirmation and the loading screen.
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/battle/HelloWorld.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Title.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

void click()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
}

void setUiState(int state)
{
    GameManager::getInstance()->uiState = state;
}

// A localised text in the language's own font.
void setLocalised(engine::ui::Text* label, int key)
{
    // A label that was not found in its layout is skipped, so the screen still opens without its
    // text.
    if (label == nullptr) {
        return;
    }
    const LanguageManager* const strings = LanguageManager::getInstance();
    // Key 0 of the language table holds a font name, not a text to show. Real texts start at other
    // keys.
    label->setFontName(strings->getStringForKey(0));
    label->setString(strings->getStringForKey(key));
}

} // namespace

// Turns the stored checkpoint into the zero-based startWave: 57 gives 56, and 200 is moved back to
// 190 and gives 189.
int Title::continueStartWave(int checkPoint)
{
    // A boss wave is not a place to come back to: start ten waves before it.
    const int wave = checkPoint % 100 == 0 ? checkPoint - 10 : checkPoint;
    return wave - 1;
}

void Title::TouchToPlay()
{
    click();
    if (startPopup != nullptr) {
        startPopup->setVisible(true);
    }
    showPlaySubMenus(false);
    setUiState(SCENE_START_POPUP);
}

void Title::Play()
{
    click();
    // showPlaySubMenus ends by setting SCENE_START_POPUP, so the play menu's own state must be set
    // after it.
    showPlaySubMenus(true);
    setUiState(SCENE_PLAY_MENU);
}

void Title::showPlaySubMenus(bool show)
{
    for (const char* name : {"playLinker", "playContinue", "playNew"}) {
        if (engine::ui::Widget* const widget = startPopupChild(name)) {
            widget->setVisible(show);
        }
    }
    // The continue button follows the stored flag, which PlayNewOK sets, so it can be tapped only
    // once a run has been started.
    if (engine::ui::Widget* const resume = startPopupChild("playContinue")) {
        resume->setEnabled(readBool(keys::ContinueAvailable));
    }
    setUiState(SCENE_START_POPUP);
}

void Title::CloseStartPopup()
{
    click();
    if (startPopup != nullptr) {
        startPopup->setVisible(false);
    }
    setUiState(SCENE_TITLE);
}

void Title::PlayContinue()
{
    click();
    GameManager::getInstance()->newRun = false;
    startWave = continueStartWave(readInt(keys::CheckPoint));
    // Closing comes first because both calls write uiState. The other way round it would read
    // SCENE_TITLE while the loading screen is up.
    CloseStartPopup();
    ShowLoadingScene();
}

// Only opens the confirmation. Nothing is stored or reset until PlayNewOK, so cancelling leaves
// the old run as it was.
void Title::PlayNew()
{
    click();
    messagePopup = engine::ui::loadLayout(kMessageBoxFile);
    engine::Node* const panel = findWidget<engine::ui::Widget>(messagePopup, "panel", kMessageBoxFile);
    messagePopup->setPositionX((winSize.width - messagePopup->getContentSize().width) / 2);
    addChild(messagePopup);
    onClick(findWidget<engine::ui::Button>(messagePopup, "block", kMessageBoxFile), [this] { PlayNewCancel(); });
    onClick(findWidget<engine::ui::Button>(panel, "close", kMessageBoxFile), [this] { PlayNewCancel(); });
    onClick(findWidget<engine::ui::Button>(panel, "ok", kMessageBoxFile), [this] { PlayNewOK(); });
    setLocalised(findWidget<engine::ui::Text>(panel, "label", kMessageBoxFile), 1);
    setUiState(SCENE_NEW_GAME_CONFIRM);
}

// Returns to the play menu, from which the confirmation was opened, with its buttons still
// showing.
void Title::PlayNewCancel()
{
    click();
    if (messagePopup != nullptr) {
        messagePopup->removeFromParentAndCleanup(true);
        messagePopup = nullptr;
    }
    setUiState(SCENE_PLAY_MENU);
}

// Clears the records of the previous run, closes both popups and starts from the first wave.
void Title::PlayNewOK()
{
    click();
    writeInt(keys::TotalCoinSpent, 0);
    writeBool(keys::ContinuedGame, false);
    if (messagePopup != nullptr) {
        messagePopup->removeFromParentAndCleanup(true);
        messagePopup = nullptr;
    }
    GameManager::getInstance()->newRun = true;
    writeBool(keys::ClearCountReadyToAdd, true);
    writeBool(keys::ContinueAvailable, true);
    // Starting over from beyond kVeteranCheckPoint counts once towards achievement 0. The
    // checkpoint drops to 1 at the same time, so another new game adds nothing until the player
    // has passed that mark again. At or below the mark the checkpoint is kept.
    if (readInt(keys::CheckPoint) > kVeteranCheckPoint) {
        writeInt(keys::CheckPoint, 1);
        const std::string key = keyName(keys::Achievement, 0);
        const int count = saturatingAdd(readInt(key, keys::Achievement), 1);
        writeInt(key, count);
        NativeInterface::sendAchievement(GameConfig::get().achievementIds[0].c_str(), count);
    }
    writeBool(keys::AntiairUsed, false);
    writeBool(keys::TrapUsed, false);
    CloseStartPopup();
    ShowLoadingScene();
    // Setting this after ShowLoadingScene is in time, because LoadSceneLater reads it only when
    // the kLoadingSeconds timer fires.
    startWave = 0;
}

void Title::ShowLoadingScene()
{
    loadingLayer = engine::ui::loadLayout(kLoadingFile);
    loadingLayer->setPositionX((winSize.width - loadingLayer->getContentSize().width) / 2);
    engine::ui::doLayout(loadingLayer);
    if (engine::Node* const backing = findWidget<engine::ui::Button>(loadingLayer, "Button_1", kLoadingFile)) {
        const float width = backing->getContentSize().width;
        // Stretches the backing to the window's width: 320 in a window of 640 gives 2. A width of
        // zero would be a division by zero.
        if (width > 0) {
            backing->setScaleX(winSize.width / width);
        }
    }
    // For a random number that is not negative, this gives a key from kFirstTipKey to kFirstTipKey
    // + kTipCount - 1.
    const int tip = kFirstTipKey + engine::randomInt() % kTipCount;
    setLocalised(findWidget<engine::ui::Text>(loadingLayer, "lblTip", kLoadingFile), tip);
    addChild(loadingLayer);
    scheduleOnce([this](float dt) { LoadSceneLater(dt); }, kLoadingSeconds, "LoadSceneLater");
    setUiState(SCENE_LOADING);
}

// Removes the loading screen before the battle goes on top, since the title stays beneath a pushed
// scene and would otherwise still be covered on return. The log counts waves from 1, while the
// battle gets the zero-based number.
void Title::LoadSceneLater(float)
{
    if (loadingLayer != nullptr) {
        loadingLayer->removeFromParentAndCleanup(true);
        loadingLayer = nullptr;
    }
    engine::log("start battle at wave %d", startWave + 1);
    if (engine::Scene* const battle = HelloWorld::scene(startWave)) {
        engine::Director::getInstance()->pushScene(battle);
    }
}

} // namespace game
