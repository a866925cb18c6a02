/*
 * Brings the game up in a fixed order and pauses or resumes its frame loop. Launching loads the
 * shared atlas and animations, starts the hub, sets up the director and then runs a scene holding
 * the logo.
 */
#include "game/app/GameApp.h"

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameAssetManifest.h"
#include "game/frontend/MarrowindLogo.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

bool GameApp::applicationDidFinishLaunching()
{
    // The platform layer has made the window (or the offscreen surface) already.
    engine::Director* const director = engine::Director::getInstance();

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist");
    addGameSearchPaths();
    // The atlas is loaded above, so its frames are already in the cache when the animations are
    // read.
    engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist");

    GameManager* const hub = GameManager::getInstance();
    hub->initGameManager();
    flushStore();

    director->setDisplayStats(false);
    // An interval of 0.02 s asks for 50 frames a second.
    director->setAnimationInterval(kFrameInterval);
    // Set before the logo is created, so a layout measured during its creation sees the design
    // size of 640 x 1136.
    director->setDesignResolutionFixedHeight(kDesignWidth, kDesignHeight);

    engine::Scene* const scene = engine::Scene::create();
    MarrowindLogo* const logo = MarrowindLogo::create();
    // Either one missing makes the launch report failure before the director is given a scene.
    if (scene == nullptr || logo == nullptr) {
        engine::logError("cannot build the first scene");
        return false;
    }
    scene->addChild(logo);
    director->runWithScene(scene);
    return true;
}

void GameApp::applicationDidEnterBackground()
{
    // No analytics session on the desktop: only the frame loop stops.
    engine::Director::getInstance()->stopAnimation();
}

void GameApp::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
}

} // namespace game
