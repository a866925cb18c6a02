/*
 * Builds the splash picture and plays it as one timed chain. init() sets the window size and the
 * two delays, then showLogo() clears the layer, adds the pictures and starts their actions. The
 * warning label is added after that, since the clearing would remove it. Two callbacks finish the
 * chain: one rings the bell, the other, last in the blink picture's sequence, changes the scene.
 */
#include "game/frontend/MarrowindLogo.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/Layout.h"
#include "game/frontend/Title.h"
#include "game/services/TimeManager.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr engine::Color4B kSplashColour{27, 26, 25, 255};
constexpr float kWarningFontSize = 30.0f;
constexpr float kLogoDrop = 59.0f;
constexpr float kDragonRise = 107.0f;
// Length of the hidden placing moves. The fade-ins wait this long too, so a picture shows only
// once it is in place.
constexpr float kPlaceSeconds = 0.01f;
constexpr float kBellDelay = 0.5f;

} // namespace

MarrowindLogo* MarrowindLogo::create()
{
    return engine::createAutoreleased<MarrowindLogo>();
}

bool MarrowindLogo::init()
{
    if (!engine::LayerColor::init(kSplashColour)) {
        return false;
    }
    setName("MarrowindLogo");
    // showLogo() reads these three members, so they must be set before it runs.
    winSize = engine::Director::getInstance()->getWinSize();
    fadeInTime = 0.4f;
    blinkDelay = 0.7f;
    showLogo();

    // The first call also chooses the language for the whole run.
    const LanguageManager* const strings = LanguageManager::getInstance();
    engine::Label* const warning =
        engine::Label::createWithTTF(strings->getStringForKey(kWarningKey), strings->getStringForKey(0),
                                     kWarningFontSize, engine::Size{}, engine::TextHAlign::Left, engine::TextVAlign::Top);
    warning->setName("dataWarning");
    addChild(warning);
    // The width limit comes before the height is read: wrapping onto more lines makes the label
    // taller, and the position depends on that height.
    warning->setMaxLineWidth(winSize.width);
    // Its bottom edge sits half its height above the window's.
    warning->setPosition(winSize.width / 2, warning->getContentSize().height);

    TimeManager::getInstance()->getHttpTime();
    return true;
}

void MarrowindLogo::showLogo()
{
    removeAllChildren();
    const float w = winSize.width;
    const float h = winSize.height;

    // Takes every touch on the splash; nothing answers it.
    engine::ui::Layout* const shield = engine::ui::Layout::create();
    shield->setName("touchShield");
    shield->setContentSize(winSize);
    shield->setTouchEnabled(true);
    addChild(shield);

    engine::Sprite* const background = engine::Sprite::createWithSpriteFrameName(kBackgroundFrame);
    background->setName("logoBackground");
    background->setPosition(w / 2, h / 2);
    // Width and height are scaled separately, so the picture fills the window without keeping its
    // proportions: 800 by 600 in a 1200 by 600 window gets 1.5 and 1. An empty frame keeps its
    // scale, which avoids a division by zero.
    const engine::Size picture = background->getContentSize();
    if (picture.width > 0 && picture.height > 0) {
        background->setScale(w / picture.width, h / picture.height);
    }
    addChild(background);

    // Each picture starts a window height away and is brought to its place, invisible, at once.
    logoSprite = engine::Sprite::createWithSpriteFrameName(kLogoFrame);
    logoSprite->setName("logo");
    logoSprite->setPosition(w / 2, h / 2 - kLogoDrop - h);
    addChild(logoSprite);
    logoSprite->runAction(engine::FadeOut::create(0.0f));
    logoSprite->runAction(engine::MoveBy::create(0.0f, engine::Vec2{0.0f, h}));

    dragonSprite = engine::Sprite::createWithSpriteFrameName(kDragonFrame);
    dragonSprite->setName("dragon");
    dragonSprite->setPosition(w / 2 - 1, h / 2 + kDragonRise + h);
    addChild(dragonSprite);
    dragonSprite->runAction(engine::FadeOut::create(kPlaceSeconds));
    dragonSprite->runAction(engine::MoveBy::create(kPlaceSeconds, engine::Vec2{0.0f, -h}));

    engine::Sprite* const blink = engine::Sprite::createWithSpriteFrameName(kBlinkFrame);
    blink->setName("dragonBlink");
    // The dragon has not moved yet, so this copies its raised start; the same move down then lays
    // the blink picture exactly over it.
    blink->setPosition(dragonSprite->getPosition());
    addChild(blink);
    blink->runAction(engine::FadeOut::create(kPlaceSeconds));
    blink->runAction(engine::MoveBy::create(kPlaceSeconds, engine::Vec2{0.0f, -h}));

    dragonSprite->runAction(
        engine::Sequence::create(engine::DelayTime::create(kPlaceSeconds), engine::FadeIn::create(fadeInTime)));
    logoSprite->runAction(
        engine::Sequence::create(engine::DelayTime::create(kPlaceSeconds), engine::FadeIn::create(fadeInTime)));
    // The fade-ins end at 0.01 + 0.4 = 0.41 s, so the bell at 0.5 s sounds with both pictures
    // fully shown.
    runAction(engine::Sequence::create(engine::DelayTime::create(kBellDelay),
                                       engine::CallFunc::create([this] { ringMyBell(); })));
    // 0.7 + 0.1 + 0.25 + 0.1 + 1.2 = 2.35 s, the value of kGoMainSeconds. Changing one of these
    // steps or blinkDelay moves the hand-over, and the constant has to follow.
    blink->runAction(engine::Sequence::create(
        engine::DelayTime::create(blinkDelay), engine::FadeIn::create(0.1f), engine::DelayTime::create(0.25f),
        engine::FadeOut::create(0.1f), engine::DelayTime::create(1.2f), engine::CallFunc::create([this] { goMain(); })));
}

void MarrowindLogo::ringMyBell()
{
    // The music channel on purpose: the title music takes it over.
    engine::AudioEngine::getInstance()->playBackgroundMusic(kBellFile, false);
}

void MarrowindLogo::goMain()
{
    engine::Director::getInstance()->replaceSceneWithFade(Title::createScene(), kFadeSeconds, engine::Color3B::WHITE);
}

} // namespace game
