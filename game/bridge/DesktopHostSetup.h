#pragma once

#include <memory>
#include <string>

#include "engine/host/DesktopHost.h"
#include "engine/host/DesktopUrl.h"

namespace game {

// What the desktop does for the host calls the game makes: a countdown
// overlay for a rewarded video, leaderboards and achievements kept in the
// store, pages opened in the browser, shared pictures copied to a folder.
class DesktopHostSetup {
public:
    static constexpr float kVideoSeconds = 3.0f;
    static constexpr const char* kVideoOverlayName = "videoOverlay";

    struct Options {
        // Where shared pictures go; empty: $XDG_PICTURES_DIR, else ~/Pictures/Brackenhold.
        std::string picturesDir;
        // Hands an accepted address to the desktop; empty: the browser.
        engine::UrlLauncher urlLauncher;
    };

    DesktopHostSetup() = delete;

    // A desktop host with a handler for every live call.
    static std::unique_ptr<engine::DesktopHost> createHost(const Options& options);
    static std::unique_ptr<engine::DesktopHost> createHost() { return createHost(Options{}); }
    // Makes it the bridge in use.
    static void install(const Options& options);
    static void install() { install(Options{}); }

    static std::string leaderboardKey(const std::string& boardId) { return "Leaderboard_" + boardId; }
    static std::string achievementProgressKey(const std::string& id) { return "AchievementProgress_" + id; }
    static std::string achievementUnlockedKey(const std::string& id) { return "AchievementUnlockedHost_" + id; }
    static std::string defaultPicturesDir();
};

} // namespace game
