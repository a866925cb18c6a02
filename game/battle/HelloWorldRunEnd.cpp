#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/bridge/NativeInterface.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr int kTotalKillsAchievement = 3;
constexpr int kGameOverTutorialText = 5;
constexpr int kContinueText = 36;

} // namespace

void HelloWorld::gameOver()
{
    engine::log("game over");
    pauseLayer();
    if (hero) {
        lastHeroPosition = hero->getPosition();
    }
    runEnded = true;
    GameManager* const hub = GameManager::getInstance();
    hub->battleRunning = false;

    // Nothing in the field moves, hits or counts down from here on.
    unschedule("gravityUpdate");
    for (Droppable* body : enemyMissiles) {
        body->removeFromParent();
    }
    enemyMissiles.clear();

    if (hero) {
        hero->stopFootStep();
    }
    hub->playSoundEffect(SoundGameOverMusic);
    engine::log("game over 1");

    {
        // The run's coins, spending and kills land together or not at all.
        const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
        writeInt(keys::TotalCoinSpent, saturatingAdd(readInt(keys::TotalCoinSpent), pendingCoinSpend));
        pendingCoinSpend = 0;
        writeInt(keys::CoinLeft, coins);
        saveTotalEnemyKill();
    }
    engine::log("game over 4");

    if (HudLayer* const hudLayer = hud.get()) {
        hudLayer->ShowGameOverLayer(startWave + 1, waveCounter - 1, coinsEarned, coinsSpentInBattle(), killCount,
                                    playTime);
    }
    engine::log("game over 5");

    if (!readBool(keys::TutorialGameOver)) {
        writeBool(keys::TutorialGameOver, true);
        showTutorial(LanguageManager::getInstance()->getStringForKey(kGameOverTutorialText).c_str());
        pauseLayer();
        hub->uiState = SCENE_TUTORIAL;
    }
    engine::log("game over 6");
    flushStore();
}

// Every way out of a battle calls this; only the first call adds the kills.
void HelloWorld::saveTotalEnemyKill()
{
    if (killsCounted) {
        return;
    }
    killsCounted = true;
    const int total = saturatingAdd(readInt(keys::TotalEnemyKill), killCount);
    writeInt(keys::TotalEnemyKill, total);
    writeInt(keyName(keys::Achievement, kTotalKillsAchievement), total);
    engine::log("game over 2");
    const GameConfig& config = GameConfig::get();
    NativeInterface::postScore(total, config.killLeaderboard.c_str());
    engine::log("game over 3");
    NativeInterface::sendAchievement(config.achievementIds[kTotalKillsAchievement].c_str(), total);
}

// The growth of the stored total since the stage was set: refunds and video coins do not make it
// smaller, as coins in hand would.
int HelloWorld::coinsSpentInBattle() const
{
    const long long total = static_cast<long long>(readInt(keys::TotalCoinSpent)) + pendingCoinSpend;
    return static_cast<int>(std::clamp(total - totalSpentAtStart, 0LL, static_cast<long long>(INT_MAX)));
}

int HelloWorld::getAchievementTotal(int id) const
{
    static constexpr int kGoals[] = {5, 70, 50, 100000, 15};
    constexpr int count = static_cast<int>(sizeof(kGoals) / sizeof(kGoals[0]));
    return id >= 0 && id < count ? kGoals[id] : 0;
}

void HelloWorld::continueGame()
{
    // The wave loop does not stop at the clear again in this run.
    writeBool(keys::ContinuedGame, true);
    if (tutorialBox) {
        tutorialBox->removeFromParentAndCleanup(true);
        tutorialBox = nullptr;
    }
    if (!openMessageBox(LanguageManager::getInstance()->getStringForKey(kContinueText),
                        &HelloWorld::onContinueGameClosed)) {
        // Without its box the run goes on as if it had been closed.
        scheduleOnce([this](float) { onContinueGameClosed(); }, 0.0f, "continueBoxMissing");
    } else {
        continueBoxOpen = true;
    }
    pauseLayer();
    GameManager::getInstance()->uiState = SCENE_TUTORIAL;
}

void HelloWorld::onContinueGameClosed()
{
    if (tutorialBox) {
        tutorialBox->removeFromParentAndCleanup(true);
        tutorialBox = nullptr;
    }
    continueBoxOpen = false;
    GameManager::getInstance()->uiState = SCENE_BATTLE;
    resumeLayer();
    runEnded = false;
    startWaveSchedule();
}

} // namespace game
