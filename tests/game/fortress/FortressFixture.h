#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/Text.h"
#include "game/actors/Droppable.h"
#include "game/app/GameAssetManifest.h"
#include "game/fortress/Fortress.h"
#include "game/fortress/FortressLayout.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/BattleSceneSetup.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace fortresstest {

// A stand-in title scene with the fortress pushed over it, built from the real runtime assets
// (BonusGame.csb, the atlas and the animation set), audio and host recorded, random seeded and
// the director stepped by hand. open() pushes the fortress; the store is a scratch one.
class FortressFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-fortress"));
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));
        auto host = std::make_unique<engine::RecordingHost>();
        host_ = host.get();
        engine::HostBridge::install(std::move(host));

        assetRoot_.mount();
        game::addGameSearchPaths();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist"));
        ASSERT_TRUE(engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist"));
        engine::Random::instance().seed(5);

        title_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(title_.get());
        frame(0.02f);
    }

    void TearDown() override
    {
        fortress_ = nullptr;
        fortressScene_ = nullptr;
        title_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        testsupport::dropCachedAssets();
        engine::AudioEngine::install(nullptr);
        engine::HostBridge::install(nullptr);
        store_.close();
        assetRoot_.restore();
    }

    // Pushes a new fortress scene over the title and runs frames until its first frame ran
    // (the push lands on the next frame, then wave 1 starts).
    void open()
    {
        fortressScene_ = game::Fortress::createScene();
        ASSERT_NE(fortressScene_.get(), nullptr);
        fortress_ = game::GameManager::getInstance()->fortressLayer.get();
        ASSERT_NE(fortress_.get(), nullptr);
        engine::Director::getInstance()->pushScene(fortressScene_.get());
        for (int i = 0; i < 3 && fortress_->wave == 0; ++i) {
            frame(0.02f);
        }
        ASSERT_EQ(fortress_->wave, 1);
    }

    static void frame(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void runSeconds(float seconds, float dt = 0.02f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            frame(dt);
        }
    }

    engine::Node* node(const char* path) const { return game::findLayoutNode(fortress_->rootNode, path); }
    std::string text(const char* path) const
    {
        const auto* const label = dynamic_cast<engine::ui::Text*>(node(path));
        return label != nullptr ? label->getString() : std::string("<no label ") + path + ">";
    }
    bool visible(const char* path) const
    {
        const engine::Node* const found = node(path);
        return found != nullptr && found->isVisible();
    }

    // Parks every monster of the wave where it is, so a test places them by hand.
    void holdMonsters()
    {
        for (game::Droppable* const monster : fortress_->monsters) {
            monster->stopAllActions();
        }
    }
    // A bullet at a point, not flying.
    engine::Sprite* bulletAt(const engine::Vec2& point)
    {
        fortress_->fire();
        engine::Sprite* const bullet = fortress_->bullets.back();
        bullet->stopAllActions();
        bullet->setPosition(point);
        return bullet;
    }

    int playedEffects(const std::string& file) const
    {
        int count = 0;
        for (const engine::AudioCall& call : audio_->callsNamed("playEffect")) {
            if (call.file.find(file) != std::string::npos) {
                ++count;
            }
        }
        return count;
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    engine::RecordingHost* host_ = nullptr;
    engine::RefPtr<engine::Scene> title_;
    engine::RefPtr<engine::Scene> fortressScene_;
    engine::RefPtr<game::Fortress> fortress_;
    testsupport::TestAssetRoot assetRoot_;
};

} // namespace fortresstest
