// Least bodies of the battle operations whose full form is not built yet:
// each says what is missing. They keep the battle playable end to end.
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/MovingPlatform.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

HelloWorld::HelloWorld() = default;
HelloWorld::~HelloWorld() = default;

// ---- pause and resume (the full rebirth is not built) ----------------------

void HelloWorld::pauseLayer()
{
    for (EnemyBase* enemy : enemies) enemy->pause();
    for (Droppable* body : heroMissiles) body->pause();
    for (Droppable* body : enemyMissiles) body->pause();
    for (Trap* trap : traps) trap->pause();
    paused = true;
    if (hero) hero->pause();
}

void HelloWorld::resumeLayer()
{
    for (EnemyBase* enemy : enemies) enemy->resume();
    for (Droppable* body : heroMissiles) body->resume();
    for (Droppable* body : enemyMissiles) body->resume();
    for (Trap* trap : traps) trap->resume();
    paused = false;
    if (hero) hero->resume();
}

// Missing: the trap-to-coin sequence and the rebirth result.
void HelloWorld::reviveHero() { engine::log("revive not built yet"); }
void HelloWorld::refreshPlayerInfo(int, int) { setPlayerInfo(); }

// ---- SHADOW (missing: the silhouettes) -------------------------------------------
void HelloWorld::enableShadowSkill() { shadowActive = true; }
void HelloWorld::disableShadowSkill() { shadowActive = false; }
void HelloWorld::addShadow(Hero*) {}

// ---- run end (missing: the accounting, leaderboard and the game-over panel) ------
void HelloWorld::gameOver()
{
    engine::log("game over");
    unscheduleAllCallbacks();
    runEnded = true;
}

void HelloWorld::saveTotalEnemyKill() {}

int HelloWorld::getAchievementTotal(int id) const
{
    static constexpr int kGoals[] = {5, 70, 50, 100000, 15};
    return id >= 0 && id < 5 ? kGoals[id] : 0;
}

void HelloWorld::continueGame() { startWaveSchedule(); }
void HelloWorld::onContinueGameClosed() { resumeLayer(); }

// ---- tutorials (missing: the boxes) ---------------------------------------------------
void HelloWorld::showTutorial(const char*) {}
void HelloWorld::onTutorialClosed() {}

} // namespace game
