/*
 * Runs play one tick at a time: it fires while the screen is touched, counts the bonus time down,
 * tests bullets against monsters, clears away what is finished and starts the next wave when no
 * monster is left. Flight is done by actions on the sprites, so gameLogic reads positions and
 * moves nothing. A bullet or monster sits both in the sprite batch, which draws it, and in a list,
 * which the tick walks, and has to leave both. Play ends in showResult, either after the last wave
 * or through gameOver when a dive reaches the cannon.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/time/Actions.h"
#include "engine/ui/Text.h"
#include "game/actors/Droppable.h"
#include "game/fortress/Fortress.h"
#include "game/fortress/FortressWave.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

constexpr int kMonsterTag = 4;
constexpr float kMonsterScale = 4.0f;
constexpr float kBulletScale = 6.0f;
constexpr float kBulletSpeed = 700.0f;
constexpr float kCoinScale = 3.0f;
constexpr float kNumberScale = 3.0f;
constexpr int kFloatingZ = 100;
constexpr double kPi = 3.14;
constexpr float kAimLift = 100.0f;
constexpr float kBannerPeriod = 3.0f;

} // namespace

void Fortress::gameLogic(float dt)
{
    if (paused) {
        return;
    }
    // Speeds up the firing and the bonus countdown. Actions do not see this dt, so fire and
    // spawnWave divide their own durations by speedFactor to keep pace.
    dt *= speedFactor;

    fireTimer += dt;
    // The timer runs without a touch too, and keeps its remainder so that the average rate holds:
    // 0.19 + 0.03 gives 0.22, which fires and leaves 0.02. At most one shot leaves per tick; after
    // a long tick the rest is caught up in the following ones.
    if (fireTimer > fireInterval) {
        fireTimer -= fireInterval;
        if (touching) {
            fire();
        }
    }

    // Time running out does not end the game here. The floor of 0 keeps the label and the time
    // bonus in showResult from going negative.
    bonusTime -= dt;
    if (bonusTime < 0.0f) {
        bonusTime = 0.0f;
    }
    GameManager::getInstance()->setTimeLeft(bonusTimeLabel, static_cast<int>(bonusTime));

    // The lists change only after the pass.
    engine::RefVector<engine::Sprite> spent;
    engine::RefVector<Droppable> dead;
    for (engine::Sprite* const bullet : bullets) {
        // A bullet whose flight ended on its own has left the batch too.
        if (bullet->getParent() == nullptr || !playArea.containsPoint(bullet->getPosition())) {
            spent.pushBack(bullet);
            bullet->stopAllActions();
            continue;
        }
        const engine::Rect box = bullet->getBoundingBox();
        // The loop does not stop at the first hit, so a bullet that overlaps two monsters in this
        // pass takes power from both. The test before pushBack keeps it from being listed twice.
        for (Droppable* const monster : monsters) {
            // One kill per monster: one already killed in this pass takes no more hits.
            if (dead.contains(monster) || !monster->getBoundingBox().intersectsRect(box)) {
                continue;
            }
            if (!spent.contains(bullet)) {
                spent.pushBack(bullet);
            }
            hitMonster(monster, dead);
        }
    }
    for (engine::Sprite* const bullet : spent) {
        bullet->removeFromParentAndCleanup(true);
        bullets.eraseObject(bullet);
    }
    for (Droppable* const monster : dead) {
        // The monster's last action calls gameOver, so a killed one must have its actions stopped
        // before it could finish its dive.
        monster->stopAllActions();
        monster->removeFromParentAndCleanup(true);
        monsters.eraseObject(monster);
    }

    // The wave starts at 0, so the first tick, with no monsters yet, starts wave 1. Clearing wave
    // 20 of 20 makes it 21, and it is this wave above lastWave that the result later takes as a
    // cleared game.
    if (monsters.empty()) {
        ++wave;
        if (wave > lastWave) {
            showResult();
            return;
        }
        spawnWave(wave);
    }
}

// Takes one hit off the monster and shows it. With power 11 an energy of 25 goes to 14, 3 and -8,
// so the third hit kills. A dead monster is only listed here; gameLogic removes it after the pass,
// and until then the list shields it from further hits.
void Fortress::hitMonster(Droppable* monster, engine::RefVector<Droppable>& dead)
{
    GameManager* const hub = GameManager::getInstance();
    monster->energy -= power;
    monster->showEnergy();

    if (engine::Sprite* const number = hub->CreateNumberSprite(power)) {
        // The digits after the first are children: they fade with it.
        number->setCascadeOpacityEnabled(true);
        spriteBatch->addChild(number, kFloatingZ);
        number->setScale(kNumberScale);
        number->setPosition(monster->getPosition());
        // The fade starts at 0.7 s and ends at 1.0 s, together with the rise, and then the number
        // is removed.
        number->runAction(engine::Spawn::create(
            engine::EaseIn::create(engine::MoveBy::create(1.0f, engine::Vec2{0.0f, 75.0f}), 0.3f),
            engine::Sequence::create(engine::DelayTime::create(0.7f), engine::FadeOut::create(0.3f),
                                     engine::RemoveSelf::create())));
    }
    hub->playSoundEffect(engine::randomInt() % 2 == 0 ? SoundMachineGun1 : SoundMachineGun2);

    if (monster->energy <= 0) {
        dead.pushBack(monster);
        killMonster(monster);
    }
}

void Fortress::killMonster(Droppable* monster)
{
    GameManager* const hub = GameManager::getInstance();
    const engine::Vec2 at = monster->getPosition();
    ++killCount;
    runEffect(3, at);

    Droppable* const coin = Droppable::createDroppable(0, 0, 0.0f, "coin0.png");
    coin->setScale(kCoinScale);
    coin->runAnimation("coin", true);
    coin->setPosition(at);
    spriteBatch->addChild(coin, kFloatingZ);
    // The coin hops once in place, as the jump has no displacement. It is only for show: the count
    // goes up at once and does not wait for it to land.
    coin->runAction(engine::Sequence::create(engine::JumpBy::create(0.6f, engine::Vec2{}, 24.0f, 1),
                                             engine::RemoveSelf::create()));
    hub->playSoundEffect(SoundCoin);
    ++coinCount;
    showCoinLabels();
}

void Fortress::showCoinLabels()
{
    if (quitCoinLabel != nullptr) {
        quitCoinLabel->setString(std::to_string(coinCount));
    }
    if (gameOverCoinLabel != nullptr) {
        // Half, because gameOver halves the coins: with 7 collected this label shows 3, what a
        // defeat would leave.
        gameOverCoinLabel->setString(std::to_string(coinCount / 2));
    }
}

void Fortress::spawnWave(int w)
{
    const int kinds = fortressKindsInPlay(w, lastWave);
    const int count = fortressMonsterCount(w);
    const float t = 2.0f / speedFactor;
    const engine::Vec2 cannon = cannonBase->getPosition();
    const int width = static_cast<int>(winSize.width);
    for (int i = 0; i < count; ++i) {
        const int kind = engine::randomInt() % kinds;
        Droppable* const monster = Droppable::createDroppable(kMonsterTag, fortressMonsterEnergy(kind, w), 0.0f,
                                                              fortressMonsterFrame(kind));
        monster->runAnimation(fortressMonsterAnimation(kind), true);
        monster->setScale(kMonsterScale);
        // A full scaled height above the top edge, so a monster starts out of view.
        const float spawnY = winSize.height + monster->getContentSize().height * kMonsterScale;
        // The test avoids a modulo by zero when the window has no width.
        const int x = width > 0 ? engine::randomInt() % width : 0;
        engine::Vec2 start{static_cast<float>(x), spawnY};
        monster->setPosition(start);
        spriteBatch->addChild(monster, 0);

        const std::vector<FortressMove> path = fortressPath(w, kind, winSize, speedFactor, spawnY, start);
        monster->setPosition(start);
        std::vector<engine::FiniteTimeAction*> steps;
        steps.reserve(path.size() + 3);
        // Monsters set off one after another: at speedFactor 1 the first waits 2 s, the second 3
        // s, the third 4 s.
        steps.push_back(engine::DelayTime::create(static_cast<float>(i + 2) / speedFactor));
        for (const FortressMove& move : path) {
            steps.push_back(engine::MoveTo::create(move.duration, move.to));
        }
        // After its path each monster dives at the cannon, for 4 s at speedFactor 1. If it
        // arrives, the callback after this step ends the game.
        steps.push_back(engine::MoveTo::create(2.0f * t, cannon));
        steps.push_back(engine::CallFunc::create([this] { gameOver(); }));
        monster->runAction(engine::Sequence::create(steps));
        monsters.pushBack(monster);
    }
    showWaveBanner(w);
}

void Fortress::showWaveBanner(int w)
{
    char text[32];
    std::snprintf(text, sizeof text, "WAVE %d/%d", w, lastWave);
    if (currentWaveLabel != nullptr) {
        currentWaveLabel->setString(text);
    }
    if (waveBanner == nullptr) {
        return;
    }
    waveBanner->setString(text);
    const float width = waveBanner->getContentSize().width;
    const float y = waveBanner->getPositionY();
    waveBanner->stopAllActions();
    // Starts one banner width beyond the right edge and later leaves to one width beyond the left.
    // Only x changes, so the height set in the layout stays.
    waveBanner->setPosition(winSize.width + width, y);
    waveBanner->runAction(engine::Sequence::create(
        engine::EaseElasticOut::create(engine::MoveTo::create(0.5f, engine::Vec2{winSize.width / 2.0f, y}),
                                       kBannerPeriod),
        engine::DelayTime::create(1.0f),
        engine::EaseElasticIn::create(engine::MoveTo::create(0.5f, engine::Vec2{-width, y}), kBannerPeriod)));
}

void Fortress::setTarget(const engine::Vec2& point)
{
    targetMarker->setPosition(point + engine::Vec2{0.0f, kAimLift});
    // Degrees with 90 straight up, as fire takes the cosine for x and the sine for y. Sprite
    // rotation turns the other way: an angle of 60 gives the barrel 30 and the bullet -60.
    cannonAngle = static_cast<float>(GameManager::getAngle(cannonBase->getPosition(), targetMarker->getPosition()) +
                                     180.0);
    cannonBarrel->setRotation(90.0f - cannonAngle);
}

void Fortress::fire()
{
    engine::Sprite* const bullet = engine::Sprite::createWithSpriteFrameName("heroWeapon16_1.png");
    bullet->setColor(engine::Color3B{100, 255, 255});
    bullet->setPosition(cannonBase->getPosition() + engine::Vec2{0.0f, 7.0f});
    bullet->setScale(kBulletScale);
    // The needle picture lies along +x: turn it to the flight.
    bullet->setRotation(-cannonAngle);
    spriteBatch->addChild(bullet, 0);
    bullets.pushBack(bullet);

    const double a = static_cast<double>(cannonAngle) * kPi / 180.0;
    const double reach = winSize.height;
    const engine::Vec2 flight{static_cast<float>(std::cos(a) * reach), static_cast<float>(std::sin(a) * reach)};
    // The distance is one screen height in whatever direction, and the time is that height over
    // the speed: 1400 at 700 takes 2 s.
    bullet->runAction(engine::Sequence::create(
        engine::MoveBy::create(winSize.height / (kBulletSpeed * speedFactor), flight), engine::RemoveSelf::create()));
}

void Fortress::gameOver()
{
    // Two dives may end in one frame; the first one ends the game.
    if (hasEnded()) {
        return;
    }
    // Halved before showResult, which pays and shows coinCount as it finds it. Rounding is down,
    // so 9 pays 4. The check above keeps a second dive from halving it again.
    coinCount /= 2;
    showResult();
}

} // namespace game
