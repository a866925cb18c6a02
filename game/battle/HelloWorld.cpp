/*
 * Builds the battle scene and covers the battle layer's setup, teardown and several hero actions.
 * HelloWorld::scene creates the HUD, then the layer, whose init resets its state and loads saved
 * levels; both are registered with GameManager before setStage loads the level. If the layer or
 * level fails, the registrations and UI state are undone. During play, talkers, potions and
 * revival act on the hero and mirror the result in the HUD, tolerating the absence of either.
 * removeUsedAssets ends the layer's work and clears the GameManager registrations.
 */
#include "game/battle/HelloWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/actors/MovingPlatform.h"
#include "game/actors/Trap.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

// Returns null when the layer or its level can't be made, so callers must test the result before
// pushing it. Held keys are cleared first so that none carries over from the previous screen.
engine::Scene* HelloWorld::scene(int startWave)
{
    GameManager* const manager = GameManager::getInstance();
    std::fill(std::begin(manager->keyHeld), std::end(manager->keyHeld), false);
    // Kept because HelloWorld::init switches uiState to SCENE_BATTLE; a later failure has to put
    // the caller's state back.
    const int previousUiState = manager->uiState;

    engine::Scene* const battleScene = engine::Scene::create();
    HudLayer* const hudLayer = HudLayer::create();
    battleScene->addChild(hudLayer, 10);
    manager->setHudLayer(hudLayer);

    HelloWorld* const layer = HelloWorld::create();
    if (layer == nullptr) {
        engine::logError("battle layer could not be created");
        manager->setHudLayer(nullptr);
        manager->uiState = previousUiState;
        return nullptr;
    }
    battleScene->addChild(layer);
    manager->setCurrentStageLayer(layer);

    // One number tags both HUD and layer, so the two can be matched as a pair.
    const int tag = engine::randomInt() % 50;
    hudLayer->setTag(tag);
    layer->setTag(tag);
    engine::log("** New Tag: %d, theme: %d, stage: %d", tag, manager->theme, startWave);

    if (!layer->setStage(startWave)) {
        // No battle without its level: the caller stays where it is.
        layer->Dispose();
        // The scene isn't returned on this path, so the manager must not keep pointers to its HUD
        // and layer.
        manager->setCurrentStageLayer(nullptr);
        manager->setHudLayer(nullptr);
        manager->uiState = previousUiState;
        return nullptr;
    }
    return battleScene;
}

HelloWorld::HelloWorld() = default;
HelloWorld::~HelloWorld() = default;

HelloWorld* HelloWorld::create()
{
    return engine::createAutoreleased<HelloWorld>();
}

void HelloWorld::setPlayerInfo()
{
    if (hero) {
        hero->speed = 60;
    }
}

void HelloWorld::setWeaponInfo(int weapon)
{
    if (hero) {
        hero->setWeapon(weapon);
    }
}

void HelloWorld::removeUsedAssets()
{
    engine::log("HelloWorld removeUsedAssets");
    unscheduleAllCallbacks();
    // These are plain pointers to nodes, so they are dropped before the children are removed and
    // could leave them dangling.
    talkLabels.clear();
    if (hero) {
        hero->removeFromParent();
    }
    removeAllChildren();
    // The second pass catches callbacks scheduled while the children were being removed.
    unscheduleAllCallbacks();
    stopAllActions();
    GameManager* const manager = GameManager::getInstance();
    manager->setHudLayer(nullptr);
    manager->setCurrentStageLayer(nullptr);
}

// Shows a talker's text once each time the hero walks into it. The first overlapping talker in
// list order wins, and talkIndex remembers it so that staying inside doesn't repeat the sound or
// text.
void HelloWorld::talkUpdate(float)
{
    if (!hero) {
        return;
    }
    for (size_t i = 0; i < talkers.size(); ++i) {
        Droppable* const talker = talkers[i];
        // A cheap vertical test that skips distant talkers before any box is built.
        if (std::fabs(talker->getPositionY() - hero->getPositionY()) > 50.0f) {
            continue;
        }
        const engine::Size size{talker->getContentSize().width * talker->getScaleX(),
                                talker->getContentSize().height * talker->getScaleY()};
        // The position is taken as the box's centre. A 20 by 30 talker at scale 2 is 40 by 60, so
        // at (100, 200) its box starts at (80, 170).
        const engine::Rect box{talker->getPosition() - engine::Vec2{size.width / 2.0f, size.height / 2.0f}, size};
        if (box.intersectsRect(hero->collisionBoundingBox())) {
            if (static_cast<int>(i) != talkIndex) {
                talkIndex = static_cast<int>(i);
                GameManager::getInstance()->playSoundEffect(SoundCoin);
                // talkers and talkLabels are matched by index. If the label is missing or isn't a
                // Label, the sound plays but no text is shown.
                auto* const label = dynamic_cast<engine::Label*>(talkLabels.size() > i ? talkLabels[i] : nullptr);
                if (hud && label != nullptr) {
                    hud->showTalk(label->getString().c_str());
                }
            }
            return;
        }
    }
    // Reached only when the hero touches no talker, so walking back into the same one triggers it
    // again.
    talkIndex = -1;
}

// Refills energy to the maximum and the HUD bar with it; ignored once the run has ended, until
// revive clears runEnded.
void HelloWorld::usePotion()
{
    if (runEnded || !hero) {
        return;
    }
    hero->energy = hero->maxEnergy;
    if (hud) {
        hud->setLife(hero->maxEnergy);
    }
    engine::log("Use Potion!");
}

void HelloWorld::revive()
{
    resumeLayer();
    if (hero) {
        hero->setPosition(lastHeroPosition);
    }
    saveTotalEnemyKill();
    // Cleared before the hero check, so the run counts as live again even without a hero.
    runEnded = false;
    if (!hero) {
        return;
    }
    hero->velocity = engine::Vec2{0.0f, 100.0f};
    // 1.6 spans sixteen of the 0.1 intervals at which blinkingPlayer is called.
    immortalTime = 1.6f;
    schedule([this](float dt) { blinkingPlayer(dt); }, 0.1f, "blinkingPlayer");
    if (hud) {
        hud->enableButtons(true);
    }
    hero->energy = hero->maxEnergy;
    if (hud) {
        hud->setLife(hero->maxEnergy);
    }
    GameManager::getInstance()->playSoundEffect(7);
}

void HelloWorld::setPlayerPosition(const engine::Vec2& position)
{
    if (hero) {
        hero->setPosition(position);
    }
}

// The engine feeds single touches only; these convert and stop, as the layer never registers for them.
void HelloWorld::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}
void HelloWorld::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}
void HelloWorld::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

// Resets the per-battle state and reads the saved levels once, so a level stored later isn't
// picked up by this layer here.
bool HelloWorld::init()
{
    winSize = engine::Director::getInstance()->getWinSize();
    if (!engine::Layer::init()) {
        return false;
    }
    shakeCount = 0;
    fravikLevel = readInt(keys::FravikLevel);
    tobbleLevel = readInt(keys::TobbleLevel);
    tutorialDone = readBool(keys::TutorialDone);

    viewPoint = engine::Vec2{23.1f, 26.0f};
    mapScale = 4.8f;
    shootTutorialActive = false;
    trapTutorialPending = false;
    paused = false;
    shadowActive = false;
    missileHitFlag = false;
    hudTouchHeld = false;
    fireReleased = true;
    tutorialBox = nullptr;
    tutorialShotCount = 0;
    pendingCoinSpend = 0;
    starKillCounter = 0;
    trailTimer = 0.0f;
    stageSlot = 0;
    lastNewKind = -1;
    checkpointInterval = 10;

    addListener();

    friendVolleyCounter = 0;
    for (int i = 0; i < keys::kReviveItemCount; ++i) {
        // Indexing isn't bounds-checked, so reviveLevels must have at least kReviveItemCount
        // slots; friendLevels likewise needs kFriendCount.
        reviveLevels[static_cast<size_t>(i)] = readInt(keyName(keys::ReviveItem, i), keys::ReviveItem);
    }
    for (int i = 0; i < keys::kFriendCount; ++i) {
        friendLevels[static_cast<size_t>(i)] = readInt(keyName(keys::HeroLevel, i), keys::HeroLevel);
    }
    // Set last, so a failed base init leaves uiState untouched.
    GameManager::getInstance()->uiState = SCENE_BATTLE;
    return true;
}

// An index out of range, such as -1, yields slot 0's level, so callers can't tell a bad item from
// the first one.
int HelloWorld::getReviveLevel(int item) const
{
    if (item < 0 || item >= static_cast<int>(reviveLevels.size())) {
        return reviveLevels[0];
    }
    return reviveLevels[static_cast<size_t>(item)];
}

// The game speed is the director's time scale and the HUD's flag; nothing to keep here.
void HelloWorld::changeSpeed() {}

void HelloWorld::unscheduleAll()
{
    unscheduleAllCallbacks();
}

void HelloWorld::onUpdateResultErrorComplete(const char* status, const char* error)
{
    engine::log("Update result failed. Status: %s, Error: %s", status, error);
}

// Only a node tagged 0 records the rating; null or another tag leaves the stored flag as it was.
void HelloWorld::rateResult(engine::Node* node)
{
    if (node != nullptr && node->getTag() == 0) {
        writeBool(std::string("Rated"), true);
    }
}

void HelloWorld::menuCloseCallback(engine::Ref*)
{
    engine::Director::getInstance()->end();
}

void HelloWorld::registerScriptAccelerateHandler(int) {}
void HelloWorld::dialogFinished() {}
void HelloWorld::gameClearAnimationDone() {}
void HelloWorld::onKeyReleased(engine::KeyCode, engine::Event*) {}

} // namespace game
