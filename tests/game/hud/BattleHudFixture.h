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
#include "engine/ui/Widget.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "tests/support/BattleSceneSetup.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace battle_hud {

inline constexpr float kFrame = 0.02f;

// A title scene with a real battle pushed over it: the scene factory on the real level and the
// real runtime assets (atlas, animations, layouts), so the HUD is the one a player sees. The
// store lives in a temporary folder; audio and host calls are recorded. The first-battle
// tutorials are marked as seen unless a test clears them before build(), and the battle's wave
// check and spawner are stopped so no monster comes unless a test starts them again.
class BattleHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        assetRoot_.mount();
        for (const char* path : {"Language", "fonts", "res", "sounds"}) {
            engine::FileUtils::getInstance()->addSearchPath(path);
        }
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist"));
        ASSERT_TRUE(engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist"));
        ASSERT_TRUE(store_.open("bh-battle-hud"));
        engine::Random::instance().seed(9);
        auto host = std::make_unique<engine::RecordingHost>();
        host_ = host.get();
        engine::HostBridge::install(std::move(host));
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->setMusicVolumn(1.0f);
        hub->setSoundVolumn(1.0f);
        for (const game::KeySpec* flag : {&game::keys::TutorialShoot, &game::keys::TutorialTrap,
                                          &game::keys::TutorialUpgrade, &game::keys::TutorialCheckpoint,
                                          &game::keys::TutorialDone}) {
            game::writeBool(*flag, true);
        }

        title_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(title_.get());
        step();
    }

    void TearDown() override
    {
        world_ = nullptr;
        hud_ = nullptr;
        battle_ = nullptr;
        title_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        engine::HostBridge::install(nullptr);
        engine::AudioEngine::install(nullptr);
        testsupport::dropCachedAssets();
        store_.close();
        assetRoot_.restore();
    }

    // Pushes a battle whose first wave is startWave + 1, as the title does.
    void build(int startWave = 0, bool newRun = true)
    {
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->newRun = newRun;
        battle_ = game::HelloWorld::scene(startWave);
        ASSERT_TRUE(battle_);
        engine::Director::getInstance()->pushScene(battle_.get());
        world_ = hub->getCurrentStageLayer();
        hud_ = hub->getHudLayer();
        ASSERT_TRUE(world_);
        ASSERT_TRUE(hud_);
        world_->unschedule("WaveSchedule");
        world_->unschedule("CreatingEnemies");
        step();
        audio_->clearCalls();
    }

    static void step(float dt = kFrame) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void run(float seconds)
    {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            step();
        }
    }

    static engine::EventDispatcher& dispatcher() { return *engine::Director::getInstance()->getEventDispatcher(); }
    static game::GameManager& hub() { return *game::GameManager::getInstance(); }

    // A tap on the centre of the widget at PATH under `root`; false when there is none.
    static bool clickWidget(engine::Node* root, const std::string& path)
    {
        auto* const widget = dynamic_cast<engine::ui::Widget*>(game::findLayoutNode(root, path));
        if (widget == nullptr) {
            return false;
        }
        const engine::Size& size = widget->getContentSize();
        const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2{size.width / 2.0f, size.height / 2.0f});
        dispatcher().dispatchTouchBegan(centre);
        step();
        dispatcher().dispatchTouchEnded(centre);
        step();
        return true;
    }

    // Effects and music the recorded audio engine was asked to play, in order.
    std::vector<std::string> played() const
    {
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->calls()) {
            if (call.name == "playBackgroundMusic" || call.name == "playEffect") {
                files.push_back(call.file);
            }
        }
        return files;
    }

    // The HUD's direct children with that name, in draw order.
    std::vector<engine::Node*> hudChildrenNamed(const std::string& name) const
    {
        std::vector<engine::Node*> found;
        for (engine::Node* child : hud_->getChildren()) {
            if (child->getName() == name) {
                found.push_back(child);
            }
        }
        return found;
    }

    testsupport::ScratchStore store_;
    engine::RecordingHost* host_ = nullptr;
    engine::RecordingAudioEngine* audio_ = nullptr;
    testsupport::TestAssetRoot assetRoot_;
    engine::RefPtr<engine::Scene> title_;
    engine::RefPtr<engine::Scene> battle_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> world_;
};

} // namespace battle_hud
