/*
 * Builds a battle by hand before a test and takes it down again afterwards, with frames passing
 * only when stepped. SetUp goes from the director and the assets through the recorders to the HUD,
 * the layer and the hero, since the later steps build on the earlier ones. Tests then act on
 * layer_ and hud_, advance time through step and run, and read the outcome from the nodes or the
 * recorders. TearDown lets go of the nodes first and of the services and assets after them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/UiHelper.h"
#include "engine/ui/Widget.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/BattleSceneSetup.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace battle_lifecycle {

// Frame length in seconds, 50 frames to the second: run(0.3f) makes 15 steps of it.
inline constexpr float kFrame = 0.02f;

// A battle layer and its HUD in the running scene, registered with the hub, over the real
// runtime assets (atlas, animations, layouts), with the store in a temporary folder and a host
// and an audio engine that record every call. No level: each test adds the bodies it needs.
class LifecycleTest : public ::testing::Test {
protected:
    // Window width in points (the height is always 1136).
    float windowWidth_ = 640.0f;

    // Reads windowWidth_ straight away, so a derived fixture that wants another width must set it
    // before calling this. A failed ASSERT leaves SetUp early and skips the test body, but
    // TearDown still runs, possibly with scene_, hud_ and layer_ still null.
    void SetUp() override
    {
        engine::Director::resetInstance();
        engine::Director::getInstance()->setFrameSize(engine::Size{windowWidth_, 1136.0f});
        engine::Director::getInstance()->setDesignResolutionFixedHeight(640.0f, 1136.0f);
        assetRoot_.mount();
        for (const char* path : {"Language", "fonts", "res", "sounds"}) {
            engine::FileUtils::getInstance()->addSearchPath(path);
        }
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist"));
        ASSERT_TRUE(engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist"));
        ASSERT_TRUE(store_.open("bh-lifecycle"));
        // A fixed seed makes the random draws repeat from one run to the next.
        engine::Random::instance().seed(5);

        auto host = std::make_unique<engine::RecordingHost>();
        // Taken before the move, which leaves the unique_ptr empty; the audio recorder below is
        // handled the same way.
        host_ = host.get();
        engine::HostBridge::install(std::move(host));
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));

        game::GameManager* const hub = game::GameManager::getInstance();
        hub->setMusicVolumn(1.0f);
        hub->setSoundVolumn(1.0f);

        scene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        scene_->addChild(hud_.get(), 10);
        hub->setHudLayer(hud_.get());
        layer_ = game::HelloWorld::create();
        ASSERT_NE(layer_.get(), nullptr);
        scene_->addChild(layer_.get());
        hub->setCurrentStageLayer(layer_.get());
        layer_->hud = hud_.get();
        layer_->setScale(4.8f);
        layer_->batch = engine::SpriteBatchNode::create("bhImages.png");
        layer_->addChild(layer_->batch.get());
        layer_->hero = game::Hero::createHero(0, 1, 10.0f);
        layer_->hero->setPosition(60.0f, 40.0f);
        layer_->batch->addChild(layer_->hero.get());
        layer_->checkpointInterval = 10;
        layer_->waveCounter = 2;

        engine::Director::getInstance()->runWithScene(scene_.get());
        // A zero-length frame takes the director through one pass with the new scene, while no
        // time goes by for the test.
        step(0.0f);
    }

    void TearDown() override
    {
        // The fixture's own references go first; otherwise they would keep the nodes alive through
        // the teardown below, until the fixture itself is destroyed.
        layer_ = nullptr;
        hud_ = nullptr;
        scene_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        // The recorders are replaced only after the game state is torn down, so calls made during
        // that teardown still reach them. host_ and audio_ must not be used from here on.
        engine::HostBridge::install(nullptr);
        engine::AudioEngine::install(nullptr);
        testsupport::dropCachedAssets();
        store_.close();
        assetRoot_.restore();
    }

    static void step(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void run(float seconds)
    {
        // Adding a half rounds to the nearest frame, so a quotient such as 14.9999 still gives 15
        // steps. Anything under half a frame runs no step at all.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            step(kFrame);
        }
    }

    static engine::EventDispatcher& dispatcher() { return *engine::Director::getInstance()->getEventDispatcher(); }

    // A tap on the centre of the widget at PATH under `root`; false when there is none.
    static bool clickWidget(engine::Node* root, const std::string& path)
    {
        // The cast also gives null for a node that exists but is no Widget, so that case returns
        // false too.
        auto* const widget = dynamic_cast<engine::ui::Widget*>(engine::ui::findByPath(root, path));
        if (widget == nullptr) {
            return false;
        }
        const engine::Size& size = widget->getContentSize();
        const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2{size.width / 2.0f, size.height / 2.0f});
        dispatcher().dispatchTouchBegan(centre);
        // A frame passes between press and release, and another after it. The point is not worked
        // out again, so a widget that moves in between gets its release at the old place. True
        // means the tap was sent, not that the widget reacted.
        step(kFrame);
        dispatcher().dispatchTouchEnded(centre);
        step(kFrame);
        return true;
    }

    // The HUD's children at local z `z`, in draw order.
    std::vector<engine::Node*> hudChildrenAt(int z) const
    {
        std::vector<engine::Node*> found;
        for (engine::Node* child : hud_->getChildren()) {
            if (child->getLocalZOrder() == z) {
                found.push_back(child);
            }
        }
        return found;
    }

    // Files the recorded audio engine was asked to play (music and effects), in order.
    std::vector<std::string> played() const
    {
        // A file played twice is listed twice, and other recorded calls are left out.
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->calls()) {
            if (call.name == "playBackgroundMusic" || call.name == "playEffect") {
                files.push_back(call.file);
            }
        }
        return files;
    }

    testsupport::ScratchStore store_;
    // Borrowed pointers: the recorders are handed over on install, so the fixture must not delete
    // them.
    engine::RecordingHost* host_ = nullptr;
    engine::RecordingAudioEngine* audio_ = nullptr;
    testsupport::TestAssetRoot assetRoot_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> layer_;
};

} // namespace battle_lifecycle
