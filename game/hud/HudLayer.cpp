#include "game/hud/HudLayer.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/storage/KeyValueStore.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr float kLabelFontSize = 30.0f;

} // namespace

HudLayer* HudLayer::create()
{
    return engine::createAutoreleased<HudLayer>();
}

bool HudLayer::init()
{
    return engine::Layer::init();
}

void HudLayer::initializeSreen(int lives)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (coinLabel == nullptr) {
        coinLabel = engine::Label::createWithSystemFont("0", "", kLabelFontSize);
        coinLabel->setName("coinLabel");
        coinLabel->setPosition(win.width - 120, win.height - 40);
        addChild(coinLabel);
    }
    if (waveLabel == nullptr) {
        waveLabel = engine::Label::createWithSystemFont("WAVE 0", "", kLabelFontSize);
        waveLabel->setName("waveLabel");
        waveLabel->setPosition(win.width / 2, win.height - 40);
        addChild(waveLabel);
    }
    if (starLabel == nullptr) {
        starLabel = engine::Label::createWithBMFont("boldPixelFont.fnt",
                                                    std::to_string(GameManager::getInstance()->GetStarCount()));
        starLabel->setName("starLabel");
        starLabel->setPosition(120, win.height - 40);
        addChild(starLabel);
    }
    GameManager* const hub = GameManager::getInstance();
    std::fill(std::begin(hub->keyHeld), std::end(hub->keyHeld), false);
    // The SHADOW charge carries over from the last battle.
    shadowKillCount_ = readInt(keys::ShadowKillCount);
    doubleSpeed = false;
    setLife(lives);
}

void HudLayer::setLife(int) {}

void HudLayer::toMain()
{
    // One exit per battle: a second call in the same exit would pop the title.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    GameManager* const hub = GameManager::getInstance();
    if (doubleSpeed) {
        changeSpeed();
    }
    writeInt(keys::ShadowKillCount, shadowKillCount_);
    hub->playSoundEffect(SoundClick);
    hub->playSoundEffect(SoundTitleMusic);
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        writeInt(keys::CoinLeft, battle->coins);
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
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->saveTotalEnemyKill();
    }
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
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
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

void HudLayer::showPauseLayer()
{
    GameManager* const hub = GameManager::getInstance();
    hub->saveCoin();
    hub->playSoundEffect(SoundClick);
    flushStore();
    std::fill(std::begin(hub->keyHeld), std::end(hub->keyHeld), false);
    hub->battleRunning = false;
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->pauseLayer();
    }
    hub->uiState = SCENE_PAUSE;
    engine::log("pause panel");
}

void HudLayer::showReviveLayer()
{
    GameManager* const hub = GameManager::getInstance();
    hub->saveCoin();
    std::fill(std::begin(hub->keyHeld), std::end(hub->keyHeld), false);
    hub->battleRunning = false;
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->pauseLayer();
    }
    engine::log("rebirth panel");
}

void HudLayer::changeSpeed()
{
    // Forced changes click too.
    GameManager::getInstance()->playSoundEffect(SoundClick);
    doubleSpeed = !doubleSpeed;
    engine::Director::getInstance()->setTimeScale(doubleSpeed ? 2.0f : 1.0f);
}

void HudLayer::ShowWave(int wave, bool withCheckpointMark)
{
    engine::log("wave banner %d%s", wave, withCheckpointMark ? " (checkpoint)" : "");
}

// Until the checkpoint popup exists, its stand-in closes itself after this long.
constexpr float kCheckPointStandInSeconds = 2.0f;

void HudLayer::ShowCheckPoint(int wave)
{
    engine::log("checkpoint %d", wave);
    if (doubleSpeed) {
        changeSpeed();
    }
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->pauseLayer();
    }
    checkpointWave_ = wave;
    if (readInt(keys::HighScore) < wave) {
        writeInt(keys::HighScore, wave);
    }
    scheduleOnce([this](float) { closeCheckPoint(); }, kCheckPointStandInSeconds, "checkpointClose");
}

void HudLayer::closeCheckPoint()
{
    HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    if (battle == nullptr || battle->runEnded) {
        return;
    }
    battle->resumeLayer();
    battle->loadWaveSchedule();
    battle->startWaveSchedule();
    ShowWave(checkpointWave_, true);
    GameManager::getInstance()->playSoundEffect(SoundBattleMusic);
}

void HudLayer::ShowGameClearLayer(int fromWave, int toWave, float)
{
    engine::log("game clear %d..%d", fromWave, toWave);
}

void HudLayer::continueGame()
{
    engine::log("continue after the clear");
}

void HudLayer::showEnding()
{
    engine::log("ending");
}

void HudLayer::ShowNewMonster(int kind, float)
{
    engine::log("new monster %d", kind);
}

void HudLayer::ShowGameOverLayer(int fromWave, int toWave, int coinsEarned, int coinsSpent, int kills, float)
{
    if (doubleSpeed) {
        changeSpeed();
    }
    writeInt(keys::ShadowKillCount, shadowKillCount_);
    GameManager::getInstance()->playSoundEffect(SoundClick);
    writeInt(keys::StarToSeeVideoAds, saturatingAdd(readInt(keys::StarToSeeVideoAds), 1));
    GameManager::getInstance()->uiState = SCENE_GAME_OVER;
    engine::log("game over panel %d..%d earned %d spent %d kills %d", fromWave, toWave, coinsEarned, coinsSpent,
                kills);
}

void HudLayer::ShowUpgradeLayer(const engine::Vec2&, const engine::Vec2& tile, const engine::Vec2&)
{
    GameManager* const hub = GameManager::getInstance();
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->pauseLayer();
    }
    upgradeTile_ = tile;
    hub->uiState = SCENE_UPGRADE;
    engine::log("upgrade panel %d_%d", static_cast<int>(tile.x), static_cast<int>(tile.y));
}

void HudLayer::ShowWrongRect()
{
    engine::log("wrong tile");
}

void HudLayer::HideTrapInfo() {}

void HudLayer::showReviveResult()
{
    engine::log("rebirth result");
}

void HudLayer::showTalk(const char* text)
{
    engine::log("talk: %s", text != nullptr ? text : "");
}

void HudLayer::ShowTutorialHelper(int mode, const engine::Vec2&)
{
    engine::log("tutorial pointer %d", mode);
}

void HudLayer::HideTutrorialHelper() {}

void HudLayer::UpdateTrapButton() {}

void HudLayer::trapButtonClicked(int kind)
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    HelloWorld* const battle = hub->getCurrentStageLayer();
    if (battle == nullptr || !isValidTrapKind(kind)) {
        return;
    }
    if (hub->GetCoin() < hub->GetTrapPrice(kind)) {
        ShowNotEnoughCoinLabel();
        return;
    }
    battle->showGuide(kind);
    battle->pauseLayer();
    HideTutrorialHelper();
    hub->uiState = SCENE_TRAP_PLACING;
    engine::log("trap button %d", kind);
}

void HudLayer::ShowNotEnoughCoinLabel()
{
    engine::log("not enough coins");
}

void HudLayer::UpgradeTrapClick()
{
    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = hub->getCurrentStageLayer();
    if (battle == nullptr || battle->GetTrap(upgradeTile_) == nullptr) {
        return;
    }
    const int price = hub->GetUpgradePrice(upgradeTile_);
    if (hub->GetCoin() < price) {
        hub->playSoundEffect(SoundRefused);
        ShowNotEnoughCoinLabel();
        return;
    }
    hub->AddCoin(-price);
    battle->pendingCoinSpend = saturatingAdd(battle->pendingCoinSpend, price);
    battle->UpgradeTrap(upgradeTile_);
    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(battle->coins));
    }
    hub->playSoundEffect(SoundClick);
    hub->playSoundEffect(SoundCoin);
}

void HudLayer::SellTrapOk()
{
    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = hub->getCurrentStageLayer();
    // The trap may have ended by itself while the refund box was open.
    const Trap* const trap = battle != nullptr ? battle->GetTrap(upgradeTile_) : nullptr;
    if (trap == nullptr) {
        return;
    }
    const int refund = static_cast<int>(static_cast<long long>(trap->trapValue) * 60 / 100);
    // The cleared record and the refunded coins are one write.
    const engine::StoreTransaction sale(*engine::KeyValueStore::getInstance());
    battle->SellTrap(upgradeTile_);
    hub->AddCoin(refund);
    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(battle->coins));
    }
    UpdateTrapButton();
    battle->SaveTrap(upgradeTile_, -1, 0);
    // The refund is in hand at once: a battle left without a wave start keeps it.
    writeInt(keys::CoinLeft, battle->coins);
    battle->resumeLayer();
    hub->uiState = SCENE_BATTLE;
}

void HudLayer::onReviveClick() {}

void HudLayer::addKillCountToSkillButton(int kills)
{
    shadowKillCount_ = saturatingAdd(shadowKillCount_, kills);
}

void HudLayer::onShadowClick() {}

void HudLayer::updateShadowButton(float) {}

void HudLayer::addStar()
{
    GameManager::getInstance()->AddStarCount(1);
    UpdateTrapButton();
}

void HudLayer::updateCoinCount()
{
    const int coins = readInt(keys::CoinLeft);
    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(coins));
    }
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->coins = coins;
    }
}

void HudLayer::OnVideoEnded()
{
    engine::log("battle video reward");
}

void HudLayer::videoFailed() {}

} // namespace game
