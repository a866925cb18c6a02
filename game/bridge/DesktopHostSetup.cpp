/*
 * Answers the game's host calls on a desktop. createHost registers one handler for each method
 * name and signature, and install hands the finished host to HostBridge, through which the game's
 * calls arrive. Handlers get their arguments by position and read them with stringArg and intArg.
 * Scores and achievements are written and read under keys built by the same static functions, so
 * both sides agree. Only the video handler reports back: its countdown ends in NativeEntryPoints,
 * the route a real activity uses too.
 */
#include "game/bridge/DesktopHostSetup.h"
#include "game/bridge/NativeEntryPoints.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/host/DesktopHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Actions.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// Draws the veil above the scene's other children as long as none of them uses a higher local
// z-order.
constexpr int kOverlayZ = 100000;

// A position past the end and an argument of another type both give an empty string, because
// get_if returns null instead of throwing. For {1200, "board"}, index 0 gives "" and index 1 gives
// "board".
std::string stringArg(const std::vector<engine::HostArg>& args, size_t index)
{
    if (index < args.size()) {
        if (const std::string* value = std::get_if<std::string>(&args[index])) {
            return *value;
        }
    }
    return {};
}

// Same rule as stringArg, with 0 for a missing or mistyped argument, so a handler cannot tell a
// real 0 from an absent one.
int intArg(const std::vector<engine::HostArg>& args, size_t index)
{
    if (index < args.size()) {
        if (const int* value = std::get_if<int>(&args[index])) {
            return *value;
        }
    }
    return 0;
}

engine::KeyValueStore& store()
{
    return *engine::KeyValueStore::getInstance();
}

// The video's end comes back as the activity's callback would.
void deliverVideoFinished()
{
    NativeEntryPoints::postUnityAdsCallback();
}

// A dark veil with "VIDEO 3..2..1" over the running scene, then the callback.
void showVideoCountdown()
{
    engine::Scene* const scene = engine::Director::getInstance()->getRunningScene();
    // With no scene to cover, the callback is posted at once, so the game still gets its answer to
    // the request.
    if (scene == nullptr) {
        deliverVideoFinished();
        return;
    }
    // The overlay's name serves as the busy flag. A second request is dropped without a callback
    // of its own, and RemoveSelf frees the name for the next video.
    if (scene->getChildByName(DesktopHostSetup::kVideoOverlayName) != nullptr) {
        return; // one video at a time
    }
    engine::LayerColor* const overlay = engine::LayerColor::create(engine::Color4B{0, 0, 0, 200});
    overlay->setName(DesktopHostSetup::kVideoOverlayName);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Label* const label = engine::Label::createWithSystemFont("VIDEO 3", "", 64.0f);
    label->setName("countdown");
    label->setPosition(win.width / 2, win.height / 2);
    overlay->addChild(label);
    scene->addChild(overlay, kOverlayZ);

    // 3.0 / 3 gives one second a digit: "VIDEO 3" from 0 to 1, "VIDEO 2" to 2, "VIDEO 1" to 3,
    // then the callback.
    const float step = DesktopHostSetup::kVideoSeconds / 3.0f;
    // The overlay runs these steps and also holds the label as its child, so the captured label
    // pointer lasts as long as the steps that use it.
    overlay->runAction(engine::Sequence::create(
        engine::DelayTime::create(step), engine::CallFunc::create([label] { label->setString("VIDEO 2"); }),
        engine::DelayTime::create(step), engine::CallFunc::create([label] { label->setString("VIDEO 1"); }),
        engine::DelayTime::create(step), engine::CallFunc::create([] { deliverVideoFinished(); }),
        engine::RemoveSelf::create()));
}

void postScore(const std::vector<engine::HostArg>& args)
{
    const int score = intArg(args, 0);
    const std::string key = DesktopHostSetup::leaderboardKey(stringArg(args, 1));
    // The hasKey test lets a first score in even when it is 0 or negative. After that only a
    // strictly higher one is written: with 120 stored, 120 changes nothing and 150 replaces it.
    if (!store().hasKey(key) || score > store().getIntegerForKey(key)) {
        store().setIntegerForKey(key, score);
    }
}

// The id comes first and the number second, the reverse of postScore. With 5 stored, a report of 3
// leaves 5 and a report of 8 writes 8.
void updateAchievement(const std::vector<engine::HostArg>& args)
{
    const std::string key = DesktopHostSetup::achievementProgressKey(stringArg(args, 0));
    // Progress is a running total; a lower report does not take it back.
    store().setIntegerForKey(key, std::max(store().getIntegerForKey(key), intArg(args, 1)));
}

void unlockAchievement(const std::vector<engine::HostArg>& args)
{
    // The flag has its own key, so unlocking leaves the progress count as it was, and unlocking
    // twice changes nothing more.
    store().setBoolForKey(DesktopHostSetup::achievementUnlockedKey(stringArg(args, 0)), true);
}

void showLeaderboard(const std::vector<engine::HostArg>& args)
{
    const std::string board = stringArg(args, 0);
    const std::string key = DesktopHostSetup::leaderboardKey(board);
    // Tells a board that never had a score from one whose best is 0.
    if (store().hasKey(key)) {
        engine::log("leaderboard %s: best %d", board.c_str(), store().getIntegerForKey(key));
    } else {
        engine::log("leaderboard %s: no score yet", board.c_str());
    }
}

void showAchievements()
{
    // Walks the configured ids, not the store, so progress saved under an id missing from the
    // configuration is not listed.
    for (const std::string& id : GameConfig::get().achievementIds) {
        engine::log("achievement %s: progress %d%s", id.c_str(),
                    store().getIntegerForKey(DesktopHostSetup::achievementProgressKey(id)),
                    store().getBoolForKey(DesktopHostSetup::achievementUnlockedKey(id)) ? ", unlocked" : "");
    }
}

// Uses only the picture path. The share text at index 1 has no use when the picture is merely
// copied to a folder.
void sharePhoto(const std::string& picturesDir, const std::vector<engine::HostArg>& args)
{
    const fs::path source = stringArg(args, 0);
    const std::string dir = picturesDir.empty() ? DesktopHostSetup::defaultPicturesDir() : picturesDir;
    std::error_code error;
    // A folder that already exists makes this return false but leaves the error clear, so the code
    // below tests the error and not the result.
    fs::create_directories(dir, error);
    // Only the file name is kept: /tmp/a/shot.png lands as shot.png in the folder, replacing an
    // earlier picture of that name.
    const fs::path target = fs::path(dir) / source.filename();
    // The folder's error has to be read before copy_file, which clears the same variable when it
    // succeeds.
    if (source.empty() || error ||
        !fs::copy_file(source, target, fs::copy_options::overwrite_existing, error) || error) {
        engine::logError("share: cannot copy %s to %s", source.c_str(), dir.c_str());
        return;
    }
    engine::log("shared picture saved to %s", target.c_str());
}

} // namespace

std::string DesktopHostSetup::defaultPicturesDir()
{
    // A variable that is set but empty counts as unset. The XDG folder is used as it is, while
    // HOME=/home/u gives /home/u/Pictures/Brackenhold. Without HOME the path is relative to the
    // working directory.
    const char* const xdg = std::getenv("XDG_PICTURES_DIR");
    if (xdg != nullptr && *xdg != '\0') {
        return xdg;
    }
    const char* const home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / "Pictures" / "Brackenhold").string();
}

std::unique_ptr<engine::DesktopHost> DesktopHostSetup::createHost(const Options& options)
{
    // Names and signatures here must match the strings NativeInterface passes to callHost, so a
    // change to one side needs the same change on the other.
    auto host = std::make_unique<engine::DesktopHost>();
    host->setHandler("showUnityAdsVideo", "()V", [](const std::vector<engine::HostArg>&) { showVideoCountdown(); });
    host->setHandler("updateTopScoreLeaderboard", "(ILjava/lang/String;)V", postScore);
    host->setHandler("updateAchievement", "(Ljava/lang/String;I)V", updateAchievement);
    host->setHandler("unlockAchievement", "(Ljava/lang/String;)V", unlockAchievement);
    host->setHandler("showLeaderboards", "(Ljava/lang/String;)V", showLeaderboard);
    host->setHandler("showAchievements", "()V", [](const std::vector<engine::HostArg>&) { showAchievements(); });
    // Copied because the handler outlives this call, while options is only a reference to the
    // caller's object.
    const engine::UrlLauncher launcher = options.urlLauncher;
    host->setHandler("openUrl", "(Ljava/lang/String;)V", [launcher](const std::vector<engine::HostArg>& args) {
        if (launcher) {
            engine::openUrlInBrowser(stringArg(args, 0), launcher);
        } else {
            engine::openUrlInBrowser(stringArg(args, 0));
        }
    });
    // An empty folder stays empty here and is resolved by sharePhoto at each share, so the
    // environment is read then and not at start-up.
    const std::string picturesDir = options.picturesDir;
    host->setHandler("sharePhoto", "(Ljava/lang/String;Ljava/lang/String;)V",
                     [picturesDir](const std::vector<engine::HostArg>& args) { sharePhoto(picturesDir, args); });
    return host;
}

void DesktopHostSetup::install(const Options& options)
{
    engine::HostBridge::install(createHost(options));
}

} // namespace game
