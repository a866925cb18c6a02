// The star award, the tutorial pointer, the hearts and the HUD's remover of
// transient nodes.
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

constexpr const char* kPointerFile = "TutorialHelperScene.csb";
constexpr int kPointerZ = 999;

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
    star->runAction(engine::RotateBy::create(10.0f, 50.0f));
    GameManager::getInstance()->addYellowTurningBackground(star, static_cast<int>(2 * star->getContentSize().width));

    engine::Vec2 target;
    if (starLabel != nullptr) {
        target = starLabel->getPosition();
        if (const engine::Node* const icon = starLabel->getChildByName("sptStar")) {
            target += icon->getPosition();
        }
    }
    star->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.6f, engine::Vec2{winSize.width / 2, 2 * winSize.height / 3}),
                                3.0f),
        engine::DelayTime::create(0.4f), engine::EaseIn::create(engine::MoveTo::create(0.3f, target), 2.0f),
        engine::CallFunc::create([this] { showStarParticle(); }),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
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
        point = icon->getPosition() -
                engine::Vec2{icon->getContentSize().width * icon->getScaleX() / 2, 0.0f};
    }
    GameManager::getInstance()->showParticleExplosion(starLabel, "blueStar.png", point, 50, 2.0f, 1);
}

void HudLayer::addStarLater()
{
    GameManager::getInstance()->AddStarCount(1);
    UpdateTrapButton();
}

void HudLayer::ShowTutorialHelper(int mode, const engine::Vec2& point)
{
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
    lifeIcons.clear();
}

void HudLayer::spriteMoveDone(engine::Node* node)
{
    if (node != nullptr) {
        node->removeFromParent();
    }
}

} // namespace game
