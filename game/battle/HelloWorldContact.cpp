/*
 * Hurts the hero when a monster's damage box overlaps its own, then runs the timers that follow a
 * hit. enemyUpdate finds the overlap and hitTobble applies it: the shield or one energy takes the
 * loss, control is locked, and keyed timers handle knock-back, unlocking, blinking and immunity.
 * immortalTime gates the whole sequence, so contact while it is above zero costs nothing.
 */
#include "game/battle/HelloWorld.h"

#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/hud/HudLayer.h"

namespace game {

namespace {

// A monster further than this above or below the hero cannot touch it.
constexpr float kContactReach = 50.0f;
constexpr float kImmortalTime = 1.6f;
constexpr float kImmortalTick = 0.1f;
constexpr float kKnockBackDelay = 0.02f;
constexpr float kNoControlTime = 0.4f;
constexpr float kBlinkTime = 1.6f;
constexpr float kBlinkTick = 0.1f;
constexpr float kKnockBackX = 1000.0f;
constexpr float kKnockBackY = 220.0f;
constexpr float kKnockBackYInWater = 50.0f;
constexpr engine::Color3B kBlinkRed{255, 115, 115};

const char* const kImmortalKey = "immortalForAWhile";
const char* const kStepBackKey = "stepBackForHit";
const char* const kUnfreezeKey = "unfreezePlayer";
const char* const kBlinkKey = "blinkingPlayer";

} // namespace

void HelloWorld::enemyUpdate(float)
{
    if (runEnded || !hero) {
        return;
    }
    const float heroY = hero->getPositionY();
    for (size_t i = 0; i < enemies.size(); ++i) {
        EnemyBase* enemy = enemies[i];
        const float dy = enemy->getPositionY() - heroY;
        if (dy > kContactReach || dy < -kContactReach) {
            continue;
        }
        // During immunity hitTobble returns false and the scan goes on. The first hit that lands
        // ends it, since gameOver may already have run inside the call.
        if (enemy->demageBoundingBox().intersectsRect(hero->demageBoundingBox()) && hitTobble()) {
            return;
        }
    }
}

bool HelloWorld::hitTobble()
{
    if (immortalTime > 0.0f) {
        return false;
    }
    // gameOver below may let the last reference go.
    const engine::RefPtr<Hero> player = hero;
    immortalTime = kImmortalTime;
    schedule([this](float dt) { immortalForAWhile(dt); }, kImmortalTick, kImmortalKey);

    if (player->shieldPoints >= 1) {
        player->demageShield();
    } else {
        player->energy -= 1;
        if (HudLayer* hudLayer = hud.get()) {
            hudLayer->setLife(player->energy);
        }
    }

    player->noControl = true;
    // The push follows 0.02 s after control is locked; control returns at 0.4 s, well before the
    // 1.6 s of immunity runs out.
    scheduleOnce([this](float dt) { stepBackForHit(dt); }, kKnockBackDelay, kStepBackKey);
    scheduleOnce([this](float dt) { unfreezePlayer(dt); }, kNoControlTime, kUnfreezeKey);
    heroBlinkTime = kBlinkTime;
    schedule([this](float dt) { blinkingPlayer(dt); }, kBlinkTick, kBlinkKey);

    if (player->energy < 1) {
        gameOver();
    }
    return true;
}

void HelloWorld::immortalForAWhile(float dt)
{
    immortalTime -= dt;
    if (immortalTime < 0.0f) {
        unschedule(kImmortalKey);
    }
}

void HelloWorld::stepBackForHit(float)
{
    if (!hero) {
        return;
    }
    // Away from where the hero faces.
    hero->velocity = engine::Vec2{hero->flipped ? kKnockBackX : -kKnockBackX,
                                  hero->inWater ? kKnockBackYInWater : kKnockBackY};
}

void HelloWorld::unfreezePlayer(float)
{
    if (hero) {
        hero->noControl = false;
    }
}

void HelloWorld::blinkingPlayer(float dt)
{
    if (!hero) {
        unschedule(kBlinkKey);
        return;
    }
    heroBlinkTime -= dt;
    // The green channel tells which colour is showing, so 115 must match the green of kBlinkRed or
    // the blink stops alternating.
    hero->setColorTo(hero->getColor().g == 115 ? engine::Color3B::WHITE : kBlinkRed);
    if (heroBlinkTime <= 0.0f) {
        // The last toggle may have left the hero red, so white is set whatever the phase.
        hero->setColorTo(engine::Color3B::WHITE);
        unschedule(kBlinkKey);
    }
}

} // namespace game
