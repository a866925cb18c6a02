#include "game/frontend/Title.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/services/GameManager.h"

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

    hub->playSoundEffect(SoundTitleMusic);
    return true;
}

} // namespace game
