/*
 * Sets up the front end's screens with scripted surroundings and offers helpers to drive them.
 * Set-up installs the recorders and asset paths first, then starts the game's services, and
 * tear-down removes the game state before the recorders and paths it was using. A test usually
 * builds a screen, hands it to runWith, moves time with step or runSeconds and presses widgets
 * through click. The results are then read from the store, the recorded calls or the services.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/host/RecordingHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/UiHelper.h"
#include "engine/ui/Widget.h"
#include "game/app/GameAssetManifest.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/TimeManager.h"
#include "game/text/LanguageManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace testsupport {

// The front end's screens on the built assets: a scratch store, recorded audio and host
// calls, and a network clock set by hand (not ready until a test says so).
class FrontendFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from a new director so that no scene or window size carries over from the test
        // before.
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-front"));
        auto recording = std::make_unique<engine::RecordingAudioEngine>();
        // The raw pointer is kept for reading the calls, because install takes the ownership; the
        // host recorder below works the same way.
        audio_ = recording.get();
        engine::AudioEngine::install(std::move(recording));
        auto host = std::make_unique<engine::RecordingHost>();
        host_ = host.get();
        engine::HostBridge::install(std::move(host));
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        // Clears earlier search paths before the root is set, so that the game's paths are added
        // to a known list.
        files->resetSearchPaths();
        files->setAssetRoot(BH_TEST_ASSET_DIR);
        game::addGameSearchPaths();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist");
        game::GameConfig::reload();
        // Pins the language, so the texts do not depend on the machine's own setting.
        game::LanguageManager::setLanguageOverride("en");
        game::GameManager::getInstance()->initGameManager();
        clock_ = game::TimeManager::getInstance();
        // The clock reads device_ through the captured fixture, so advanceDevice takes effect at
        // its next reading; the function must not be called after the fixture is gone.
        clock_->setDeviceClock([this] { return device_; });
    }

    void TearDown() override
    {
        // The game state goes while the store, recorders and asset paths are still in place, as
        // its tear-down may still reach them.
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        game::LanguageManager::destroyInstanceForTests();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::HostBridge::install(nullptr);
        engine::AudioEngine::install(nullptr);
        engine::FileUtils::getInstance()->resetSearchPaths();
        store_.close();
    }

    // A window of that width under the fixed 1136-point height (before building a screen).
    static void setWindowWidth(float width)
    {
        engine::Director* const director = engine::Director::getInstance();
        // Frame and design height are both 1136, so the scale is 1 and the window's width in
        // points equals the width passed in.
        director->setFrameSize(engine::Size{width, 1136.0f});
        director->setDesignResolutionFixedHeight(640.0f, 1136.0f);
    }

    // The network clock reads `now` from here on, advancing with the device clock.
    void setNetworkTime(long now)
    {
        // Sets the time as a reply would and then runs the completion handler, so the value must
        // be in place before the second line.
        clock_->webTime = now;
        clock_->onLoadGameUserInfoComplete();
    }
    void advanceDevice(long long seconds) { device_ += seconds; }

    // A running scene holding `layer` (the director's first scene).
    engine::Scene* runWith(engine::Node* layer)
    {
        // The director keeps the running scene, so the pointer returned here is only borrowed and
        // ends with the director's hold on it.
        engine::Scene* const scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        // One frame is stepped before returning, so a screen is already 0.02 s old when the test
        // gets it back.
        step();
        return scene;
    }
    static void step(float dt = 0.02f) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void runSeconds(float seconds)
    {
        // Adds up float steps instead of counting frames: 0.04 s takes exactly two, but over a
        // longer run rounding can shift the count by one.
        for (float t = 0; t < seconds; t += 0.02f) {
            step();
        }
    }

    // A click on the widget at `path` under `root` (fails the test when it is missing).
    static void click(engine::Node* root, const std::string& path)
    {
        // A missing path and a node that is not a widget both give null here and fail in the same
        // way.
        auto* const widget = dynamic_cast<engine::ui::Widget*>(engine::ui::findByPath(root, path));
        ASSERT_NE(widget, nullptr) << path;
        // The checks leave only this helper when they fail; the calling test carries on with its
        // next line.
        ASSERT_TRUE(widget->isVisibleInTree()) << path;
        const engine::Size size = widget->getContentSize();
        // Converting the centre through the node's own transform keeps the press on target under
        // scaled or moved parents.
        const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
        engine::EventDispatcher& input = *engine::Director::getInstance()->getEventDispatcher();
        input.dispatchTouchBegan(centre);
        // A frame passes between press and release, and another after it, so scheduled work from
        // either has a chance to run.
        step();
        input.dispatchTouchEnded(centre);
        step();
    }

    static engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    std::vector<std::string> hostMethods() const
    {
        // Keeps call order and repeats and drops the arguments.
        std::vector<std::string> methods;
        for (const engine::HostCall& call : host_->calls()) {
            methods.push_back(call.method);
        }
        return methods;
    }

    ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    engine::RecordingHost* host_ = nullptr;
    game::TimeManager* clock_ = nullptr;
    // An arbitrary starting point in seconds; tests move it on through advanceDevice.
    long long device_ = 1000;
};

} // namespace testsupport
