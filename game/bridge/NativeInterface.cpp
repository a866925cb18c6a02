/*
 * Turns each game request into a call of a static void method on the configured host class. The
 * public functions only choose a method name, a signature and an argument list; callHost does the
 * lookup and the call through the current HostBridge, so the same code serves JNI and the desktop
 * host. Nothing is returned to the caller, and results come back later through NativeEntryPoints.
 */
#include "game/bridge/NativeInterface.h"

#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "game/services/GameConfig.h"

namespace game {

namespace {

constexpr const char* kNoArgs = "()V";
constexpr const char* kString = "(Ljava/lang/String;)V";
constexpr const char* kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kStringInt = "(Ljava/lang/String;I)V";
constexpr const char* kIntString = "(ILjava/lang/String;)V";

// Building a std::string from a null pointer is undefined, so null becomes an empty string. The
// result is also the type that the desktop's stringArg looks for.
std::string text(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

void callHost(const char* method, const char* signature, std::vector<engine::HostArg> args = {})
{
    // Fetched on every call, so a newly installed bridge is used from the next call on.
    engine::HostBridge& bridge = engine::HostBridge::current();
    const std::string& classPath = GameConfig::get().hostClassPath;
    // The lookup uses the same class, name and signature as the call below, so a method that
    // exists with other parameters counts as missing.
    if (!bridge.hasStaticMethod(classPath, method, signature)) {
        return;
    }
    bridge.callStaticVoid(classPath, method, signature, args);
}

} // namespace

void NativeInterface::postScore(int score, const char* boardId)
{
    // postScore(1200, "board") sends {1200, "board"}; the desktop handler reads the score at index
    // 0 and the board at index 1.
    callHost("updateTopScoreLeaderboard", kIntString, {score, text(boardId)});
}

void NativeInterface::sendAchievement(const char* achievementId, int steps)
{
    callHost("updateAchievement", kStringInt, {text(achievementId), steps});
}

void NativeInterface::unlockAchievement(const char* achievementId)
{
    callHost("unlockAchievement", kString, {text(achievementId)});
}

void NativeInterface::showAchievements()
{
    callHost("showAchievements", kNoArgs);
}

void NativeInterface::showLeaderboard(const char* boardId)
{
    callHost("showLeaderboards", kString, {text(boardId)});
}

void NativeInterface::showUnityAdsVideo()
{
    // Does not wait for the video. Its end arrives later as unityAdsCallback, which calls
    // GameManager::showVideoDone.
    callHost("showUnityAdsVideo", kNoArgs);
}

// A parameter named text, as in the declaration, would hide the helper called below.
void NativeInterface::sharePhoto(const char* imagePath, const char* shareText)
{
    callHost("sharePhoto", kTwoStrings, {text(imagePath), text(shareText)});
}

void NativeInterface::openUrl(const char* url)
{
    callHost("openUrl", kString, {text(url)});
}

void NativeInterface::showAdpopcornOfferwall()
{
    callHost("showAdpopcornOfferwall", kNoArgs);
}

void NativeInterface::showTapjoyOfferwall()
{
    callHost("showTapjoyOfferwall", kNoArgs);
}

void NativeInterface::saveGame()
{
    callHost("saveGame", kNoArgs);
}

void NativeInterface::loadGame()
{
    // A loaded pair reaches the game as two strings through NativeEntryPoints::setLoadedData, not
    // as a result of this call.
    callHost("loadGame", kNoArgs);
}

void NativeInterface::setIntForSavedGame(const char* key, int value)
{
    callHost("setIntForSavedGame", kStringInt, {text(key), value});
}

void NativeInterface::setStringForSavedGame(const char* key, const char* value)
{
    callHost("setStringForSavedGame", kTwoStrings, {text(key), text(value)});
}

void NativeInterface::shareLink(const char* title, const char* url)
{
    callHost("shareLink", kTwoStrings, {text(title), text(url)});
}

void NativeInterface::loginPlayService()
{
    // The connection state is reported separately, through
    // NativeEntryPoints::playServiceConnected.
    callHost("loginPlayService", kNoArgs);
}

void NativeInterface::logoutPlayService()
{
    callHost("logoutPlayService", kNoArgs);
}

void NativeInterface::showAds()
{
    callHost("showAds", kNoArgs);
}

void NativeInterface::showTopAds()
{
    callHost("showTopAds", kNoArgs);
}

void NativeInterface::showChartboost()
{
    callHost("showChartboost", kNoArgs);
}

void NativeInterface::showChartboostMoreApps()
{
    callHost("showChartboostMoreApps", kNoArgs);
}

void NativeInterface::showAdColonyVideo()
{
    callHost("showAdColonyVideo", kNoArgs);
}

void NativeInterface::addAdColonyRewards()
{
    callHost("addAdColonyRewards", kNoArgs);
}

void NativeInterface::destroyAds()
{
    callHost("destroyAds", kNoArgs);
}

void NativeInterface::showRectAds()
{
    callHost("showRectAds", kNoArgs);
}

void NativeInterface::destroyRectAds()
{
    callHost("destroyRectAds", kNoArgs);
}

} // namespace game
