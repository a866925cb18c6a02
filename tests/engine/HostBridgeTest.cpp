/*
 * Checks how calls to named static methods of the host are routed, recorded or dropped, and how
 * web addresses are opened. A call carries a class, a method, a JNI-style signature and arguments:
 * RecordingHost stores it, while DesktopHost passes the arguments to a handler chosen by method
 * and signature. install() decides which bridge current() returns. Callbacks from the host take
 * the other direction through the main-thread queue and run when it is drained. Addresses are
 * checked before a launcher function sees them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/DesktopUrl.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"

namespace {

using engine::HostArg;
using engine::HostCall;

// Class path in the slash form that JNI uses.
constexpr const char* kActivity = "org/brackenhold/app/AppActivity";

TEST(HostBridge, DefaultBridgeHasNoMethodsAndInstallReplacesIt)
{
    // Installing null puts the default bridge back, so the test does not depend on what was
    // installed earlier.
    engine::HostBridge::install(nullptr);
    EXPECT_FALSE(engine::HostBridge::current().hasStaticMethod(kActivity, "openUrl", "(Ljava/lang/String;)V"));
    // There is no result to check: calling a method the bridge lacks just has to return.
    engine::HostBridge::current().callStaticVoid(kActivity, "openUrl", "(Ljava/lang/String;)V",
                                                 {std::string("https://example.com")});

    auto recording = std::make_unique<engine::RecordingHost>();
    // Taken before the move, which leaves the unique_ptr empty. The bridge owns the host from then
    // on, so raw must not be used after another install.
    engine::RecordingHost* const raw = recording.get();
    engine::HostBridge::install(std::move(recording));
    EXPECT_EQ(&engine::HostBridge::current(), raw);
    engine::HostBridge::current().callStaticVoid(kActivity, "showAchievements", "()V", {});
    EXPECT_EQ(raw->calls().size(), 1u);

    engine::HostBridge::install(nullptr);
    EXPECT_FALSE(engine::HostBridge::current().hasStaticMethod(kActivity, "showAchievements", "()V"));
}

TEST(RecordingHost, RecordsEveryCallWithItsClassMethodSignatureAndArguments)
{
    // A new host accepts any method until setMethods() narrows it, so all three calls are kept, in
    // order and with repeated names.
    engine::RecordingHost host;
    host.callStaticVoid(kActivity, "updateTopScoreLeaderboard", "(ILjava/lang/String;)V",
                        {1200, std::string("board_wave")});
    host.callStaticVoid(kActivity, "showUnityAdsVideo", "()V", {});
    host.callStaticVoid(kActivity, "updateTopScoreLeaderboard", "(ILjava/lang/String;)V",
                        {7, std::string("board_kill")});

    const std::vector<HostCall> expected = {
        {kActivity, "updateTopScoreLeaderboard", "(ILjava/lang/String;)V", {1200, std::string("board_wave")}},
        {kActivity, "showUnityAdsVideo", "()V", {}},
        {kActivity, "updateTopScoreLeaderboard", "(ILjava/lang/String;)V", {7, std::string("board_kill")}},
    };
    EXPECT_EQ(host.calls(), expected);
    EXPECT_EQ(host.callsTo("updateTopScoreLeaderboard").size(), 2u);
}

TEST(RecordingHost, MethodsItLacksAreSilentAndLeaveNoRecord)
{
    engine::RecordingHost host;
    // From here on openUrl is the one method the host has; sharePhoto is reported as missing, and
    // calling it neither records nor logs anything.
    host.setMethods({"openUrl"});
    const engine::ScopedLogCapture capture;

    EXPECT_TRUE(host.hasStaticMethod(kActivity, "openUrl", "(Ljava/lang/String;)V"));
    EXPECT_FALSE(host.hasStaticMethod(kActivity, "sharePhoto", "(Ljava/lang/String;Ljava/lang/String;)V"));
    host.callStaticVoid(kActivity, "sharePhoto", "(Ljava/lang/String;Ljava/lang/String;)V",
                        {std::string("/tmp/shot.png"), std::string("wave 30")});
    host.callStaticVoid(kActivity, "openUrl", "(Ljava/lang/String;)V", {std::string("https://example.com")});
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].method, "openUrl");
    EXPECT_TRUE(capture.lines().empty());

    // An empty list means no methods at all, not an absence of limits, so the same openUrl call
    // that was recorded before is now dropped and the count stays at 1.
    host.setMethods({});
    host.callStaticVoid(kActivity, "openUrl", "(Ljava/lang/String;)V", {std::string("https://example.com")});
    EXPECT_EQ(host.calls().size(), 1u);

    // Lifts the limit again. sharePhoto, dropped earlier, is now recorded as the second call.
    host.setHasAllMethods();
    host.callStaticVoid(kActivity, "sharePhoto", "(Ljava/lang/String;Ljava/lang/String;)V",
                        {std::string("/tmp/shot.png"), std::string("")});
    EXPECT_EQ(host.calls().size(), 2u);
}

TEST(RecordingHost, FiredCallbacksRunOnTheNextMainThreadDrain)
{
    // The queue is shared by the whole process. Emptying it first makes the drain count of 1 below
    // refer to this test's callback.
    engine::MainThreadQueue::instance().drain();
    engine::RecordingHost host;
    std::vector<std::vector<HostArg>> delivered;
    host.setCallback("setLoadedData", [&](const std::vector<HostArg>& args) { delivered.push_back(args); });

    EXPECT_TRUE(host.fireCallback("setLoadedData", {std::string("StarCount"), std::string("12")}));
    // An unknown name returns false and queues nothing, which is why the drain below reports one
    // task and not two.
    EXPECT_FALSE(host.fireCallback("unityAdsCallback")) << "no callback of that name was set";
    EXPECT_TRUE(delivered.empty());

    EXPECT_EQ(engine::MainThreadQueue::instance().drain(), 1u);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (std::vector<HostArg>{std::string("StarCount"), std::string("12")}));
}

// Handlers are found by method and signature together, and the class is ignored. Of the four
// calls, two find a handler: openUrl with one string, and showUnityAdsVideo although it names a
// different class.
TEST(DesktopHost, DispatchesByMethodAndSignature)
{
    engine::DesktopHost host;
    std::vector<std::vector<HostArg>> opened;
    int videos = 0;
    host.setHandler("openUrl", "(Ljava/lang/String;)V", [&](const std::vector<HostArg>& args) { opened.push_back(args); });
    host.setHandler("showUnityAdsVideo", "()V", [&](const std::vector<HostArg>&) { ++videos; });

    host.callStaticVoid(kActivity, "openUrl", "(Ljava/lang/String;)V", {std::string("https://example.com/privacy")});
    host.callStaticVoid(kActivity, "openUrl", "(Ljava/lang/String;Ljava/lang/String;)V",
                        {std::string("a"), std::string("b")}); // other signature: no handler
    host.callStaticVoid(kActivity, "showLeaderboards", "(Ljava/lang/String;)V", {std::string("board")});
    host.callStaticVoid("any/other/Class", "showUnityAdsVideo", "()V", {});

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<HostArg>{std::string("https://example.com/privacy")});
    EXPECT_EQ(videos, 1);
    EXPECT_TRUE(host.hasStaticMethod(kActivity, "showUnityAdsVideo", "()V"));
    // The lookup follows the same key as the calls, so the right name with another signature is
    // not found.
    EXPECT_FALSE(host.hasStaticMethod(kActivity, "showUnityAdsVideo", "(I)V"));
    EXPECT_FALSE(host.hasStaticMethod(kActivity, "showLeaderboards", "(Ljava/lang/String;)V"));
}

TEST(DesktopHost, AHandlerMayRemoveItselfWhileItRuns)
{
    engine::DesktopHost host;
    int runs = 0;
    host.setHandler("saveGame", "()V", [&](const std::vector<HostArg>&) {
        ++runs;
        // A null handler removes the entry. The function being removed is the one now running, so
        // the host has to keep it alive until it returns. The second call then finds nothing and
        // runs stays at 1.
        host.setHandler("saveGame", "()V", nullptr);
    });
    host.callStaticVoid(kActivity, "saveGame", "()V", {});
    host.callStaticVoid(kActivity, "saveGame", "()V", {});
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(host.hasStaticMethod(kActivity, "saveGame", "()V"));
}

TEST(DesktopUrl, RefusesAnythingButPlainHttpAddresses)
{
    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:x",
        "http://a b",
        "http://",
        "https:///etc/passwd",
        "http://a\nb",
        std::string("http://a\0b", 10),
        "http://a\x7f",
        "ftp://example.com",
        "httpx://example.com",
        " http://example.com",
        "--help",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        int launched = 0;
        const engine::ScopedLogCapture capture;
        // The launcher would report success if it were called, so a false result has to come from
        // the check itself.
        EXPECT_FALSE(engine::openUrlInBrowser(url, [&](const std::string&) { return ++launched > 0; }));
        EXPECT_EQ(launched, 0);
        ASSERT_EQ(capture.lines().size(), 1u);
        // One of the addresses contains a line break, which must not reach the log and split the
        // entry in two.
        EXPECT_EQ(capture.lines()[0].find('\n'), std::string::npos);
    }
}

// The scheme is matched without regard to case, yet the launcher receives the address exactly as
// given: capitals, port, query and percent escapes are not rewritten.
TEST(DesktopUrl, HandsAcceptedAddressesToTheLauncherUnchanged)
{
    const std::string accepted[] = {
        "https://example.com",
        "HTTPS://Example.com/store?id=bh.game&hl=ko",
        "hTtP://localhost:8080/a%20b",
    };
    for (const std::string& url : accepted) {
        SCOPED_TRACE(url);
        std::vector<std::string> launched;
        EXPECT_TRUE(engine::openUrlInBrowser(url, [&](const std::string& given) {
            launched.push_back(given);
            return true;
        }));
        EXPECT_EQ(launched, std::vector<std::string>{url});
    }
    // A launcher that cannot start reports it.
    EXPECT_FALSE(engine::openUrlInBrowser("https://example.com", [](const std::string&) { return false; }));
}

TEST(DesktopUrl, SpawnReportsWhetherTheProgramStarted)
{
    const engine::ScopedLogCapture capture;
    // Needs a program named true that can be found on the machine. Success is silent.
    EXPECT_TRUE(engine::spawnDetached({"true", "ignored argument"}));
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(engine::spawnDetached({"bh-no-such-program-anywhere"}));
    // An empty argument list names no program and counts as a failure, so it adds the second of
    // the two log lines expected below.
    EXPECT_FALSE(engine::spawnDetached({}));
    EXPECT_EQ(capture.lines().size(), 2u);
}

} // namespace
