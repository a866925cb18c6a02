/*
 * Plays the short visual effects of the battle and recycles the white flash sprites they share.
 * runEffect takes a kind from 0 to 7 and a position, borrows flashes through getWhiteExplode or
 * creates one-shot sprites, and starts their actions side by side. The last action step hands the
 * sprite back: pooled flashes go through whiteExplodeMoveDone, particles and explosions are
 * removed by spriteMoveDone. A flash moves between whiteExplodePool and whiteExplodeActive and is
 * not detached from the scene when it is returned.
 */
#include "game/battle/HelloWorld.h"

#include <cmath>

#include "engine/assets/AnimationCache.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Animate.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/time/Actions.h"
#include "game/actors/Hero.h"

namespace game {

namespace {

constexpr engine::Color3B kFlashRed{237, 70, 37};
constexpr engine::Color3B kFlashYellow{255, 205, 52};
constexpr engine::Color3B kFlashGrey{127, 110, 105};

// End-of-action step that reaches the layer only while it lives: a flash can
// outlast a battle that is being torn down.
engine::CallFuncN* callBack(HelloWorld* layer, void (HelloWorld::*method)(engine::Node*))
{
    const engine::WeakPtr<HelloWorld> weak(layer);
    return engine::CallFuncN::create([weak, method](engine::Node* node) {
        if (HelloWorld* const alive = weak.get()) {
            (alive->*method)(node);
        }
    });
}

// Unit vector of an angle in whole degrees, pi taken as 3.14.
engine::Vec2 heading(int degrees, double length)
{
    // The shortened pi makes 180 degrees come out about 0.09 degree short, too little to see at
    // these lengths. For example, 90 degrees with length 33 gives roughly (0.03, 33).
    const double radians = degrees * 3.14 / 180.0;
    return engine::Vec2{static_cast<float>(std::cos(radians) * length), static_cast<float>(std::sin(radians) * length)};
}

} // namespace

// Lends out a flash and creates a new one only when the pool is empty, so the number of sprites
// follows the highest count in use at once. Only the opacity is reset here and the position on
// return. Scale, colour and rotation keep the values of the last effect, so a caller must set the
// ones it depends on.
engine::Sprite* HelloWorld::getWhiteExplode()
{
    // A flash is added to the batch once, at creation. It remains a child while it waits in the
    // pool, so a reused one needs no second addChild.
    if (whiteExplodePool.empty()) {
        engine::Sprite* const flash = engine::Sprite::createWithSpriteFrameName("whiteExplode.png");
        whiteExplodePool.pushBack(flash);
        if (batch) {
            batch->addChild(flash);
        }
    }
    // Between the erase from the pool and the push to the active list the flash is in neither, and
    // this reference keeps it alive.
    const engine::RefPtr<engine::Sprite> flash(whiteExplodePool.front());
    // A flash given back while its last effect still shrinks it must not carry that on.
    flash->stopAllActions();
    // Puffs and sparks end fully faded, so without this a reused flash would stay invisible.
    flash->setOpacity(255);
    whiteExplodePool.erase(0);
    whiteExplodeActive.pushBack(flash.get());
    return flash.get();
}

void HelloWorld::whiteExplodeMoveDone(engine::Node* node)
{
    auto* const flash = static_cast<engine::Sprite*>(node);
    // The membership test turns a second call for the same flash into a no-op. Otherwise the
    // sprite would enter the pool twice and two effects could drive it at the same time.
    if (flash == nullptr || !whiteExplodeActive.contains(flash)) {
        return;
    }
    const engine::RefPtr<engine::Sprite> keep(flash);
    flash->setPosition(0.0f, 0.0f);
    whiteExplodePool.pushBack(flash);
    whiteExplodeActive.eraseObject(flash);
}

void HelloWorld::runEffect(int kind, const engine::Vec2& position)
{
    if (kind < 0 || kind > 7) {
        return;
    }
    // For a non-negative random number k is 1, 2 or 3, which makes baseTime 0.24, 0.32 or 0.40
    // seconds. Kinds 2 and 3 pass it on as t.
    const int k = engine::randomInt() % 3 + 1;
    const float baseTime = 0.16f + 0.08f * static_cast<float>(k);

    // The impact flash of kinds 1, 2 and 3: red, tints to yellow then grey, shrinks, goes back.
    const auto impactFlash = [this, &position](float scale, float t) {
        engine::Sprite* const flash = getWhiteExplode();
        flash->setPosition(position);
        flash->setScale(scale);
        flash->setColor(kFlashRed);
        // The three sequences on this flash start together: the colour changes until 1.7t, the
        // shrinking runs from 1.3t to 2.3t, and the return fires at 2.0t. With t at 0.24 the flash
        // is back in the pool after 0.48 seconds, while the shrink would last until 0.55.
        flash->runAction(engine::Sequence::create(engine::DelayTime::create(0.8f * t),
                                                  engine::TintTo::create(0.4f * t, kFlashYellow),
                                                  engine::TintTo::create(0.5f * t, kFlashGrey)));
        flash->runAction(
            engine::Sequence::create(engine::DelayTime::create(1.3f * t), engine::ScaleTo::create(t, 0.1f)));
        flash->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f * t),
                                                  callBack(this, &HelloWorld::whiteExplodeMoveDone)));
        // Handed back so that kind 3 can add a scatter move to the same flash.
        return flash;
    };
    // Kinds 5 and 7: a puff that drifts up and along the hero's facing while it fades and turns.
    const auto puff = [this, &position](const engine::Color3B& color) {
        engine::Sprite* const flash = getWhiteExplode();
        flash->setPosition(position);
        flash->setScale(0.5f);
        flash->setRotation(static_cast<float>(engine::randomInt() % 360));
        flash->setColor(color);
        // Without a hero the puff drifts to the right. The drift of 8 and the rise of 7 are
        // separate moves because each has its own easing.
        const float along = (hero && hero->flipped) ? -8.0f : 8.0f;
        // The parallel moves go first, so their last step lands before the flash goes back to (0, 0).
        flash->runAction(engine::EaseOut::create(engine::MoveBy::create(0.5f, {along, 0.0f}), 4.0f));
        flash->runAction(engine::EaseIn::create(engine::FadeOut::create(0.5f), 2.0f));
        flash->runAction(engine::RotateBy::create(0.5f, 160.0f));
        flash->runAction(
            engine::Sequence::create(engine::EaseIn::create(engine::MoveBy::create(0.5f, {0.0f, 7.0f}), 2.0f),
                                     callBack(this, &HelloWorld::whiteExplodeMoveDone)));
    };

    switch (kind) {
    // Particles do not come from the pool: each is created here, drawn one step above the hero,
    // and removed for good by spriteMoveDone.
    case 0: {
        const int z = hero ? hero->getLocalZOrder() + 1 : 1;
        for (int i = 0; i < 15; ++i) {
            const int angle = engine::randomInt() % 360;
            // The random part is 0 to 9.8, so the distance is a whole number from 10 to 19. A draw
            // of 49 gives 19.8, which is cut to 19.
            const int distance = static_cast<int>(10.0 + (engine::randomInt() % 50) * 10 * 0.02);
            const float scale = 0.5f + 0.05f * static_cast<float>(engine::randomInt() % 10);
            // Lifetimes lie between 0.3 and 0.57 seconds, since a draw of 9 adds 0.1 * 2.7. Fade
            // and flight share the value, so a particle is transparent by the time it is removed.
            const float d = static_cast<float>(0.3 + 0.1 * (0.3 * (engine::randomInt() % 10)));
            engine::Sprite* const particle = engine::Sprite::createWithSpriteFrameName("particle.png");
            particle->setPosition(position);
            particle->setScale(scale);
            particle->setColor(engine::Color3B{255, 255, 0});
            if (batch) {
                batch->addChild(particle, z);
            }
            particle->runAction(engine::FadeOut::create(d));
            particle->runAction(engine::Sequence::create(
                engine::EaseOut::create(engine::MoveBy::create(d, heading(angle, distance * 1.1)), 1.6f),
                callBack(this, &HelloWorld::spriteMoveDone)));
        }
        break;
    }
    case 1:
        // A small flash with scale 0.4 to 0.7 and a fixed t, so it is returned after 0.3 seconds
        // whatever baseTime is.
        impactFlash(0.3f + 0.1f * static_cast<float>(engine::randomInt() % 4 + 1), 0.15f);
        break;
    case 2: {
        impactFlash(1.0f + 0.1f * static_cast<float>(engine::randomInt() % 4 + 1), baseTime);
        // Three small sparks leave the main flash in random directions and cover 33 units in 0.08
        // seconds. Each one occupies a pooled flash of its own.
        for (int i = 0; i < 3; ++i) {
            engine::Sprite* const spark = getWhiteExplode();
            spark->setPosition(position);
            spark->setScale(0.3f);
            spark->setColor(kFlashRed);
            const int angle = engine::randomInt() % 360;
            spark->runAction(engine::FadeOut::create(0.08f));
            spark->runAction(engine::Sequence::create(
                engine::EaseOut::create(engine::MoveBy::create(0.08f, heading(angle, 30.0 * 1.1)), 2.0f),
                callBack(this, &HelloWorld::whiteExplodeMoveDone)));
        }
        break;
    }
    case 3:
        for (int i = 0; i < 8; ++i) {
            engine::Sprite* const flash =
                impactFlash(0.8f + 0.1f * static_cast<float>(engine::randomInt() % 4 + 1), baseTime);
            // The offsets run from -20 to 19. The move lasts baseTime and the return comes at
            // twice that, so it has finished before whiteExplodeMoveDone resets the position.
            const float dx = static_cast<float>(engine::randomInt() % 40 - 20);
            const float dy = static_cast<float>(engine::randomInt() % 40 - 20);
            flash->runAction(engine::EaseOut::create(engine::MoveBy::create(baseTime, {dx, dy}), 2.0f));
        }
        break;
    case 4: {
        engine::Sprite* const explosion = engine::Sprite::createWithSpriteFrameName("explosion0.png");
        explosion->setPosition(position);
        if (batch) {
            batch->addChild(explosion);
        }
        engine::Animation* const animation = engine::AnimationCache::getInstance()->getAnimation("explosion");
        // Without the animation no sequence would ever end and take the sprite away, so it is
        // removed at once.
        if (animation == nullptr) {
            engine::logError("missing animation explosion");
            spriteMoveDone(explosion);
            break;
        }
        explosion->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                                      callBack(this, &HelloWorld::spriteMoveDone)));
        break;
    }
    case 5:
        puff(engine::Color3B{200, 200, 200});
        break;
    case 6: {
        engine::Sprite* const flash = getWhiteExplode();
        flash->setPosition(position);
        flash->setRotation(static_cast<float>(engine::randomInt() % 360));
        flash->setScale(0.3f);
        flash->setColor(engine::Color3B{130, 250, 130});
        flash->runAction(engine::EaseIn::create(engine::FadeOut::create(0.5f), 2.0f));
        // This kind shrinks on the spot instead of drifting. Fade and shrink both take 0.5
        // seconds, so the flash goes back just as it vanishes.
        flash->runAction(engine::Sequence::create(engine::EaseIn::create(engine::ScaleTo::create(0.5f, 0.05f), 2.0f),
                                                  callBack(this, &HelloWorld::whiteExplodeMoveDone)));
        break;
    }
    case 7:
        puff(kFlashRed);
        break;
    default:
        break;
    }
}

} // namespace game
