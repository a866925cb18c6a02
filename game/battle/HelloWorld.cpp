#include "game/battle/HelloWorld.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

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
        reviveLevels[static_cast<size_t>(i)] = readInt(keyName(keys::ReviveItem, i), keys::ReviveItem);
    }
    for (int i = 0; i < keys::kFriendCount; ++i) {
        friendLevels[static_cast<size_t>(i)] = readInt(keyName(keys::HeroLevel, i), keys::HeroLevel);
    }
    GameManager::getInstance()->uiState = SCENE_BATTLE;
    return true;
}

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
