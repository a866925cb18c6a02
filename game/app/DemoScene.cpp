/*
 * Shows a plain background with three shapes in endless motion and adds a spinning square wherever
 * a touch ends. init builds the children and the touch listener, and the listener calls spawnAt
 * with the touch's location. Node names carry meaning here: a name that begins with "spawn" marks
 * a shape that may be removed to make room. Depth keeps the background at -10, the movers at the
 * default and the spawned squares at 1.
 */
#include "game/app/DemoScene.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/time/Actions.h"

namespace game {

namespace {

engine::Color4F toColor4F(const engine::Color4B& c)
{
    return engine::Color4F::fromColor4B(c);
}

// The square is drawn around the node's origin, so it turns about its own centre. Its side is
// twice the argument: 30 gives 60 points.
engine::DrawNode* makeSquare(float halfSize, const engine::Color4B& color)
{
    engine::DrawNode* square = engine::DrawNode::create();
    square->drawSolidRect({-halfSize, -halfSize}, {halfSize, halfSize}, toColor4F(color));
    return square;
}

} // namespace

DemoScene* DemoScene::create()
{
    return engine::createAutoreleased<DemoScene>();
}

bool DemoScene::init()
{
    if (!Scene::init()) {
        return false;
    }
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    engine::LayerColor* background = engine::LayerColor::create(kBackground, size.width, size.height);
    background->setName("background");
    addChild(background, -10);
    addMovers();

    engine::EventListenerTouchOneByOne* touch = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, which is what lets onTouchEnded be called for it later.
    touch->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // The lambda holds a plain pointer to the scene, so the listener must not outlive it; it is
    // registered against this node below.
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event*) { spawnAt(t->getLocation()); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    return true;
}

void DemoScene::addMovers()
{
    // Kept in the middle band so the corners stay background for the scenario's checks.
    const float width = engine::Director::getInstance()->getVisibleSize().width;

    engine::DrawNode* slider = makeSquare(40.0f, engine::Color4B{80, 200, 120, 255});
    slider->setName("slider");
    slider->setPosition(120.0f, 760.0f);
    // The second move is the exact negative of the first, so the slider does not drift over many
    // rounds. At a width of 640 it travels 400 points, from x 120 to 520 and back.
    slider->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1.5f, {width - 240.0f, 0.0f}), engine::MoveBy::create(1.5f, {240.0f - width, 0.0f}))));
    addChild(slider);

    engine::DrawNode* spinner = makeSquare(50.0f, engine::Color4B{90, 140, 255, 255});
    spinner->setName("spinner");
    spinner->setPosition(width * 0.5f, 620.0f);
    // A full turn ends at the angle it started from, so the repeat shows no jump.
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360.0f)));
    addChild(spinner);

    engine::DrawNode* pulse = engine::DrawNode::create();
    pulse->drawSolidCircle({0.0f, 0.0f}, 45.0f, 0.0f, 32, toColor4F(engine::Color4B{230, 80, 110, 255}));
    pulse->setName("pulse");
    pulse->setPosition(width * 0.5f, 900.0f);
    // These are absolute scales: the first round grows from 1.0 to 1.4, later ones from 0.7 to
    // 1.4.
    pulse->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.8f, 1.4f), engine::ScaleTo::create(0.8f, 0.7f))));
    addChild(pulse);
}

void DemoScene::spawnAt(const engine::Vec2& point)
{
    if (getChildrenCount() > static_cast<size_t>(kMaxSpawned) + 4) {
        // Oldest shape goes first; the background and the three movers stay.
        for (engine::Node* child : getChildren()) {
            // Searching backwards from position 0 can match at the start of the name alone, so
            // "spawn12" matches and "spinner" does not.
            if (child->getName().rfind("spawn", 0) == 0) {
                child->removeFromParent();
                // The loop must end here, because the removal changes the child list it is
                // walking.
                break;
            }
        }
    }
    // The counter is not lowered when a shape is removed, so names are not reused and
    // getSpawnedCount gives the total ever spawned.
    ++spawned_;
    engine::DrawNode* shape = makeSquare(kSpawnHalfSize, kSpawnColor);
    shape->setName("spawn" + std::to_string(spawned_));
    shape->setPosition(point);
    shape->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, -360.0f)));
    addChild(shape, 1);
    engine::log("demo: spawned %s at %.0f %.0f", shape->getName().c_str(), point.x, point.y);
}

} // namespace game
