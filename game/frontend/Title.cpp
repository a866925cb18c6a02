#include "game/frontend/Title.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

engine::Scene* Title::createScene()
{
    engine::Scene* const scene = engine::Scene::create();
    if (Title* const layer = Title::create()) {
        scene->addChild(layer);
    }
    return scene;
}

Title* Title::create()
{
    return engine::createAutoreleased<Title>();
}

bool Title::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setName("Title");
    GameManager* const hub = GameManager::getInstance();
    hub->titleLayer = this;

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Label* const title = engine::Label::createWithSystemFont("BRACKENHOLD", "", 72.0f);
    title->setName("titleText");
    title->setPosition(win.width / 2, win.height * 0.7f);
    addChild(title);

    engine::Label* const prompt = engine::Label::createWithSystemFont("TAP TO PLAY", "", 40.0f);
    prompt->setName("playText");
    prompt->setPosition(win.width / 2, win.height * 0.4f);
    addChild(prompt);

    engine::EventListenerTouchOneByOne* const touch = engine::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    touch->onTouchEnded = [this](engine::Touch*, engine::Event*) { startBattle(); };
    engine::EventListenerKeyboard* const keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
        if (key == engine::KeyCode::Back) {
            GameManager::getInstance()->exitGame();
        }
    };
    engine::EventDispatcher* const dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    hub->playSoundEffect(SoundTitleMusic);
    return true;
}

void Title::startBattle()
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    hub->newRun = false;
    // CheckPoint reads clamped to 1..1001, so the start wave is 0..1000.
    engine::Scene* const battle = HelloWorld::scene(readInt(keys::CheckPoint) - 1);
    if (battle != nullptr) {
        engine::Director::getInstance()->pushScene(battle);
    }
}

} // namespace game
