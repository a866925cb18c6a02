/*
 * Launches the whole application once per test and checks what the launch leaves behind: values
 * flushed to the store, the frame interval, the search paths, and the way from the splash to the
 * title. Time passes only when a test steps the director frame by frame, so a delay of seconds
 * costs no real waiting. Store, search paths and audio engine are shared by the process, so each
 * test sets them up before launching and undoes them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/GameApp.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

namespace fs = std::filesystem;

// Launches the game headless on a fresh store, as the program does.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.open("bh-app", "store"));
        // Paths added by an earlier launch are dropped and the asset root is set before the
        // launch, which adds its own search paths.
        engine::FileUtils::getInstance()->resetSearchPaths();
        engine::FileUtils::getInstance()->setAssetRoot(BH_TEST_ASSET_DIR);
        game::GameManager::destroyInstanceForTests();
        ASSERT_TRUE(app_.applicationDidFinishLaunching());
    }
    void TearDown() override
    {
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        engine::AudioEngine::install(nullptr);
        engine::FileUtils::getInstance()->resetSearchPaths();
        store_.close();
    }

    void runSeconds(double seconds)
    {
        engine::Director* const director = engine::Director::getInstance();
        // Steps whole frames until the time is reached, so a duration between two frames is
        // rounded up and zero steps none.
        for (double t = 0; t < seconds; t += game::GameApp::kFrameInterval) {
            director->stepFrame(static_cast<float>(game::GameApp::kFrameInterval), false);
        }
    }

    // The name of the first child of the running scene, or "".
    static std::string firstLayerName()
    {
        const engine::Scene* const scene = engine::Director::getInstance()->getRunningScene();
        // Both checks come before front(), which is undefined on an empty list.
        if (scene == nullptr || scene->getChildren().empty()) {
            return "";
        }
        return scene->getChildren().front()->getName();
    }

    game::GameApp app_;
    testsupport::ScratchStore store_;
};

TEST_F(GameAppTest, FreshStartWritesVolumesAndGoalsDurably)
{
    // Only the main database file: what a flush put there survives losing the journal.
    const fs::path copy = store_.dir() / "copy";
    fs::create_directories(copy);
    fs::copy_file(store_.dir() / "store" / "store.sqlite", copy / "store.sqlite");
    // A separate store object on the copied directory, so no value can come from the memory of the
    // store the game has open.
    engine::KeyValueStore flushed;
    ASSERT_TRUE(flushed.open(copy.string()));
    // The fallback -1 is not a value the launch writes, so a missing key fails instead of passing
    // by its default.
    EXPECT_FLOAT_EQ(flushed.getFloatForKey("MusicVolumn", -1.0f), 0.3f);
    EXPECT_FLOAT_EQ(flushed.getFloatForKey("SoundVolumn", -1.0f), 1.0f);
    EXPECT_EQ(flushed.getIntegerForKey("Achievement_goal3", -1), 10000);
    EXPECT_EQ(flushed.getIntegerForKey("Achievement_goal9", -1), 1);
    flushed.close();
}

TEST_F(GameAppTest, LaunchSetsTheFrameLoopAndSearchPathsInOrder)
{
    const engine::Director* const director = engine::Director::getInstance();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.02);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FLOAT_EQ(director->getWinSize().height, 1136.0f);

    const std::vector<std::string>& paths = engine::FileUtils::getInstance()->getSearchPaths();
    // Guards the end() - 5 below, which would be undefined on a shorter list. Only the last five
    // paths are compared, as others may stand before them.
    ASSERT_GE(paths.size(), 5u);
    const std::vector<std::string> tail(paths.end() - 5, paths.end());
    const std::vector<std::string> expected = {"Language", "fonts", "res", "sounds", "Logo"};
    for (size_t i = 0; i < expected.size(); ++i) {
        // Searches for the name inside the path, since an entry may carry a directory in front of
        // it.
        EXPECT_NE(tail[i].find(expected[i]), std::string::npos) << tail[i];
    }
}

TEST_F(GameAppTest, SplashHandsOverToTheTitleThroughTheFade)
{
    runSeconds(0.1);
    EXPECT_EQ(firstLayerName(), "MarrowindLogo");
    // At 2.1 seconds in all the splash still shows and no title exists yet; by 3.6 seconds the
    // fade must be over and the title registered with the hub.
    runSeconds(2.0);
    EXPECT_EQ(firstLayerName(), "MarrowindLogo");
    EXPECT_EQ(game::GameManager::getInstance()->getTitleLayer(), nullptr);
    runSeconds(1.5);
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
    EXPECT_EQ(firstLayerName(), "Title");
    EXPECT_NE(game::GameManager::getInstance()->getTitleLayer(), nullptr);
}

TEST_F(GameAppTest, BackgroundAndForegroundOnlyStopAndStartTheLoop)
{
    engine::KeyValueStore& store = *engine::KeyValueStore::getInstance();
    // A copy taken before the switch. Comparing key names catches a key added or removed on the
    // way to the background and back, not a changed value.
    const std::vector<std::string> keysBefore = store.keys();
    const bool musicBefore = engine::AudioEngine::getInstance()->isBackgroundMusicPlaying();

    app_.applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    app_.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());

    EXPECT_EQ(store.keys(), keysBefore);
    EXPECT_EQ(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying(), musicBefore);
}

} // namespace
