/*
 * Pins down what the game sends to its host: one NativeInterface call becomes one host call with
 * the configured class path, a Java method name, a JNI signature and the arguments in order. A
 * RecordingHost stands behind the bridge and stores the calls instead of carrying them out. The
 * main test walks a table of such calls; the others cover methods the host lacks, repeated or
 * lower values, null text and functions that send nothing. A change to a name or signature here
 * must be matched by the Java side, which is found by these strings at run time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "game/bridge/NativeInterface.h"
#include "game/services/GameConfig.h"

namespace {

using engine::HostArg;
using game::NativeInterface;

class NativeInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto host = std::make_unique<engine::RecordingHost>();
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards.
        host_ = host.get();
        engine::HostBridge::install(std::move(host));
    }
    void TearDown() override { engine::HostBridge::install(nullptr); }

    // Owned by the bridge; usable from SetUp until TearDown installs null.
    engine::RecordingHost* host_ = nullptr;
};

// One table row: the call to make and the host call it must produce. The name serves only to label
// a failure.
struct CallCase {
    const char* name;
    std::function<void()> call;
    const char* method;
    // Some rows point into the local strings of the test, so those must live as long as the table.
    const char* signature;
    // Text is written as std::string so that the argument holds a string, the same type the host
    // records.
    std::vector<HostArg> args;
};

TEST_F(NativeInterfaceTest, EveryCallReachesTheHostWithItsMethodSignatureAndArguments)
{
    // JNI signatures for one and for two String parameters, both returning void. They are shared
    // by several rows and declared before the table so that they outlive it.
    const std::string str = "(Ljava/lang/String;)V";
    const std::string two = "(Ljava/lang/String;Ljava/lang/String;)V";
    const std::vector<CallCase> cases = {
        {"postScore", [] { NativeInterface::postScore(57, "board.wave"); }, "updateTopScoreLeaderboard",
         "(ILjava/lang/String;)V", {57, std::string("board.wave")}},
        {"sendAchievement", [] { NativeInterface::sendAchievement("ach.kills", 1200); }, "updateAchievement",
         "(Ljava/lang/String;I)V", {std::string("ach.kills"), 1200}},
        {"unlockAchievement", [] { NativeInterface::unlockAchievement("ach.hero2"); }, "unlockAchievement",
         str.c_str(), {std::string("ach.hero2")}},
        {"showAchievements", [] { NativeInterface::showAchievements(); }, "showAchievements", "()V", {}},
        {"showLeaderboard", [] { NativeInterface::showLeaderboard("board.main"); }, "showLeaderboards",
         str.c_str(), {std::string("board.main")}},
        {"showUnityAdsVideo", [] { NativeInterface::showUnityAdsVideo(); }, "showUnityAdsVideo", "()V", {}},
        // Line breaks reach the host unchanged.
        {"sharePhoto", [] { NativeInterface::sharePhoto("/data/screenShot_3.png", "WAVE 30\nbeat it!"); },
         "sharePhoto", two.c_str(), {std::string("/data/screenShot_3.png"), std::string("WAVE 30\nbeat it!")}},
        {"openUrl", [] { NativeInterface::openUrl("https://example.org/x"); }, "openUrl", str.c_str(),
         {std::string("https://example.org/x")}},
        {"showAdpopcornOfferwall", [] { NativeInterface::showAdpopcornOfferwall(); }, "showAdpopcornOfferwall",
         "()V", {}},
        {"showTapjoyOfferwall", [] { NativeInterface::showTapjoyOfferwall(); }, "showTapjoyOfferwall", "()V", {}},
        {"saveGame", [] { NativeInterface::saveGame(); }, "saveGame", "()V", {}},
        {"loadGame", [] { NativeInterface::loadGame(); }, "loadGame", "()V", {}},
        {"setIntForSavedGame", [] { NativeInterface::setIntForSavedGame("CoinLeft", -3); }, "setIntForSavedGame",
         "(Ljava/lang/String;I)V", {std::string("CoinLeft"), -3}},
        {"setStringForSavedGame", [] { NativeInterface::setStringForSavedGame("FirstRun", "false"); },
         "setStringForSavedGame", two.c_str(), {std::string("FirstRun"), std::string("false")}},
        {"shareLink", [] { NativeInterface::shareLink("Play", "https://example.org"); }, "shareLink", two.c_str(),
         {std::string("Play"), std::string("https://example.org")}},
        {"loginPlayService", [] { NativeInterface::loginPlayService(); }, "loginPlayService", "()V", {}},
        {"logoutPlayService", [] { NativeInterface::logoutPlayService(); }, "logoutPlayService", "()V", {}},
        {"showAds", [] { NativeInterface::showAds(); }, "showAds", "()V", {}},
        {"showTopAds", [] { NativeInterface::showTopAds(); }, "showTopAds", "()V", {}},
        {"showChartboost", [] { NativeInterface::showChartboost(); }, "showChartboost", "()V", {}},
        {"showChartboostMoreApps", [] { NativeInterface::showChartboostMoreApps(); }, "showChartboostMoreApps",
         "()V", {}},
        {"showAdColonyVideo", [] { NativeInterface::showAdColonyVideo(); }, "showAdColonyVideo", "()V", {}},
        {"addAdColonyRewards", [] { NativeInterface::addAdColonyRewards(); }, "addAdColonyRewards", "()V", {}},
        {"destroyAds", [] { NativeInterface::destroyAds(); }, "destroyAds", "()V", {}},
        {"showRectAds", [] { NativeInterface::showRectAds(); }, "showRectAds", "()V", {}},
        {"destroyRectAds", [] { NativeInterface::destroyRectAds(); }, "destroyRectAds", "()V", {}},
    };
    const std::string classPath = game::GameConfig::get().hostClassPath;
    for (const CallCase& c : cases) {
        // Cleared for each row, so the count of one below proves that this call alone reached the
        // host, and reached it once.
        host_->clearCalls();
        c.call();
        // Fatal on purpose: front() on an empty list would be undefined, so the test stops at the
        // first row with a wrong count.
        ASSERT_EQ(host_->calls().size(), 1u) << c.name;
        const engine::HostCall expected{classPath, c.method, c.signature, c.args};
        EXPECT_EQ(host_->calls().front(), expected) << c.name;
    }
}

TEST_F(NativeInterfaceTest, AMissingMethodIsASilentNoOp)
{
    // The host now knows a single method. The three calls that follow have no counterpart and must
    // leave no record.
    host_->setMethods({"showAchievements"});
    NativeInterface::showLeaderboard("board.main");
    NativeInterface::postScore(1, "board.wave");
    NativeInterface::showUnityAdsVideo();
    EXPECT_TRUE(host_->calls().empty());
    // The one known method still gets through, so the empty list above is not caused by a dead
    // bridge.
    NativeInterface::showAchievements();
    EXPECT_EQ(host_->calls().size(), 1u);
}

TEST_F(NativeInterfaceTest, RepeatedAndLowerReportsPassUnchangedAndNullTextIsEmpty)
{
    // Nothing is filtered on this side: the second 40 and the drop from 9 to 3 are both sent on.
    // Keeping the best value is left to the host, as the desktop host does.
    NativeInterface::postScore(40, "board.wave");
    NativeInterface::postScore(40, "board.wave");
    NativeInterface::sendAchievement("ach", 9);
    NativeInterface::sendAchievement("ach", 3);
    // Null text must arrive as an empty string, not crash while a string is built from it.
    NativeInterface::openUrl(nullptr);
    // Guards the indexing below: 0 and 1 are the scores, 2 and 3 the achievement reports, 4 the
    // address.
    ASSERT_EQ(host_->calls().size(), 5u);
    EXPECT_EQ(host_->calls()[0], host_->calls()[1]);
    EXPECT_EQ(std::get<int>(host_->calls()[3].args[1]), 3);
    EXPECT_EQ(std::get<std::string>(host_->calls()[4].args[0]), "");
    // Stubs that were never wired to the host make no call.
    NativeInterface::registerLocalNotification(1, "a", "b");
    NativeInterface::cancelAllLocalNotification();
    // Still five, so neither notification function added a call.
    EXPECT_EQ(host_->calls().size(), 5u);
}

} // namespace
