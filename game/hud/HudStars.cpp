// The star award, the tutorial pointer, the hearts and the HUD's remover of
// transient nodes.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/text/LanguageManager.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

// Shows short-lived effects over the battle and keeps the few values behind them. Most effects
// follow one pattern: build a node, run timed actions side by side on it, and end the longest
// sequence with a callback that removes the node. Where a state change must wait for a flight, a
// scheduled call is set to the flight's total time, so durations and delays have to be changed
// together. Stars are the exception: they are counted before their flight starts.
constexpr const char* kPointerFile = "TutorialHelperScene.csb";
constexpr int kPointerZ = 999;

// Loops the layout's own animation from frame 0. A layout without a timeline is left as a still
// picture.
void playLooped(engine::Node& root)
{
    if (engine::ui::ActionTimeline* const timeline = engine::ui::getTimeline(&root)) {
        root.runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
    }
}

} // namespace

void HudLayer::addStar()
{
    // The star counts the moment it is earned; the flight only shows it, so a
    // battle left while it flies loses nothing.
    addStarLater();

    engine::Sprite* const star = engine::Sprite::create("blueStar.png");
    star->setName("flyingStar");
    star->setScale(6.0f);
    star->setPosition(winSize.width / 2, -50.0f);
    star->setRotation(-5.0f);
    // Five degrees a second, far longer than needed: the star is removed after about 1.3 seconds,
    // having turned from -5 to roughly 1.5 degrees.
    star->runAction(engine::RotateBy::create(10.0f, 50.0f));
    GameManager::getInstance()->addYellowTurningBackground(star, static_cast<int>(2 * star->getContentSize().width));

    engine::Vec2 target;
    if (starLabel != nullptr) {
        target = starLabel->getPosition();
        if (const engine::Node* const icon = starLabel->getChildByName("sptStar")) {
            // The icon is a child of the label, so its position is an offset that has to be added
            // to the label's. Without the icon the star flies to the label itself.
            target += icon->getPosition();
        }
    }
    // Rises for 0.6 s, rests for 0.4 s, flies to the label in 0.3 s. The burst comes before the
    // removal, which must stay last because it takes away the node running this sequence.
    star->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.6f, engine::Vec2{winSize.width / 2, 2 * winSize.height / 3}),
                                3.0f),
        engine::DelayTime::create(0.4f), engine::EaseIn::create(engine::MoveTo::create(0.3f, target), 2.0f),
        engine::CallFunc::create([this] { showStarParticle(); }),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    // Runs beside the flight: the 1.0 s wait equals rise plus rest (0.6 + 0.4), so the star
    // shrinks from 6 to 3 exactly during its last 0.3 s.
    star->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::ScaleTo::create(0.3f, 3.0f)));
    addChild(star);
}

void HudLayer::showStarParticle()
{
    if (starLabel == nullptr) {
        return;
    }
    const engine::Node* const icon = starLabel->getChildByName("sptStar");
    engine::Vec2 point;
    if (icon != nullptr) {
        // In the label's own coordinates, since the burst is attached to starLabel; adding the
        // label's position as addStar does would shift it twice. Half the scaled width moves the
        // point left: an icon 40 wide at scale 0.5 gives 10.
        point = icon->getPosition() -
                engine::Vec2{icon->getContentSize().width * icon->getScaleX() / 2, 0.0f};
    }
    GameManager::getInstance()->showParticleExplosion(starLabel, "blueStar.png", point, 50, 2.0f, 1);
}

// Runs at once when addStar calls it. The count goes up first, so the trap buttons are refreshed
// with the new star already in it.
void HudLayer::addStarLater()
{
    GameManager::getInstance()->AddStarCount(1);
    UpdateTrapButton();
}

// Mode 0 replaces the given point with one on the trap list and pauses the battle; other modes use
// the point as passed and leave the battle running. HideTutrorialHelper does not resume, so
// whoever ends a mode 0 hint has to do it.
void HudLayer::ShowTutorialHelper(int mode, const engine::Vec2& point)
{
    // Removes an earlier pointer first; the single weak reference could not reach two.
    HideTutrorialHelper();
    engine::Node* const pointer = engine::ui::loadLayout(kPointerFile);
    pointer->setName("tutorialPointer");
    playLooped(*pointer);
    tutorialPointer = pointer;

    engine::Vec2 at = point;
    if (mode == 0) {
        // On the first button (the Spike), with the list back at its top.
        if (trapList != nullptr) {
            const float listHeight = trapList->getContentSize().height;
            // The container is placed by its bottom edge, so its top meets the list's top at list
            // height less container height: 400 and 1000 give -600.
            trapList->setInnerContainerPosition(
                engine::Vec2{0.0f, listHeight - trapList->getInnerContainerSize().height});
            at = trapList->getPosition() + engine::Vec2{40.0f, listHeight - 40.0f};
        }
        if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
            battle->pauseLayer();
        }
    }
    pointer->setPosition(at);
    addChild(pointer, kPointerZ);
}

void HudLayer::HideTutrorialHelper()
{
    if (engine::Node* const pointer = tutorialPointer.get()) {
        pointer->removeFromParent();
    }
    tutorialPointer = nullptr;
}

void HudLayer::setLife(int)
{
    // Nothing adds hearts on a live path; the count is not read.
    for (engine::Sprite* const icon : lifeIcons) {
        icon->removeFromParent();
    }
    // The entries are plain pointers, so they must go together with the removed nodes or a later
    // reduceLife would use them.
    lifeIcons.clear();
}

// Last step of the sequences here that end in a removal; a null node is ignored.
void HudLayer::spriteMoveDone(engine::Node* node)
{
    if (node != nullptr) {
        node->removeFromParent();
    }
}

// ---- operations nothing reaches: the icons and boosters they use are never made ----

void HudLayer::reduceLife()
{
    if (!lifeIcons.empty()) {
        // The node is detached before the entry is popped, as the vector holds the pointer used to
        // reach it.
        lifeIcons.back()->removeFromParent();
        lifeIcons.pop_back();
    }
}

void HudLayer::keyCollected()
{
    if (keyIcon != nullptr) {
        keyIcon->setTexture("hudGoldKey.png");
    }
}

// n counts from 1, so star 1 is entry 0. A number outside 1 to 3, or an icon that was not made,
// changes no picture, yet n is still stored.
void HudLayer::starCollected(int n)
{
    if (n >= 1 && n <= static_cast<int>(collectStarIcons.size()) && collectStarIcons[n - 1] != nullptr) {
        collectStarIcons[n - 1]->setTexture("hudGoldStar.png");
    }
    starCollectState = n;
}

void HudLayer::starCollectedFancy(int n, const engine::Vec2& point)
{
    engine::Sprite* const star = engine::Sprite::createWithSpriteFrameName("goldStar.png");
    star->setPosition(point);
    // The pulse adds up to 1.1 s (0.2 + 0.1 + 0.1 + 0.2 + 0.5), the same as the wait and flight
    // below, so the star reaches its final size as it lands.
    star->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 4.2f), engine::ScaleTo::create(0.1f, 3.8f),
                                             engine::ScaleTo::create(0.1f, 4.0f), engine::DelayTime::create(0.2f),
                                             engine::ScaleTo::create(0.5f, 2.0f)));
    const bool known = n >= 1 && n <= static_cast<int>(collectStarIcons.size()) && collectStarIcons[n - 1] != nullptr;
    // With no icon to fly to, the star stays at its starting point and is removed there after the
    // same time.
    const engine::Vec2 target = known ? collectStarIcons[n - 1]->getPosition() : point;
    star->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.6f), engine::EaseIn::create(engine::MoveTo::create(0.5f, target), 7.0f),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    addChild(star, 1);
    starCollectState = n;
    // 1.1 s is the 0.6 s wait plus the 0.5 s flight, so the icon turns gold when the star arrives.
    // starChange takes the number from starCollectState, which is why it is set before this call.
    scheduleOnce([this](float dt) { starChange(dt); }, 1.1f, "starChange");
}

void HudLayer::starChange(float)
{
    const int n = starCollectState;
    if (n >= 1 && n <= static_cast<int>(collectStarIcons.size()) && collectStarIcons[n - 1] != nullptr) {
        collectStarIcons[n - 1]->setTexture("hudGoldStar.png");
    }
}

void HudLayer::showTalk(const char* text)
{
    // Made on first use and kept for later messages; it is moved out of sight at the end, not
    // removed.
    if (talkLabel == nullptr) {
        talkLabel = engine::Label::createWithTTF("", LanguageManager::getInstance()->getStringForKey(0), 30.0f);
        talkLabel->enableShadow();
        addChild(talkLabel);
    }
    talkLabel->setString(text != nullptr ? text : "");
    // Ends what an earlier message or hideTalk left running; otherwise old moves and fades would
    // mix with the new ones. Position, scale and opacity are then all reset, because each of them
    // may have been changed by those actions.
    talkLabel->stopAllActions();
    talkLabel->setPosition(winSize.width / 2, winSize.height / 2 + 75);
    talkLabel->setScale(0.1f);
    talkLabel->setOpacity(255);
    talkLabel->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::ScaleTo::create(0.4f, 1.0f), 8.0f), engine::DelayTime::create(2.0f),
        engine::EaseIn::create(engine::ScaleTo::create(0.4f, 0.1f), 8.0f)));
    // Keeps step with the scaling above: 0.4 s up, 2 s still, 0.4 s down. The last jump of 1000
    // takes the shrunken label off the screen.
    talkLabel->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.4f, engine::Vec2{0.0f, 50.0f}), engine::DelayTime::create(2.0f),
        engine::MoveBy::create(0.4f, engine::Vec2{0.0f, -50.0f}),
        engine::MoveBy::create(0.01f, engine::Vec2{0.0f, 1000.0f})));
}

// Fades and rises together for half a second. The label stays a child of the HUD at zero opacity
// until showTalk restores it.
void HudLayer::hideTalk()
{
    if (talkLabel != nullptr) {
        talkLabel->runAction(engine::FadeOut::create(0.5f));
        talkLabel->runAction(engine::MoveBy::create(0.5f, engine::Vec2{0.0f, 40.0f}));
    }
}

void HudLayer::showCoinShopLayer()
{
    showShopLayer();
}

void HudLayer::showAchievementComplete(const char* text)
{
    engine::log("show achievement");
    engine::Sprite* const bar = engine::Sprite::create("achievementBar.png");
    const engine::Size barSize = bar->getContentSize();
    engine::Sprite* const icon = engine::Sprite::create("achievementIconEnabled.png");
    icon->setPosition(80.0f, barSize.height / 2);
    bar->addChild(icon);
    engine::Label* const label = engine::Label::createWithSystemFont(text != nullptr ? text : "", "Arial", 30.0f);
    label->setTag(722);
    label->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
    label->setPosition(icon->getPositionX() + 80.0f, barSize.height / 2);
    bar->addChild(label);
    // Starts just above the screen, so moving down by its own height brings it fully in: with a
    // screen 720 high and a bar of 100, the centre goes from 770 to 670. The later move up by the
    // same height hides it again.
    bar->setPosition(winSize.width / 2 + 15, winSize.height + barSize.height / 2);
    addChild(bar, 10000);
    // The check mark appears only once the bar has arrived, then the bar rests for a second,
    // leaves and is removed. Icon, label and check mark are its children and go with it.
    bar->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::MoveBy::create(0.5f, engine::Vec2{0.0f, -barSize.height}), 0.2f),
        engine::CallFuncN::create([this](engine::Node* node) { achievementEffect(node); }),
        engine::DelayTime::create(1.0f),
        engine::EaseIn::create(engine::MoveBy::create(0.5f, engine::Vec2{0.0f, barSize.height}), 4.0f),
        engine::CallFuncN::create([this](engine::Node* node) { nodeMoveDone(node); })));
}

void HudLayer::achievementEffect(engine::Node* bar)
{
    if (bar == nullptr) {
        return;
    }
    const engine::Size size = bar->getContentSize();
    // In the bar's coordinates, 80 from its right edge, matching the icon's 80 from the left.
    const engine::Vec2 point{size.width - 80.0f, size.height / 2};
    engine::Sprite* const check = engine::Sprite::create("checkImage.png");
    check->setPosition(point);
    bar->addChild(check);
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundPowerUp);
    // The engine has no particle system: the same picture bursts out as the hub's explosion.
    hub->showParticleExplosion(bar, "checkImage.png", point, 28, 0.0f, 0);
}

void HudLayer::nodeMoveDone(engine::Ref* node)
{
    // The cast gives null both for a null argument and for an object that is not a node, so either
    // is ignored.
    if (auto* const target = dynamic_cast<engine::Node*>(node)) {
        target->stopAllActions();
        target->removeFromParent();
    }
}

void HudLayer::addEnergyEffect()
{
    const int hearts = static_cast<int>(lifeIcons.size());
    // The place after the present hearts, 47 apart: none gives x = 57, two give x = 151.
    const engine::Vec2 target{47.0f * static_cast<float>(hearts + 1) + 10.0f, winSize.height - 28.0f};
    for (int i = 0; i < 15; ++i) {
        engine::Sprite* const spark = engine::Sprite::createWithSpriteFrameName("particle.png");
        // The remainder of 81 less 40 spreads the sparks from -40 to 40 around the screen's centre
        // on each axis.
        spark->setPosition(winSize.width / 2 + static_cast<float>(engine::randomInt() % 81 - 40),
                           winSize.height / 2 + static_cast<float>(engine::randomInt() % 81 - 40));
        spark->setScale(3.0f + 0.4f * static_cast<float>(engine::randomInt() % 10));
        // Invisible until its own delay is over; otherwise all 15 would be seen waiting in the
        // middle.
        spark->setOpacity(0);
        spark->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.05f * static_cast<float>(i)), engine::FadeIn::create(0.05f),
            engine::EaseIn::create(engine::MoveTo::create(0.5f, target), 3.0f),
            engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
        addChild(spark, 100);
    }
    // Timed to the last spark: 0.05 x 14 = 0.7 s delay, 0.05 s fade and 0.5 s flight make 1.25 s.
    // More sparks or a longer flight need a longer wait here.
    scheduleOnce([this](float dt) { addEnergyDone(dt); }, 1.25f, "addEnergyDone");
}

void HudLayer::addEnergyDone(float)
{
    setLife(static_cast<int>(lifeIcons.size()) + 1);
    const int hearts = static_cast<int>(lifeIcons.size());
    engine::Sprite* const heart = engine::Sprite::create("hudHeart.png");
    heart->setPosition(47.0f * static_cast<float>(hearts + 1) + 10.0f, winSize.height - 28.0f);
    heart->runAction(engine::ScaleTo::create(0.5f, 3.0f));
    // Fades while the heart grows, both over 0.5 s, and then removes it. The heart is not entered
    // in lifeIcons, so no plain pointer to it is left behind.
    heart->runAction(engine::Sequence::create(
        engine::FadeOut::create(0.5f), engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    addChild(heart);
    GameManager::getInstance()->playSoundEffect(SoundMedicine);
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        // setLife has emptied the hearts, so the count is 0 here: never leave the hero at 0.
        if (Hero* const hero = battle->hero.get()) {
            hero->energy = std::max(1, hearts);
            hero->maxEnergy = std::max(1, hearts);
        }
    }
}

} // namespace game
