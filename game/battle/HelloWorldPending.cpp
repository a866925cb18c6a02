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

// ---- damage: plain hits and the +2 coin kill; no critical, spread, number sprites or stars yet ----

bool HelloWorld::HitEnemy(EnemyBase* enemy, int damage, int, bool)
{
    if (enemy == nullptr || enemy->dying) {
        return false;
    }
    enemy->energy -= damage;
    if (enemy->energy > 0) {
        return false;
    }
    engine::RefPtr<EnemyBase> keep(enemy);
    enemy->dying = true;
    removeEnemy(enemy);
    coins = saturatingAdd(coins, 2);
    coinsEarned = saturatingAdd(coinsEarned, 2);
    killCount = saturatingAdd(killCount, 1);
    if (HudLayer* const hudLayer = hud.get(); hudLayer != nullptr && hudLayer->coinLabel != nullptr) {
        hudLayer->coinLabel->setString(std::to_string(coins));
    }
    return true;
}

void HelloWorld::removeEnemy(EnemyBase* enemy)
{
    engine::RefPtr<EnemyBase> keep(enemy);
    enemy->stopAllActions();
    enemy->unscheduleAllCallbacks();
    for (engine::RefVector<EnemyBase>* list : {&enemies, &flyingEnemies, &otherEnemies, &otherEnemies2, &hitList}) {
        list->eraseObject(enemy);
    }
    gravityBodies.eraseObject(enemy);
    chasingMissiles.eraseObject(enemy);
    enemy->removeFromParent();
}

// Missing: splash damage, rewards, shakes, coin pick-up.
void HelloWorld::splashDemage(const engine::Vec2&, int, int) {}
engine::Sprite* HelloWorld::CreateNumberSprite(int) { return nullptr; }
void HelloWorld::shakeScreen() {}
void HelloWorld::shakeScreenEnd(float) {}
void HelloWorld::createRewards(EnemyBase*) {}
void HelloWorld::coinUpdate(float) {}
void HelloWorld::sacrificeDone(engine::Node* node)
{
    if (node != nullptr) node->removeFromParent();
}

// ---- effects (missing: every burst) --------------------------------------------
void HelloWorld::runEffect(int, const engine::Vec2&) {}
engine::Sprite* HelloWorld::getWhiteExplode() { return nullptr; }
void HelloWorld::whiteExplodeMoveDone(engine::Node* node)
{
    if (node != nullptr) node->removeFromParent();
}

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

// ---- guide, projectiles and traps in the tick (missing) ------------------------------
void HelloWorld::showGuide(int kind) { placingTrapKind = kind; }
void HelloWorld::BlinkGuideLayer(float) {}
void HelloWorld::missileUpdate(float) {}

// ---- falling bodies and projectiles (missing: their physics) ---------------------
bool HelloWorld::checkDroppableMissileCollision(Droppable*) { return false; }
Droppable* HelloWorld::checkForAndResolveCollisionsForMissile(Droppable*) { return nullptr; }
void HelloWorld::gravityUpdateForStraight(float) {}
void HelloWorld::missileEffectUpdate(float) {}
void HelloWorld::spriteMoveDone(engine::Node* node)
{
    if (node == nullptr) return;
    node->stopAllActions();
    node->removeFromParent();
}
void HelloWorld::nodeMoveDone(engine::Node* node) { spriteMoveDone(node); }
void HelloWorld::missileMoveDone(engine::Node* node)
{
    if (auto* const body = dynamic_cast<Droppable*>(node)) {
        engine::RefPtr<Droppable> keep(body);
        heroMissiles.eraseObject(body);
        customPathBodies.eraseObject(body);
    }
    spriteMoveDone(node);
}
void HelloWorld::fireBulletMoveDone(engine::Node* node) { missileMoveDone(node); }
void HelloWorld::enemyBaseMoveDone(engine::Node* node)
{
    if (node == nullptr) return;
    node->unscheduleAllCallbacks();
    if (auto* const enemy = dynamic_cast<EnemyBase*>(node)) {
        engine::RefPtr<EnemyBase> keep(enemy);
        enemies.eraseObject(enemy);
    }
    spriteMoveDone(node);
}
void HelloWorld::coinWaitDone(engine::Node* node)
{
    if (auto* const body = dynamic_cast<Droppable*>(node)) {
        engine::RefPtr<Droppable> keep(body);
        coinBodies.eraseObject(body);
        bouncingCoins.eraseObject(body);
    }
    spriteMoveDone(node);
}
void HelloWorld::gravityUpdateForFlyingOrSwimingEnemies(float) {}
void HelloWorld::gravityUpdateForCoins(float) {}
void HelloWorld::checkForAndResolveCollisionsForBouncing(Droppable*) {}
void HelloWorld::checkForAndResolveCollisionsForWater(Droppable*) {}
void HelloWorld::gravityUpdateForCustomMoving(float) {}
void HelloWorld::chasingMissileUpdate(float) {}
void HelloWorld::coinMagnet() {}
void HelloWorld::enemyFireLoop(float) {}
void HelloWorld::teleportLater(float) {}
void HelloWorld::teleportLaterForThemeThree(float) {}
engine::Sprite* HelloWorld::getTeleport(int tag) const
{
    for (engine::Sprite* sprite : teleports) {
        if (sprite->getTag() == tag) return sprite;
    }
    return nullptr;
}
void HelloWorld::jumpBySpring(float)
{
    if (hero) hero->velocity.y = 500.0f;
}
void HelloWorld::showCoinCount(const engine::Vec2&, int) {}
engine::Rect HelloWorld::RectInset(const engine::Rect& rect, float dx, float dy) const
{
    return engine::Rect{rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2.0f * dx,
                        rect.size.height - 2.0f * dy};
}

// ---- traps: lookup only; placement, records, upgrade and sale are missing ------------
std::string HelloWorld::GetCoordinateKey(const engine::Vec2& tile) const
{
    return tileKey(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

Trap* HelloWorld::GetTrap(const engine::Vec2& tile) const
{
    for (Trap* trap : traps) {
        if (trap->tileCoord.x == tile.x && trap->tileCoord.y == tile.y) return trap;
    }
    return nullptr;
}

bool HelloWorld::IsOccupied(int, const engine::Vec2& tile) const { return GetTrap(tile) != nullptr; }
int HelloWorld::GetTrapLevel(const engine::Vec2& tile) const
{
    const Trap* const trap = GetTrap(tile);
    return trap != nullptr ? trap->level : -1;
}
int HelloWorld::GetTrapType(const engine::Vec2& tile) const
{
    const Trap* const trap = GetTrap(tile);
    return trap != nullptr ? trap->getTag() : -1;
}
void HelloWorld::AddTrap(const engine::Vec2&, int, int, bool) { engine::log("trap placement not built yet"); }
void HelloWorld::SaveTrap(const engine::Vec2&, int, int) {}
void HelloWorld::RemoveTrapRecord(const engine::Vec2&) {}
void HelloWorld::LoadPreviousTraps() { engine::log("saved traps not restored yet"); }
void HelloWorld::ResetPreviousTraps() { engine::log("saved traps not cleared yet"); }
void HelloWorld::UpgradeTrap(const engine::Vec2&) {}
void HelloWorld::SellTrap(const engine::Vec2&) {}
void HelloWorld::goTrapToCoin() {}
void HelloWorld::refunding(float) {}

// ---- tutorials (missing: the boxes) ---------------------------------------------------
void HelloWorld::showTutorial(const char*) {}
void HelloWorld::onTutorialClosed() {}

} // namespace game
