#pragma once

#include <array>
#include <string>

namespace game {

// Configuration values the game hands to the host: the host class, the
// leaderboard and achievement ids, the web pages and the time server.
// Read from "config/game.json"; anything missing keeps its built-in default.
class GameConfig {
public:
    static constexpr int kAchievementIdCount = 10;
    // Achievement slots after the five progress achievements 0..4.
    static constexpr int kWave1000Achievement = 5;
    // Heroes 1..4 unlocked: slots 6..9.
    static constexpr int kFirstHeroAchievement = 6;

    static constexpr const char* kFileName = "config/game.json";

    // The loaded configuration (read on first use).
    static const GameConfig& get();
    // Reads the file again (tests, after the asset root changes).
    static void reload();

    // Built-in values only.
    GameConfig() = default;
    // False (one log line) when the text is not a JSON object; fields that
    // are absent or of the wrong type keep their defaults.
    bool parse(const std::string& json);

    std::string hostClassPath = "org/brackenhold/game/AppActivity";

    std::string mainLeaderboard = "brackenhold.leaderboard.clear";
    std::string waveLeaderboard = "brackenhold.leaderboard.wave";
    std::string killLeaderboard = "brackenhold.leaderboard.kills";
    std::string fortressLeaderboard = "brackenhold.leaderboard.fortress";

    std::array<std::string, kAchievementIdCount> achievementIds = {
        "brackenhold.achievement.veteran",    "brackenhold.achievement.no_antiair",
        "brackenhold.achievement.no_traps",   "brackenhold.achievement.kills",
        "brackenhold.achievement.daily",      "brackenhold.achievement.wave1000",
        "brackenhold.achievement.hero1",      "brackenhold.achievement.hero2",
        "brackenhold.achievement.hero3",      "brackenhold.achievement.hero4",
    };

    std::string storeUrl = "https://brackenhold.example.org/store";
    std::string privacyUrl = "https://brackenhold.example.org/privacy";
    std::string socialUrl = "https://brackenhold.example.org/social";
    std::string communityUrl = "https://brackenhold.example.org/community";

    std::string timeServerUrl = "https://example.com/";

    // Cross-promotion: the server root (its database is "/database" under it), the database's
    // placeholder id and this game's own store id (neither is promoted), and the store page that
    // takes an app id.
    std::string promoServerUrl = "https://promo.brackenhold.example.org";
    std::string promoPlaceholderId = "org.brackenhold.placeholder";
    std::string ownStoreId = "org.brackenhold.game";
    std::string storeDetailsUrl = "https://play.google.com/store/apps/details?id=";
};

} // namespace game
