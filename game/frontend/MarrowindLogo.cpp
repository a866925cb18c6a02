#include "game/frontend/MarrowindLogo.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "game/frontend/Title.h"
#include "game/text/LanguageManager.h"

namespace game {

MarrowindLogo* MarrowindLogo::create()
{
    return engine::createAutoreleased<MarrowindLogo>();
}

bool MarrowindLogo::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setName("MarrowindLogo");
    // The splash chooses the language for the whole run.
    LanguageManager::getInstance();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Label* const logo = engine::Label::createWithSystemFont("MARROWIND", "", 64.0f);
    logo->setName("logoText");
    logo->setPosition(win.width / 2, win.height / 2);
    addChild(logo);
    scheduleOnce([this](float) { showTitle(); }, kLogoSeconds, "showTitle");
    return true;
}

void MarrowindLogo::showTitle()
{
    engine::Director::getInstance()->replaceSceneWithFade(Title::createScene(), kFadeSeconds,
                                                          engine::Color3B::WHITE);
}

} // namespace game
