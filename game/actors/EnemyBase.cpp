/*
 * Sets up a monster on top of the moving body and keeps its look in step with its status fields.
 * initEnemy fills the fields, adds a hidden flame and ends with the virtual runSchedule.
 * UpdateSideEffect compares burnPoints, noControl and squashTime with what the node shows now,
 * namely flame visibility, colour and y scale, and acts on a difference, so it can be called again
 * and again after the fields change.
 */
#include "game/actors/EnemyBase.h"

#include <cmath>

#include "engine/base/Log.h"

namespace game {

namespace {
// Must differ from white, because UpdateSideEffect recognises a frozen monster by its colour.
const engine::Color3B kFrozenTint{130, 120, 250};
} // namespace

EnemyBase::~EnemyBase()
{
    stopSchedule();
}

EnemyBase* EnemyBase::createEnemy(int tag, int energy, float speed, const char* frameName, int rewardCoins,
                                  int stored1, int movingType, int stored2, int stored3)
{
    // The last argument goes to the fifth slot of storedValues_, not the third; the third and
    // fourth are filled with 0.
    return createEnemy(tag, energy, speed, frameName, rewardCoins, stored1, movingType, stored2, 0, 0, stored3);
}

EnemyBase* EnemyBase::createEnemy(int tag, int energy, float speed, const char* frameName, int rewardCoins,
                                  int stored1, int movingType, int stored2, int stored3, int stored4, int stored5)
{
    EnemyBase* const enemy = engine::createAutoreleased<EnemyBase>();
    if (enemy != nullptr) {
        enemy->initEnemy(tag, energy, speed, frameName, rewardCoins, stored1, movingType, stored2, stored3, stored4,
                         stored5);
    }
    return enemy;
}

bool EnemyBase::initEnemy(int tag, int energy, float speed, const char* frameName, int rewardCoins, int stored1,
                          int movingType, int stored2, int stored3, int stored4, int stored5)
{
    // Runs first because it loads the picture whose size places the flame below.
    Droppable::init(tag, energy, speed, frameName);
    this->rewardCoins = rewardCoins;
    this->movingType = movingType;
    storedValues_[0] = stored1;
    storedValues_[1] = stored2;
    storedValues_[2] = stored3;
    storedValues_[3] = stored4;
    storedValues_[4] = stored5;

    flipped = false;
    moveLeft = false;
    moveRight = true;

    Droppable* const fire = Droppable::createDroppable(0, 0, 0.0f, "fire0_0.png");
    addChild(fire);
    fire->setVisible(false);
    // Anchored at the bottom centre, so the flame grows upwards from the monster's feet when it is
    // scaled.
    fire->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    fire->setPosition(getContentSize().width / 2.0f, 0.0f);
    fire->setOpacity(200);
    burnEffect = fire;

    // Called last, so an override finds every field and the flame in place.
    runSchedule();
    return true;
}

void EnemyBase::runSchedule()
{
    engine::log("EnemyBase run schedule");
}

void EnemyBase::resumeWalking(float)
{
    moveLeft = flipped;
    moveRight = !flipped;
}

void EnemyBase::movingSchedule(float) {}

void EnemyBase::stopSchedule()
{
    unschedule(kMovingScheduleKey);
}

void EnemyBase::turnAround()
{
    // Reads the facing from the scale; setFlippedX then updates flipped, which the next two lines
    // depend on.
    setFlippedX(getScaleX() > 0.0f);
    moveLeft = flipped;
    moveRight = !flipped;
}

void EnemyBase::UpdateSideEffect()
{
    // Fire.
    if (burnEffect != nullptr) {
        // Acts only on the change from hidden to visible, so the animation is not restarted on
        // every call.
        if (!burnEffect->isVisible() && burnPoints > 0) {
            burnEffect->setVisible(true);
            burnEffect->runAnimation("fire", true);
            const float effectHeight = burnEffect->getContentSize().height;
            if (effectHeight > 0.0f) {
                // Makes the flame twice the monster's height: a 32 tall body and a 16 tall flame
                // give a scale of 4.
                burnEffect->setScale(2.0f * getContentSize().height / effectHeight);
            }
        } else if (burnEffect->isVisible() && burnPoints < 1) {
            burnEffect->setVisible(false);
            burnTick = 0.0f;
        }
    }

    // Thaw or freeze.
    const bool white = getColor() == engine::Color3B::WHITE;
    // Any colour but white on a monster in control is undone here, blink red included.
    if (!noControl && !white) {
        setColor(engine::Color3B::WHITE);
        // Matches the pause() made when the monster froze.
        resume();
    } else if (noControl && white && squashTime <= 0.0f) {
        // A squash sets noControl too, so the time test keeps a running squash from being tinted
        // as frozen. Freezing also puts the fire out.
        setColor(kFrozenTint);
        pause();
        burnPoints = 0;
        burnTick = 0.0f;
        if (burnEffect != nullptr) {
            burnEffect->stopAllActions();
            burnEffect->setVisible(false);
        }
    }

    // End of a squash.
    if (squashTime <= 0.0f && getScaleY() != 1.0f) {
        // A swell that began on the flattened monster would otherwise scale it back flat.
        stopActionByTag(kSwellActionTag);
        // Keeps the sign, so the monster still faces the same way after the squash.
        setScaleX(getScaleX() < 0.0f ? -1.0f : 1.0f);
        setScaleY(1.0f);
        resume();
        noControl = false;
        setAnchorPoint(engine::Vec2{0.5f, 0.5f});
        if (energyBar != nullptr) {
            energyBar->setVisible(true);
        }
        return;
    }

    // Start of a squash: three times as wide, 5 points tall, hanging just above its top edge.
    if (squashTime > 0.0f && getScaleY() == 1.0f) {
        setScaleX(getScaleX() < 0.0f ? -3.0f : 3.0f);
        const float height = getContentSize().height;
        // A 40 tall monster gets 0.125. A y scale other than 1 also marks the squash as begun, so
        // later calls do not start it again.
        setScaleY(height > 0.0f ? 5.0f / height : 1.0f);
        setAnchorPoint(engine::Vec2{0.5f, 1.1f});
        pause();
        noControl = true;
        burnPoints = 0;
        burnTick = 0.0f;
        if (burnEffect != nullptr) {
            burnEffect->stopAllActions();
            burnEffect->setVisible(false);
        }
        if (energyBar != nullptr) {
            energyBar->setVisible(false);
        }
    }
}

} // namespace game
