// Rewards granted by the host (finished videos, offerwall coins), routed by the
// screen that has the focus when they arrive; the small achievement store and
// the experience curve.
#include <algorithm>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "game/battle/HelloWorld.h"
#include "game/fortress/Fortress.h"
#include "game/frontend/ShopLayer.h"
#include "game/frontend/Title.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "game/services/TimeManager.h"

namespace game {

namespace {

constexpr int kTitleVideoCoins = 500;
constexpr int kShopVideoCoins = 100;
constexpr int kFortressVideoStars = 10;
// The HUD's own amounts, paid here only when its screen is gone.
constexpr int kGameOverVideoCoins = 300;
// Exclusive bound of the random extra: a draw of 0 to 199 on top of 300 pays between 300 and 499
// coins.
constexpr int kGameOverVideoSpread = 200;
constexpr int kGameOverShopVideoCoins = 100;

// Going from level L to L + 1 takes 37 x L experience, so each level is 37 longer than the one
// before.
constexpr int kExpPerLevel = 37;
constexpr int kMaxGameLevel = 100;

// States in which a finished video is paid through the HUD, or by the fixed amounts above once the
// HUD is gone.
bool isBattleVideoState(int state)
{
    return state == SCENE_GAME_OVER || state == SCENE_GAME_OVER_SHOP || state == SCENE_TUTORIAL;
}

bool isBattleShopState(int state)
{
    return state == SCENE_PAUSE || state == SCENE_UPGRADE;
}

// The title layer can exist while another scene is showing, so a non-null pointer is not enough:
// its scene must be the one running.
bool isTitleRunning(const Title* title)
{
    const engine::Scene* const running = engine::Director::getInstance()->getRunningScene();
    return title != nullptr && running != nullptr && title->getScene() == running;
}

// Experience needed to reach a level from nothing.
int experienceOfLevel(int level)
{
    // Sum of the steps before the level: level 3 needs 37 + 74 = 111, and 37 x 3 x 2 / 2 gives the
    // same. One of two neighbouring numbers is even, so the division is exact.
    return kExpPerLevel * level * (level - 1) / 2;
}

} // namespace

// Adds to the battle's count when there is one, otherwise to the stored count, and writes the new
// total to CoinLeft either way. Returns that total. It updates no label, so callers refresh
// whichever screen shows coins.
int GameManager::creditCoins(int amount)
{
    engine::KeyValueStore& store = *engine::KeyValueStore::getInstance();
    int total = 0;
    {
        const engine::StoreTransaction tx(store);
        if (HelloWorld* const battle = getCurrentStageLayer()) {
            // The battle's count is ahead of the store; the store follows it, never the reverse.
            battle->coins = saturatingAdd(battle->coins, amount);
            total = battle->coins;
        } else {
            total = saturatingAdd(readInt(keys::CoinLeft), amount);
        }
        writeInt(keys::CoinLeft, total);
    }
    // Flushed after the inner scope has closed, so the transaction object is already destroyed by
    // then.
    store.flush();
    return total;
}

// Pays one reward, chosen by the first branch that matches, so the order of the tests matters.
// Battle states come first, even with a shop open; the title pays only when no shop exists; the
// fortress pays stars; an open shop takes what is left. A state that matches none pays nothing.
void GameManager::showVideoDone()
{
    engine::log("video finished in ui state %d", uiState);
    ShopLayer* const shop = shopLayer.get();
    if (isBattleVideoState(uiState)) {
        if (HudLayer* const hud = getHudLayer()) {
            {
                const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
                // The HUD adds its reward to the stored coins: let them be the battle's first.
                if (const HelloWorld* const battle = getCurrentStageLayer()) {
                    // Written inside the same transaction as the HUD's reward, so coins earned in
                    // battle but not yet stored are included in the sum.
                    writeInt(keys::CoinLeft, battle->coins);
                }
                hud->OnVideoEnded();
            }
            flushStore();
        } else {
            // The panel that asked is gone: the coins still come, without the flourish.
            const int reward = uiState == SCENE_GAME_OVER_SHOP
                                   ? kGameOverShopVideoCoins
                                   : kGameOverVideoCoins + engine::randomInt() % kGameOverVideoSpread;
            engine::log("video reward %d without its screen", reward);
            creditCoins(reward);
        }
    } else if (shop == nullptr &&
               (uiState == SCENE_TITLE ||
                ((uiState == SCENE_START_POPUP || uiState == SCENE_PLAY_MENU) && isTitleRunning(getTitleLayer())))) {
        // Reached only without a shop. With one open over the title, the same ui state falls
        // through to the shop branch and pays 100 instead of 500.
        engine::log("current video SCENE_TITLE");
        creditCoins(kTitleVideoCoins);
    } else if (uiState == SCENE_FORTRESS) {
        {
            const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
            // Only StarCount grows here; unlike AddStarCount, the StarToSeeVideoAds tally is left
            // alone.
            starCount = saturatingAdd(starCount, kFortressVideoStars);
            writeInt(keys::StarCount, starCount);
        }
        flushStore();
        if (Fortress* const fortress = fortressLayer.get()) {
            fortress->updateShopLater();
        }
    } else if (shop != nullptr) {
        engine::log("current video shopLayer");
        creditCoins(kShopVideoCoins);
        shop->UpdateCoinCount();
        restartShopVideoCoolDown();
        // A shop opened from the pause or upgrade panel has the HUD beneath it, so the HUD's coin
        // label needs refreshing too.
        if (isBattleShopState(uiState)) {
            if (HudLayer* const hud = getHudLayer()) {
                hud->updateCoinCount();
            }
        }
    } else {
        engine::log("video reward: nothing to pay here");
    }
    // Runs after every branch, paid or not, to undo the pause made by showVideo.
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

// Stores the moment of the last shop video in the field and in the store together, so the two
// agree. Called after the coins are paid, so a clock that is not ready costs the player no reward.
void GameManager::restartShopVideoCoolDown()
{
    const TimeManager* const clock = TimeManager::getInstance();
    if (!clock->timeReady) {
        // Without the network time a stored reading would be garbage; the old one stays.
        engine::log("shop video time kept: the network time is not ready");
        return;
    }
    videoPlayTime = static_cast<int>(clock->getCurrentTime());
    engine::log("current videoPlayTime: %ld", static_cast<long>(videoPlayTime));
    writeDouble(keys::VideoPlayTime, videoPlayTime);
    flushStore();
    engine::log("saved videoPlayTime: %ld", static_cast<long>(readDouble(keys::VideoPlayTime)));
}

// Takes the shop's own path only when no battle exists. With a battle running, its coin count is
// ahead of the store, so the credit must go through creditCoins, or the next save from the battle
// would overwrite it.
void GameManager::rewardOfferwall(int amount)
{
    if (amount <= 0) {
        engine::log("offerwall reward of %d ignored", amount);
        return;
    }
    ShopLayer* const shop = shopLayer.get();
    HelloWorld* const battle = getCurrentStageLayer();
    const bool shopState = uiState == SCENE_TITLE_SHOP || uiState == SCENE_GAME_OVER_SHOP || uiState == SCENE_TUTORIAL;
    if (shopState && shop != nullptr && battle == nullptr) {
        // The shop credits the store at once and refreshes its label a moment later.
        shop->OnOfferwallReward(amount);
        flushStore();
        return;
    }
    creditCoins(amount);
    // creditCoins has changed the numbers only; the labels of the HUD and of an open shop are
    // brought up to date here.
    if (battle != nullptr) {
        if (HudLayer* const hud = getHudLayer()) {
            hud->updateCoinCount();
        }
    }
    if (shop != nullptr) {
        shop->UpdateCoinCount();
    }
}

void GameManager::showVideo()
{
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameManager::showVideoFailed()
{
    if (HudLayer* const hud = getHudLayer()) {
        hud->videoFailed();
    }
    // A failed video must also end the pause begun by showVideo, or the music would stay silent.
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

bool GameManager::isBoss(int type, int index)
{
    return index == 23 && (type == 0 || type == 1 || type == 2);
}

// Stores the progress, capped at the goal, and returns true only on a call that lifts it to the
// goal. With goal 10 and 7 stored, a value of 12 stores 10 and returns true; repeating the call
// finds 10 already there and returns false. The value replaces the old one, so pass the total and
// not an increment.
bool GameManager::setAchievement(int id, int value)
{
    const int goal = getAchievementGoalCount(id);
    // Must be read before the write below, since it decides whether the goal is newly reached.
    const int old = getAchievementCurrentCount(id);
    const int current = std::min(value, goal);
    writeInt(keyName(keys::AchievementCurrent, id), current);
    return current >= goal && current > old;
}

int GameManager::getAchievementGoalCount(int id) const
{
    return readInt(keyName(keys::AchievementGoal, id), keys::AchievementGoal);
}

int GameManager::getAchievementCurrentCount(int id) const
{
    return readInt(keyName(keys::AchievementCurrent, id), keys::AchievementCurrent);
}

// Walks up the curve from level 1 until the next threshold is out of reach. Experience 110 is
// level 2, because level 3 starts at 111. Negative experience gives 0, and the loop ends at level
// 100 however large the value.
int GameManager::getGameLevel() const
{
    const int exp = readInt(keys::GExp);
    if (exp < 0) {
        return 0;
    }
    int level = 1;
    while (level < kMaxGameLevel && exp >= experienceOfLevel(level + 1)) {
        ++level;
    }
    return level;
}

// Length of the current level and not a running total, so it pairs with getCurrentExp for a
// progress bar.
int GameManager::getCurrentExpMax() const
{
    return kExpPerLevel * getGameLevel();
}

// Experience gained within the current level: 50 in total is level 2, which starts at 37, so 13 of
// 74 is returned. It is not const because at the last level it also rewrites the stored experience
// to match the full bar.
int GameManager::getCurrentExp()
{
    const int level = getGameLevel();
    const int max = kExpPerLevel * level;
    if (level >= kMaxGameLevel) {
        // The last level is shown full.
        writeInt(keys::GExp, experienceOfLevel(level) + max);
        return max;
    }
    return readInt(keys::GExp) - experienceOfLevel(level);
}

void GameManager::addGameExp(int n)
{
    // At the last level further gains are dropped before anything is written.
    if (getGameLevel() >= kMaxGameLevel) {
        return;
    }
    writeInt(keys::GExp, saturatingAdd(readInt(keys::GExp), n));
    saveCoin();
}

} // namespace game
