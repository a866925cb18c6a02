/*
 * Freezes and resumes the actors of the battle and plays the revive scene. pauseLayer and
 * resumeLayer walk the same lists and set the paused flag, which gravityUpdate reads. reviveHero
 * starts several independent action chains on the hero, on a star in the HUD and on two glows,
 * kept in step only by their delays. The star's growth ends by asking the HUD for the revive
 * result.
 */
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/Button.h"
#include "game/actors/Droppable.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

constexpr int kCatcherZ = 1000;
constexpr int kFlashZ = 3000;
constexpr float kCatcherScale = 2000.0f;
constexpr const char* kCatcherPicture = "reviveButton.png";
constexpr const char* kStarFrame = "whiteStar.png";
constexpr float kFlashStartScale = 0.1f;
constexpr float kFlashFullScale = 1000.0f;
constexpr uint8_t kGlowOpacity = 50;
const engine::Color3B kGlowColour{255, 255, 0};

struct Glow {
    float scale;
    float turnSeconds;
    float degrees;
};
// The two stars turn against each other: the smaller once a second, the larger the other way once
// in two seconds.
constexpr Glow kGlows[] = {{1.5f, 1.0f, 360.0f}, {1.9f, 2.0f, -360.0f}};

} // namespace

// Nothing counts: one resume ends any number of pauses. Friends, coins, effects, the aim
// marker and the layer's own schedules go on; the ticks stop on `paused` instead.
void HelloWorld::pauseLayer()
{
    // A list walked here must also be walked in resumeLayer, or its bodies would stay frozen after
    // the pause.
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

// One way: the battle stays paused, the traps turn into coins, and the HUD's result ends the battle.
void HelloWorld::reviveHero()
{
    goTrapToCoin();
    GameManager::getInstance()->playSoundEffect(SoundReviveMusic);

    if (hero) {
        // The hero rises 20 units in 2 seconds, hangs for 1 and has faded at 3.5. The star reaches
        // full size at 3 seconds, so it already covers the end of his fade.
        hero->runAction(engine::Sequence::create(engine::MoveBy::create(2.0f, engine::Vec2{0.0f, 20.0f}),
                                                 engine::DelayTime::create(1.0f), engine::FadeOut::create(0.5f)));
    }

    // The star carries the call to showReviveResult, so without a HUD no result is shown from
    // here.
    HudLayer* const hudLayer = hud.get();
    if (hudLayer != nullptr) {
        // Takes every touch of the field and of the HUD beneath it; the result, added later, lies above.
        engine::ui::Button* const catcher = engine::ui::Button::create(kCatcherPicture);
        catcher->setScale(kCatcherScale);
        // The button is there for its touch area alone, so its picture is made invisible.
        catcher->setOpacity(0);
        hudLayer->addChild(catcher, kCatcherZ);

        engine::Sprite* const star = engine::Sprite::createWithSpriteFrameName(kStarFrame);
        star->setOpacity(0);
        star->setScale(kFlashStartScale);
        star->setPosition(winSize.width / 2.0f, winSize.height * 9.0f / 10.0f);
        hudLayer->addChild(star, kFlashZ);
        // The fade of zero length switches the star on at 2 seconds, the moment its growth starts.
        // It stays opaque until 4 seconds and is gone at 6.
        star->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::FadeTo::create(0.0f, 255),
                                                 engine::DelayTime::create(2.0f), engine::FadeOut::create(2.0f)));
        // The callback runs 3 seconds from now. Holding the HUD weakly lets it do nothing if the
        // HUD has been destroyed by then.
        const engine::WeakPtr<HudLayer> weakHud(hudLayer);
        star->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                                 engine::ScaleTo::create(1.0f, kFlashFullScale),
                                                 engine::CallFunc::create([weakHud] {
                                                     if (HudLayer* const target = weakHud.get()) {
                                                         target->showReviveResult();
                                                     }
                                                 })));
        // The spin never ends by itself, so it runs beside the two sequences and cannot be a step
        // in either.
        star->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360.0f)));
    }

    if (hero) {
        // The glows are children of the hero and move with him, so they are centred at half his
        // content size and not at his place in the field.
        const engine::Size body = hero->getContentSize();
        for (const Glow& spec : kGlows) {
            engine::Sprite* const glow = engine::Sprite::createWithSpriteFrameName(kStarFrame);
            glow->setColor(kGlowColour);
            glow->setOpacity(kGlowOpacity);
            glow->setScale(spec.scale);
            glow->setPosition(body.width / 2.0f, body.height / 2.0f);
            hero->addChild(glow, -1);
            glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(spec.turnSeconds, spec.degrees)));
            // The glows start to fade at 4 seconds and are gone at 6, in step with the star.
            glow->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f), engine::FadeOut::create(2.0f)));
        }
    }
}

void HelloWorld::refreshPlayerInfo(int, int)
{
    setPlayerInfo();
}

} // namespace game
