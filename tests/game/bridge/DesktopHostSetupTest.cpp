/*
 * Runs the desktop host through the same NativeInterface calls the game makes and reads the
 * outcome from the key-value store, the log, the disk, the scene and a list of opened addresses.
 * Each test starts with a fresh scratch folder, then a host whose pictures folder lies inside it
 * and whose launcher only records. Calls travel from NativeInterface over the installed bridge to
 * that host, so installation must come before the first call. Teardown takes the host away before
 * the game state and the folder go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bridge/DesktopHostSetup.h"
#include "game/bridge/NativeInterface.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

namespace fs = std::filesystem;
using game::DesktopHostSetup;
using game::NativeInterface;

class DesktopHostSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed open leaves SetUp here, so no host is installed and the test body is skipped;
        // TearDown still runs.
        ASSERT_TRUE(scratch_.open("bh-desk"));
        DesktopHostSetup::Options options;
        options.picturesDir = (scratch_.dir() / "Pictures").string();
        // The launcher holds this fixture's address, so the host must not outlive the fixture.
        // Returning true reports the address as opened.
        options.urlLauncher = [this](const std::string& url) {
            opened_.push_back(url);
            return true;
        };
        DesktopHostSetup::install(options);
    }
    void TearDown() override
    {
        // The host goes first because its launcher points into this fixture, which is destroyed
        // soon after TearDown.
        engine::HostBridge::install(nullptr);
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        scratch_.close();
    }

    static engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    testsupport::ScratchStore scratch_;
    std::vector<std::string> opened_;
};

TEST_F(DesktopHostSetupTest, LeaderboardsKeepTheBestAndAchievementsTheirProgress)
{
    NativeInterface::postScore(10, "wave");
    NativeInterface::postScore(5, "wave");
    // A first score below zero is still kept: "kill" must read -3, so an empty board is not
    // treated as holding 0.
    NativeInterface::postScore(-3, "kill");
    NativeInterface::sendAchievement("a3", 900);
    NativeInterface::sendAchievement("a3", 400);
    NativeInterface::unlockAchievement("hero2");
    EXPECT_EQ(store().getIntegerForKey("Leaderboard_wave"), 10);
    EXPECT_EQ(store().getIntegerForKey("Leaderboard_kill"), -3);
    EXPECT_EQ(store().getIntegerForKey("AchievementProgress_a3"), 900);
    EXPECT_TRUE(store().getBoolForKey("AchievementUnlockedHost_hero2"));

    // Capture starts after the reports above, so the line count at the end covers just the three
    // show calls: two board lines and ten for the achievements.
    engine::ScopedLogCapture log;
    NativeInterface::showLeaderboard("wave");
    NativeInterface::showLeaderboard("fortress");
    EXPECT_TRUE(log.contains("leaderboard wave: best 10"));
    EXPECT_TRUE(log.contains("leaderboard fortress: no score yet"));
    NativeInterface::showAchievements();
    EXPECT_EQ(log.lines().size(), 2u + 10u);
}

TEST_F(DesktopHostSetupTest, OnlyWebAddressesReachTheBrowser)
{
    // Covers other schemes, a space inside an https address, and an empty string.
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "ftp://x.org", ""};
    for (const char* url : refused) {
        NativeInterface::openUrl(url);
    }
    EXPECT_TRUE(opened_.empty());
    NativeInterface::openUrl("https://example.org/privacy");
    // The scheme is matched without regard to case, yet the address reaches the launcher
    // unchanged.
    NativeInterface::openUrl("HTTP://example.org/store");
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.org/privacy", "HTTP://example.org/store"}));
}

TEST_F(DesktopHostSetupTest, SharedPictureIsCopiedToThePicturesFolder)
{
    const fs::path shot = scratch_.dir() / "screenShot_3.png";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the host copies the file.
    std::ofstream(shot) << "png bytes";
    engine::ScopedLogCapture log;
    NativeInterface::sharePhoto(shot.c_str(), "WAVE 30");
    const fs::path copy = scratch_.dir() / "Pictures" / "screenShot_3.png";
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(log.contains(copy.string()));

    // A missing source and an empty path must both return quietly and leave no file for the
    // missing name.
    NativeInterface::sharePhoto((scratch_.dir() / "missing.png").c_str(), "x");
    NativeInterface::sharePhoto("", "x");
    EXPECT_FALSE(fs::exists(scratch_.dir() / "Pictures" / "missing.png"));
}

TEST_F(DesktopHostSetupTest, VideoCountsDownOverTheSceneThenReportsItFinished)
{
    engine::Director* const director = engine::Director::getInstance();
    engine::Scene* const scene = engine::Scene::create();
    director->runWithScene(scene);
    director->stepFrame(0.02f, false);

    engine::ScopedLogCapture log;
    NativeInterface::showUnityAdsVideo();
    NativeInterface::showUnityAdsVideo(); // one video at a time
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    const engine::Node* const overlay = scene->getChildByName(DesktopHostSetup::kVideoOverlayName);
    ASSERT_NE(overlay, nullptr);
    const auto* const label = dynamic_cast<const engine::Label*>(overlay->getChildByName("countdown"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "VIDEO 3");

    // 60 steps of 0.02 s make 1.2 s, well inside the second count. The 100 steps that follow bring
    // the total to 3.2 s, past the end of the three.
    for (int i = 0; i < 60; ++i) {
        director->stepFrame(0.02f, false);
    }
    EXPECT_EQ(label->getString(), "VIDEO 2");
    EXPECT_FALSE(log.contains("video finished"));
    for (int i = 0; i < 100; ++i) {
        director->stepFrame(0.02f, false);
    }
    EXPECT_TRUE(log.contains("video finished"));
    // Looked up by name again, because the earlier overlay and label pointers may no longer be
    // used once the overlay has gone.
    EXPECT_EQ(scene->getChildByName(DesktopHostSetup::kVideoOverlayName), nullptr);
}

} // namespace
