#pragma once

#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace testsupport {

// The real title on the built assets, running as the director's scene. The network clock has
// no server, so nothing leaves the machine; tests set its time by hand.
class TitleFixture : public FrontendFixture {
protected:
    void SetUp() override
    {
        FrontendFixture::SetUp();
        clock_->setServerUrl("");
    }

    game::Title* openTitle()
    {
        engine::Scene* const scene = game::Title::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        step();
        title_ = dynamic_cast<game::Title*>(scene->getChildByName("Title"));
        return title_;
    }

    // File names of the effects played since the last clear ("DdalKack.wav", ...).
    std::vector<std::string> effects() const
    {
        std::vector<std::string> names;
        for (const engine::AudioCall& call : audio_->callsNamed("playEffect")) {
            const size_t slash = call.file.find_last_of('/');
            names.push_back(slash == std::string::npos ? call.file : call.file.substr(slash + 1));
        }
        return names;
    }

    static int uiState() { return game::GameManager::getInstance()->uiState; }
    static void setUiState(int state) { game::GameManager::getInstance()->uiState = state; }
    static int storedInt(const char* key, int fallback = 0) { return store().getIntegerForKey(key, fallback); }
    static bool storedBool(const char* key) { return store().getBoolForKey(key, false); }

    game::Title* title_ = nullptr;
};

} // namespace testsupport
