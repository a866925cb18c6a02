/*
 * Feeds JSON text to GameConfig::parse() and compares the result with a default-constructed
 * config. Text whose root is not a valid object makes parse() fail, while a single bad field is
 * logged, keeps its default and lets the rest through.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/Log.h"
#include "game/services/GameConfig.h"

namespace {

using game::GameConfig;

TEST(GameConfigTest, ShippedFileParsesAndMatchesTheDocumentedDefaults)
{
    std::ifstream in(std::string(BH_TEST_FIXTURE_DIR) + "/../../assets/files/config/game.json");
    // Stops here if the file cannot be opened, so a wrong path is not mistaken for a parse error.
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    GameConfig config;
    engine::ScopedLogCapture log;
    ASSERT_TRUE(config.parse(text.str()));
    // parse() also succeeds with bad fields, so only an empty log shows that none was rejected.
    EXPECT_TRUE(log.lines().empty());

    const GameConfig defaults;
    EXPECT_EQ(config.hostClassPath, defaults.hostClassPath);
    EXPECT_EQ(config.mainLeaderboard, defaults.mainLeaderboard);
    EXPECT_EQ(config.fortressLeaderboard, defaults.fortressLeaderboard);
    EXPECT_EQ(config.achievementIds, defaults.achievementIds);
    EXPECT_EQ(config.communityUrl, defaults.communityUrl);
    EXPECT_EQ(config.timeServerUrl, defaults.timeServerUrl);
}

TEST(GameConfigTest, PresentFieldsOverrideAndBadOnesKeepTheirDefaults)
{
    GameConfig config;
    engine::ScopedLogCapture log;
    ASSERT_TRUE(config.parse(R"({"hostClassPath": "com/x/Host", "leaderboards": {"wave": "w", "kill": 7},
                                  "achievements": ["only", "three", "ids"], "urls": "nope",
                                  "timeServer": ""})"));
    const GameConfig defaults;
    EXPECT_EQ(config.hostClassPath, "com/x/Host");
    EXPECT_EQ(config.waveLeaderboard, "w");
    EXPECT_EQ(config.mainLeaderboard, defaults.mainLeaderboard);
    EXPECT_EQ(config.killLeaderboard, defaults.killLeaderboard);
    // The list is rejected as a whole for its wrong length; its three ids do not replace the first
    // defaults.
    EXPECT_EQ(config.achievementIds, defaults.achievementIds);
    EXPECT_EQ(config.storeUrl, defaults.storeUrl);
    EXPECT_EQ(config.timeServerUrl, defaults.timeServerUrl);
    // A bad group counts once, however many fields it would hold, and the absent main leaderboard
    // is not logged.
    EXPECT_EQ(log.lines().size(), 4u); // kill, achievements, urls, timeServer
}

TEST(GameConfigTest, MalformedTextLogsOnceAndKeepsEveryDefault)
{
    // The array and the string are valid JSON but not objects, so they fail like the broken texts.
    for (const char* text : {"", "{", "[1, 2]", "\"text\"", "{\"hostClassPath\": }"}) {
        GameConfig config;
        engine::ScopedLogCapture log;
        EXPECT_FALSE(config.parse(text)) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(config.hostClassPath, GameConfig().hostClassPath);
    }
}

} // namespace
