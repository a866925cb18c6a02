#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace {

namespace fs = std::filesystem;
namespace keys = game::keys;

// A title scene with a battle (battle layer and HUD, no level) pushed over it,
// registered with the hub as the scene factory does; audio recorded.
class HudLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        dir_ = fs::temp_directory_path() / ("bh-hud-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(engine::KeyValueStore::getInstance()->open(dir_.string()));
        auto recording = std::make_unique<engine::RecordingAudioEngine>();
        audio_ = recording.get();
        engine::AudioEngine::install(std::move(recording));
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        oldRoot_ = files->getAssetRoot();
        oldPaths_ = files->getSearchPaths();

        engine::Director* const director = engine::Director::getInstance();
        title_ = engine::Scene::create();
        director->runWithScene(title_.get());
        step();

        battleScene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        battleScene_->addChild(hud_.get(), 10);
        world_ = game::HelloWorld::create();
        ASSERT_NE(world_.get(), nullptr);
        battleScene_->addChild(world_.get());
        world_->hud = hud_.get();
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->setHudLayer(hud_.get());
        hub->setCurrentStageLayer(world_.get());
        director->pushScene(battleScene_.get());
        step();
    }

    void TearDown() override
    {
        world_ = nullptr;
        hud_ = nullptr;
        battleScene_ = nullptr;
        title_ = nullptr;
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        game::GameManager::destroyInstanceForTests();
        engine::AudioEngine::install(nullptr);
        engine::KeyValueStore::getInstance()->close();
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        files->setAssetRoot(oldRoot_);
        files->resetSearchPaths();
        for (const std::string& path : oldPaths_) {
            files->addSearchPath(path);
        }
        fs::remove_all(dir_);
    }

    static void step() { engine::Director::getInstance()->stepFrame(0.02f, false); }

    std::vector<std::string> effects() const
    {
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->callsNamed("playEffect")) {
            files.push_back(call.file);
        }
        return files;
    }

    static game::GameManager& hub() { return *game::GameManager::getInstance(); }

    fs::path dir_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
    engine::RefPtr<engine::Scene> title_;
    engine::RefPtr<engine::Scene> battleScene_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> world_;
};

TEST_F(HudLayerTest, ShadowChargeCarriesFromTheStoreThroughTheBattle)
{
    game::writeInt(keys::ShadowKillCount, 37);
    hub().keyHeld[2] = true;
    hud_->initializeSreen(1);
    EXPECT_FALSE(hub().keyHeld[2]);
    hud_->addKillCountToSkillButton(1);
    hud_->addKillCountToSkillButton(2);

    hud_->ShowGameOverLayer(1, 12, 40, 30, 20, 65.5f);
    EXPECT_EQ(game::readInt(keys::ShadowKillCount), 40);
    hud_->toMain();
    EXPECT_EQ(game::readInt(keys::ShadowKillCount), 40);
}

} // namespace
