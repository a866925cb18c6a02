#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"

namespace game {

namespace {

constexpr float kShadowFadeSeconds = 1.0f;
constexpr float kShadowRise = 16.0f;

void moveShadow(engine::Sprite& shadow, bool appear)
{
    engine::FiniteTimeAction* const fade = appear
                                               ? static_cast<engine::FiniteTimeAction*>(
                                                     engine::FadeIn::create(kShadowFadeSeconds))
                                               : engine::FadeOut::create(kShadowFadeSeconds);
    shadow.runAction(engine::Spawn::create(
        fade, engine::MoveBy::create(kShadowFadeSeconds, engine::Vec2{0.0f, appear ? kShadowRise : -kShadowRise})));
}

} // namespace

// The silhouette is the hero's picture of this moment, in black, behind the hero; made once per
// hero and battle and reused by every later use of the skill.
void HelloWorld::addShadow(Hero* who)
{
    if (who == nullptr) {
        return;
    }
    engine::Sprite* const shadow = engine::Sprite::createWithSpriteFrame(who->getSpriteFrame());
    who->shadow = shadow;
    who->addChild(shadow, -1);
    shadow->setOpacity(0);
    shadow->setColor(engine::Color3B{0, 0, 0});
    const engine::Size body = who->getContentSize();
    shadow->setPosition(body.width / 2.0f, body.height / 2.0f);
}

void HelloWorld::enableShadowSkill()
{
    shadowActive = true;
    const auto appear = [this](Hero* who) {
        if (who == nullptr) {
            return;
        }
        if (who->shadow == nullptr) {
            addShadow(who);
        }
        moveShadow(*who->shadow, true);
    };
    appear(hero.get());
    for (Hero* buddy : friends) {
        appear(buddy);
    }
}

// The silhouettes stay children of their heroes, invisible, for the next use.
void HelloWorld::disableShadowSkill()
{
    shadowActive = false;
    if (hero && hero->shadow != nullptr) {
        moveShadow(*hero->shadow, false);
    }
    for (Hero* buddy : friends) {
        if (buddy->shadow != nullptr) {
            moveShadow(*buddy->shadow, false);
        }
    }
}

} // namespace game
