/*
 * Checks the way back from the host into the game: results are posted to the main-thread queue,
 * and only a drain applies them to the store and the hub. The first tests post directly from C++;
 * those built with JNI send the calls from a Java thread, and also cover registration and
 * installing the JNI host. Drain plays the part of the main loop, so every test can look at the
 * state before and after it. Queue, store and hub are shared by the whole process, which is why
 * the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bridge/DesktopHostSetup.h"
#include "game/bridge/NativeEntryPoints.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

#ifdef BH_HAVE_JNI
#include "engine/host/JniHost.h"
#include "support/TestJvm.h"
#endif

namespace {

using game::GameManager;

class NativeEntryPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.open("bh-natives"));
        // Tasks left by an earlier test run now, against the old hub, before it is replaced;
        // otherwise they would count in this test's drain and change its fresh state.
        engine::MainThreadQueue::instance().drain();
        GameManager::destroyInstanceForTests();
        hub_ = GameManager::getInstance();
    }
    void TearDown() override
    {
        // Leftover tasks are run while the hub and the scratch store still exist, as they may use
        // both.
        engine::MainThreadQueue::instance().drain();
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        scratch_.close();
    }

    engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    testsupport::ScratchStore scratch_;
    // Borrowed from the singleton; it is set anew in SetUp and not deleted through this pointer.
    GameManager* hub_ = nullptr;
};

TEST_F(NativeEntryPointsTest, TheDesktopHostOffersNoWayToLoadPairsOrPayOfferwalls)
{
    // Saved games, offerwalls and sign-in are the only roads to those callbacks; the desktop has none.
    const auto host = game::DesktopHostSetup::createHost();
    const std::string& activity = game::GameConfig::get().hostClassPath;
    for (const char* method : {"saveGame", "loadGame", "showAdpopcornOfferwall", "showTapjoyOfferwall",
                               "loginPlayService", "logoutPlayService"}) {
        EXPECT_FALSE(host->hasStaticMethod(activity, method, "()V")) << method;
    }
    EXPECT_FALSE(host->hasStaticMethod(activity, "setIntForSavedGame", "(Ljava/lang/String;I)V"));
    // A method that is present shows that the refusals above do not come from a wrong class path.
    EXPECT_TRUE(host->hasStaticMethod(activity, "showUnityAdsVideo", "()V"));
}

TEST_F(NativeEntryPointsTest, HandOverWaitsForTheMainThreadAndKeepsItsOrder)
{
    game::NativeEntryPoints::postLoadedData("CoinLeft", "100");
    // The order shows in the sum: 100 is stored, then 50 is added to give 150. The other way
    // round, the stored pair would overwrite the reward and leave 100.
    game::NativeEntryPoints::postOfferwallReward(50);
    game::NativeEntryPoints::postPlayServiceConnected(true);
    EXPECT_FALSE(store().hasKey("CoinLeft"));
    EXPECT_FALSE(hub_->playServiceConnected);
    EXPECT_EQ(engine::MainThreadQueue::instance().drain(), 3u);
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 150);
    EXPECT_TRUE(hub_->playServiceConnected);
    // Called without the post prefix, it acts at once and needs no drain.
    game::NativeEntryPoints::playServiceConnected(false);
    EXPECT_FALSE(hub_->playServiceConnected);
}

#ifdef BH_HAVE_JNI

constexpr const char* kActivityClass = "bh/fixture/ActivityFixture";

TEST_F(NativeEntryPointsTest, CallsFromAJavaThreadReachTheGameOnTheMainThreadInOrder)
{
    const testsupport::TestJvm& vm = testsupport::testJvm();
    // A machine without a usable Java VM skips the test and prints the reason instead of failing.
    if (vm.vm == nullptr) {
        GTEST_SKIP() << "no Java VM: " << vm.whyNot;
    }
    const engine::JniHost host(*vm.vm);
    // Registration must precede the Java call: a native method with no bound function throws
    // UnsatisfiedLinkError when called.
    ASSERT_TRUE(game::NativeEntryPoints::registerNatives(host, kActivityClass));
    // Set before the calls arrive, because the reward for a finished video counted below is the
    // one for the title screen.
    hub_->uiState = game::SCENE_TITLE;

    engine::ScopedLogCapture log;
    engine::JniHost(*vm.vm).callStaticVoid(kActivityClass, "answerFromThread", "()V", {});
    // The activity's thread has finished and released its strings; nothing has run yet.
    EXPECT_FALSE(store().hasKey("CoinLeft"));
    EXPECT_FALSE(store().hasKey("TutorialShoot"));
    EXPECT_FALSE(hub_->playServiceConnected);
    EXPECT_FALSE(log.contains("setLoadedData"));

    // The drain runs on the test's own thread, which stands for the main thread here, and returns
    // the number of tasks it ran.
    EXPECT_EQ(engine::MainThreadQueue::instance().drain(), 9u);
    // 100, +50, +500 for the title's video, "7x" is 7, -40 ignored, +3: only this order gives 10.
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 10);
    EXPECT_TRUE(store().getBoolForKey("TutorialShoot"));
    EXPECT_TRUE(hub_->playServiceConnected);
    EXPECT_TRUE(log.contains("a pair without a key is dropped"));

    const std::vector<std::string> lines = log.lines();
    // Gives the index of the first line holding the text, or lines.size() when there is none. As
    // the left side of a comparison below, that value fails the check.
    const auto position = [&lines](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&text](const std::string& line) { return line.find(text) != std::string::npos; }) -
               lines.begin();
    };
    EXPECT_LT(position("setLoadedData: CoinLeft, 100"), position("video finished"));
    EXPECT_LT(position("video finished"), position("setLoadedData: TutorialShoot, true"));
    EXPECT_LT(position("setLoadedData: TutorialShoot, true"), position("setLoadedData: CoinLeft, 7x"));
}

TEST_F(NativeEntryPointsTest, AnActivityWithoutTheNativesIsRefused)
{
    const testsupport::TestJvm& vm = testsupport::testJvm();
    if (vm.vm == nullptr) {
        GTEST_SKIP() << "no Java VM: " << vm.whyNot;
    }
    const engine::ScopedLogCapture log;
    // Both class names must be answered with false, not with an exception that escapes into the
    // test.
    EXPECT_FALSE(game::NativeEntryPoints::registerNatives(engine::JniHost(*vm.vm), "bh/fixture/HostFixture"));
    EXPECT_FALSE(game::NativeEntryPoints::registerNatives(engine::JniHost(*vm.vm), "bh/fixture/NoActivity"));
}

TEST_F(NativeEntryPointsTest, InstallingTheJniHostMakesItTheBridgeEvenWithoutTheActivity)
{
    const testsupport::TestJvm& vm = testsupport::testJvm();
    if (vm.vm == nullptr) {
        GTEST_SKIP() << "no Java VM: " << vm.whyNot;
    }
    const engine::ScopedLogCapture log;
    // The configured activity is not on the test class path: logged, and host calls are no-ops.
    EXPECT_FALSE(game::NativeEntryPoints::installJniHost(*vm.vm));
    // A false result still leaves the new host installed; the cast proves that the current bridge
    // is a JniHost.
    EXPECT_NE(dynamic_cast<engine::JniHost*>(&engine::HostBridge::current()), nullptr);
    EXPECT_TRUE(log.contains("entry points of " + game::GameConfig::get().hostClassPath));
    EXPECT_FALSE(engine::HostBridge::current().hasStaticMethod(game::GameConfig::get().hostClassPath,
                                                               "showUnityAdsVideo", "()V"));
    // The fixture's TearDown does not touch the bridge, so this test removes its host itself;
    // otherwise later tests would start with it.
    engine::HostBridge::install(nullptr);
}

#endif // BH_HAVE_JNI

} // namespace
