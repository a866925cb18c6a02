/*
 * Gives battle tests a real scene built from a small level on disk. SetUp opens a scratch store
 * and points the file lookup at a fixture folder before a scene is built; a test may call useLevel
 * to change the folder, but must do so before build. TearDown drops the scene, clears the game
 * state and then puts the file lookup back.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace battle_stage {

// A battle built by the scene factory from the small level in tests/fixtures/battle/<dir>
// (found as "bhStageEasy.tmx" through the asset root), with the store in a temporary folder.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-stage"));
        // A fixed seed makes the random draws of a build repeat from run to run.
        engine::Random::instance().seed(11);
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        // The file lookup is shared by the whole process, so its old values are kept for TearDown
        // to restore.
        oldRoot_ = files->getAssetRoot();
        oldPaths_ = files->getSearchPaths();
        useLevel("stage");
    }

    void TearDown() override
    {
        scene_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        store_.close();
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        files->setAssetRoot(oldRoot_);
        files->resetSearchPaths();
        for (const std::string& path : oldPaths_) {
            files->addSearchPath(path);
        }
    }

    static void useLevel(const std::string& fixtureDir)
    {
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        files->setAssetRoot(std::string(BH_TEST_FIXTURE_DIR) + "/battle/" + fixtureDir);
        files->resetSearchPaths();
    }

    // The battle layer of a freshly built scene, or null when the factory refused.
    game::HelloWorld* build(int startWave, bool newRun)
    {
        // Set before the factory runs, since the scene is built inside that call.
        game::GameManager::getInstance()->newRun = newRun;
        // The fixture holds the scene while the caller gets a plain pointer to its layer; building
        // again replaces the scene, so an earlier layer pointer must not be used afterwards.
        scene_ = game::HelloWorld::scene(startWave);
        if (!scene_) {
            return nullptr;
        }
        return game::GameManager::getInstance()->getCurrentStageLayer();
    }

    static engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    testsupport::ScratchStore store_;
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
    engine::RefPtr<engine::Scene> scene_;
};

} // namespace battle_stage
