/*
 * Applies damage to monsters and turns their deaths into coins, effects and progress. HitEnemy
 * serves single hits and splashDemage everything inside a radius; both lower energy, float a
 * number and, on death, call createRewards before the monster leaves the lists and the scene.
 * Dropped coins go into coinBodies, from which coinUpdate collects those the hero reaches.
 * removeEnemy takes a monster away without paying for it. Sprites that only play an effect are
 * handed to one of the layer's done methods when their actions end.
 */
#include "game/battle/HelloWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/tilemap/TileMap.h"
#include "engine/time/Actions.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/actors/Trap.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr int kKillCoins = 2;
constexpr int kKillsPerStar = 20;
constexpr int kUpgradeTutorialCoins = 70;
constexpr int kMaxRewardCoins = 100000;
// createRewards stamps this tag on the coins it drops, and coinUpdate pays only for bodies that
// carry it.
constexpr int kCoinTag = 4;
constexpr int kShakeLimit = 6;

// Holds the layer weakly because an action can outlast it; if the layer is gone when the action
// ends, the method is simply not called.
engine::CallFuncN* callBack(HelloWorld* layer, void (HelloWorld::*method)(engine::Node*))
{
    const engine::WeakPtr<HelloWorld> weak(layer);
    return engine::CallFuncN::create([weak, method](engine::Node* node) {
        if (HelloWorld* const alive = weak.get()) {
            (alive->*method)(node);
        }
    });
}

// Damage numbers and the critical mark: rise 25 in 1 s while they wait, then fade.
void riseAndFade(HelloWorld* layer, engine::Node* node, void (HelloWorld::*done)(engine::Node*))
{
    node->runAction(engine::EaseIn::create(engine::MoveBy::create(1.0f, {0.0f, 25.0f}), 0.3f));
    // Runs alongside the move: 0.7 s of waiting plus 0.3 s of fading ends at 1.0 s, just as the
    // rise does, and then the done method receives the node.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.7f), engine::FadeOut::create(0.3f),
                                             callBack(layer, done)));
}

} // namespace

void HelloWorld::shakeScreen()
{
    if (shakeCount >= kShakeLimit || !tileMap) {
        return;
    }
    ++shakeCount;
    // Dropping a shake still in progress keeps two sets of moves from fighting over the map's
    // position.
    tileMap->stopAllActions();
    tileMap->runAction(engine::Sequence::create(engine::MoveTo::create(0.05f, {2.0f, 2.0f}),
                                                engine::MoveTo::create(0.05f, {-2.0f, 0.0f}),
                                                engine::MoveTo::create(0.05f, {0.0f, -2.0f})));
    // The three moves take 0.15 s together, so 0.17 s lets them finish before shakeScreenEnd
    // brings the map back to (0, 0).
    scheduleOnce([this](float dt) { shakeScreenEnd(dt); }, 0.17f, "shakeScreenEnd");
}

void HelloWorld::shakeScreenEnd(float)
{
    if (tileMap) {
        tileMap->runAction(engine::MoveTo::create(0.05f, {0.0f, 0.0f}));
    }
}

engine::Sprite* HelloWorld::CreateNumberSprite(int number)
{
    return GameManager::getInstance()->CreateNumberSprite(number);
}

// The order is critical doubling, random spread, then energy loss; only a monster left below 1
// energy reaches the kill steps. A caller walking enemies or gravityBodies must expect the list to
// have shrunk when this returns true.
bool HelloWorld::HitEnemy(EnemyBase* enemy, int damage, int criticalChance, bool knockBack)
{
    if (enemy == nullptr) {
        return false;
    }
    // Held until we are done: leaving the lists and the scene may be its last owner.
    const engine::RefPtr<EnemyBase> keep(enemy);
    GameManager* const hub = GameManager::getInstance();
    HudLayer* const hudLayer = hud.get();

    if (engine::randomInt() % 100 < criticalChance) {
        damage = saturatingAdd(damage, damage);
        engine::Sprite* const mark = engine::Sprite::createWithSpriteFrameName("critical.png");
        mark->setScale(0.5f);
        mark->setPosition(enemy->getPosition() + engine::Vec2{0.0f, 15.0f});
        if (batch) {
            batch->addChild(mark, 100);
        }
        riseAndFade(this, mark, &HelloWorld::spriteMoveDone);
        shakeScreen();
    }
    // For 100 the spread is 40, giving 80 plus a remainder of at most 39, so 119 at the top.
    // Damage of 9 or less stays exact; from 10 up the spread is at least 4, so the modulo never
    // divides by zero.
    if (damage > 9) {
        const int spread = static_cast<int>(0.4f * static_cast<float>(damage));
        damage = static_cast<int>(0.8f * static_cast<float>(damage) +
                                  static_cast<float>(engine::randomInt() % spread));
    }

    enemy->energy -= damage;
    enemy->showEnergy();
    powerTestDamage += static_cast<float>(damage);

    const int skill = enemy->specialSkill;
    const bool steadfast = skill == STURDY || skill == HEAVY || enemy->getTag() > 25;
    if (knockBack && !steadfast && enemy->onGround && gravityBodies.contains(enemy)) {
        const engine::Vec2 push{enemy->flipped ? 2.0f : -2.0f, 2.0f};
        // Both positions take the same push so that they stay in step; moving just one would leave
        // them 2 units apart on each axis.
        enemy->desiredPosition += push;
        enemy->setPosition(enemy->getPosition() + push);
    }

    hub->playSoundEffect(engine::randomInt() % 2 == 0 ? SoundMachineGun1 : SoundMachineGun2);

    if (engine::Sprite* const number = CreateNumberSprite(damage)) {
        // Lets the fade reach the children of the number sprite as well as the sprite itself.
        number->setCascadeOpacityEnabled(true);
        number->setScale(0.5f);
        number->setPosition(enemy->getPosition());
        if (batch) {
            batch->addChild(number, 100);
        }
        riseAndFade(this, number, &HelloWorld::enemyBaseMoveDone);
    }

    if (enemy->energy >= 1) {
        enemy->blinkForAWhile();
        return false;
    }

    const engine::Vec2 where = enemy->getPosition();
    ++starKillCounter;
    // The counter is raised first, so stars come on kills 20, 40 and so on.
    if (starKillCounter % kKillsPerStar == 0 && hudLayer != nullptr) {
        hudLayer->addStar();
    }
    runEffect(3, where);
    createRewards(enemy);
    killCount = saturatingAdd(killCount, 1);
    coinsEarned = saturatingAdd(coinsEarned, kKillCoins);
    coins = saturatingAdd(coins, kKillCoins);
    if (hudLayer != nullptr && hudLayer->coinLabel != nullptr) {
        hudLayer->coinLabel->setString(std::to_string(coins));
    }

    // Prices are compared after the payout above, so this kill's coins count. Each stored flag is
    // written before its box opens, which keeps that tutorial from coming up again on a later
    // kill.
    if (!tutorialDone) {
        if (!readBool(keys::TutorialTrap) && coins >= hub->GetTrapPrice(Spike)) {
            writeBool(keys::TutorialTrap, true);
            showTutorial(LanguageManager::getInstance()->getStringForKey(3).c_str());
            trapTutorialPending = true;
            if (HudLayer* const h = hud.get()) {
                h->ShowTutorialHelper(0, engine::Vec2{0.0f, 0.0f});
            }
            pauseLayer();
            hub->uiState = SCENE_TUTORIAL;
        }
        if (!readBool(keys::TutorialUpgrade) && coins >= kUpgradeTutorialCoins && !traps.empty() &&
            traps.front()->kind == Spike) {
            writeBool(keys::TutorialUpgrade, true);
            showTutorial(LanguageManager::getInstance()->getStringForKey(4).c_str());
            pauseLayer();
            const engine::Vec2 tile = traps.front()->tileCoord;
            const float s = getScale();
            const float mapRows = tileMap ? tileMap->getMapSize().height : 0.0f;
            // Centre of the trap's tile in screen terms. Tile rows count from the top while y
            // grows upwards, hence the flip: in a map of 20 rows, tile (3, 5) gives x = 56 and y =
            // 14 * 16 + 8 = 232, before the layer's scale and position are applied and y drops by
            // one more scaled unit.
            const engine::Vec2 point{(tile.x * 16.0f + 8.0f) * s + getPositionX(),
                                     ((mapRows - tile.y - 1.0f) * 16.0f + 8.0f) * s + getPositionY() - s};
            if (HudLayer* const h = hud.get()) {
                h->ShowTutorialHelper(1, point);
            }
            hub->uiState = SCENE_TUTORIAL;
        }
    }

    // Purely a visual: this coin is not put into coinBodies, so coinUpdate cannot collect it. It
    // hops 24 high on the spot for 0.6 s.
    Droppable* const flourish = Droppable::createDroppable(0, 0, 0.0f, "coin0.png");
    flourish->runAnimation("coin", true);
    flourish->setPosition(where);
    if (batch) {
        batch->addChild(flourish);
    }
    flourish->runAction(engine::Sequence::create(engine::JumpBy::create(0.6f, {0.0f, 0.0f}, 24.0f, 1),
                                                 callBack(this, &HelloWorld::spriteMoveDone)));
    hub->playSoundEffect(SoundCoin);

    // Stale holders (a projectile pass, a splash) ignore it from here on.
    enemy->dying = true;
    gravityBodies.eraseObject(enemy);
    // The keep reference holds the monster alive until return, so its actions and timers are
    // stopped explicitly.
    enemy->stopAllActions();
    enemy->unscheduleAllCallbacks();
    enemies.eraseObject(enemy);
    enemy->removeFromParentAndCleanup(true);
    if (HudLayer* const h = hud.get()) {
        h->addKillCountToSkillButton(1);
    }
    return true;
}

// Works in two passes: the first deals damage and gathers the dead in hitList, the second removes
// them, because erasing from enemies inside the first loop would invalidate it. Clearing hitList
// first keeps earlier victims out of the second pass.
void HelloWorld::splashDemage(const engine::Vec2& centre, int radius, int power)
{
    hitList.clear();
    for (EnemyBase* enemy : enemies) {
        const engine::Vec2 at = enemy->getPosition();
        const float dx = at.x - centre.x;
        const float dy = at.y - centre.y;
        // The edge is outside: with a radius of 50, a monster 30 across and 40 up is at distance
        // 50 and is spared.
        if (!(static_cast<float>(radius) > std::sqrt(dx * dx + dy * dy))) {
            continue;
        }
        engine::log("splash!");
        if (enemy->dying || enemy->invulnerable) {
            continue;
        }
        int damage = power;
        // A narrower spread than in HitEnemy, and one that never exceeds the given power: 100
        // gives 80 plus at most 19.
        if (damage > 9) {
            const int spread = static_cast<int>(0.2f * static_cast<float>(damage));
            damage = static_cast<int>(0.8f * static_cast<float>(damage) +
                                      static_cast<float>(engine::randomInt() % spread));
        }
        // Capped at the energy left, so the number shows what was really lost and a kill ends at
        // exactly 0.
        damage = std::max(0, std::min(damage, enemy->energy));
        enemy->energy -= damage;
        enemy->showEnergy();
        if (engine::Sprite* const number = CreateNumberSprite(damage)) {
            number->setCascadeOpacityEnabled(true);
            number->setScale(0.5f);
            number->setPosition(at);
            if (batch) {
                batch->addChild(number, 100);
            }
            riseAndFade(this, number, &HelloWorld::enemyBaseMoveDone);
        }
        enemy->blinkForAWhile();
        if (enemy->energy < 1) {
            hitList.pushBack(enemy);
            runEffect(3, at);
            createRewards(enemy);
            if (enemy->rewardCoins > 0) {
                killCount = saturatingAdd(killCount, 1);
            }
        }
    }
    // hitList holds each victim while it leaves the lists and the scene.
    for (EnemyBase* enemy : hitList) {
        enemy->dying = true;
        enemy->stopAllActions();
        enemy->unscheduleAllCallbacks();
        enemies.eraseObject(enemy);
        gravityBodies.eraseObject(enemy);
        enemy->removeFromParentAndCleanup(true);
    }
}

void HelloWorld::createRewards(EnemyBase* enemy)
{
    // A reward outside 1 to 100000 drops nothing at all; it is not cut down to the limit.
    if (enemy == nullptr || enemy->rewardCoins <= 0 || enemy->rewardCoins > kMaxRewardCoins) {
        return;
    }
    for (int i = 0; i < enemy->rewardCoins; ++i) {
        Droppable* const coin = Droppable::createDroppable(kCoinTag, 1, 0.0f, "coin0.png");
        coin->runAnimation("coin", true);
        const int r1 = engine::randomInt();
        const int r2 = engine::randomInt();
        // Sideways speed runs from 400 for a remainder of 0 to -399 for 799, and the upward speed
        // starts from a base of 50, so the coins scatter to both sides.
        coin->velocity = engine::Vec2{static_cast<float>(400 - r1 % 800), static_cast<float>(r2 % 200 + 50)};
        coinBodies.pushBack(coin);
        if (batch) {
            batch->addChild(coin);
        }
        bouncingCoins.pushBack(coin);
        coin->setPosition(enemy->getPosition());
        // An uncollected coin waits 8 s, fades for 1 s and then goes to coinWaitDone.
        coin->runAction(engine::Sequence::create(engine::DelayTime::create(8.0f), engine::FadeOut::create(1.0f),
                                                 callBack(this, &HelloWorld::coinWaitDone)));
    }
}

// Plain removal, with no reward, kill count or effect.
void HelloWorld::removeEnemy(EnemyBase* enemy)
{
    if (enemy == nullptr) {
        return;
    }
    const engine::RefPtr<EnemyBase> keep(enemy);
    // Missiles aimed at this monster lose their target first, so none goes on chasing a body that
    // has left the battle.
    for (Droppable* missile : chasingMissiles) {
        if (missile->target.get() == enemy) {
            missile->target = nullptr;
        }
    }
    enemy->stopAllActions();
    enemy->unscheduleAllCallbacks();
    enemies.eraseObject(enemy);
    gravityBodies.eraseObject(enemy);
    flyingEnemies.eraseObject(enemy);
    chasingMissiles.eraseObject(enemy);
    otherEnemies.eraseObject(enemy);
    otherEnemies2.eraseObject(enemy);
    enemy->removeFromParentAndCleanup(true);
}

void HelloWorld::coinUpdate(float)
{
    if (runEnded || !hero) {
        return;
    }
    const engine::Rect reach = hero->collectBoundingBox();
    // Walks a copy, because collecting erases from coinBodies; the copy also keeps each coin alive
    // until its turn is over.
    for (Droppable* coin : engine::RefVector<Droppable>(coinBodies)) {
        if (std::fabs(coin->getPositionY() - hero->getPositionY()) > 50.0f ||
            !coin->getBoundingBox().intersectsRect(reach)) {
            continue;
        }
        if (coin->getTag() == kCoinTag) {
            coins = saturatingAdd(coins, 1);
            bouncingCoins.eraseObject(coin);
        }
        GameManager::getInstance()->playSoundEffect(SoundCoin);
        runEffect(0, coin->getPosition());
        // Cancels the pending wait and fade, so coinWaitDone is not called for a coin already
        // collected.
        coin->stopAllActions();
        coinBodies.eraseObject(coin);
        magnetCoins.eraseObject(coin);
        coin->removeFromParentAndCleanup(true);
    }
}

void HelloWorld::sacrificeDone(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    runEffect(0, node->getPosition());
    // Comes after the position has been read for the effect, since this hands the node over for
    // disposal.
    spriteMoveDone(node);
    if (hero) {
        // Current and maximum energy rise together, so the gain is usable even when the hero is at
        // full energy.
        hero->energy = saturatingAdd(hero->energy, 1);
        hero->maxEnergy = saturatingAdd(hero->maxEnergy, 1);
    }
}

} // namespace game
