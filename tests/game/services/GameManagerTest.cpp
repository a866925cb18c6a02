/*
 * Checks the hub itself: what its constructor reads from the store, what initGameManager() writes
 * back, how it splits text, and how screens register with it and disappear from it. Screens enter
 * themselves in the hub when they are created, and the hub keeps pointers that do not own them.
 * The hub is a single instance built on the first getInstance(), so stored values have to be
 * written before that call to have any effect on it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/fortress/Fortress.h"
#include "game/frontend/SettingLayer.h"
#include "game/frontend/ShopLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using game::GameManager;

// A real store in a temporary directory and a hub made fresh by each test.
class GameManagerTest : public ::testing::Test {
protected:
    // Only the old hub is destroyed here. The new one is built by the test's own first
    // getInstance(), which leaves room to prepare the store.
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.open("bh-hub"));
        GameManager::destroyInstanceForTests();
    }
    void TearDown() override
    {
        // The hub and the rest of the game state go before the audio engine is removed and the
        // store is closed.
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        engine::AudioEngine::install(nullptr);
        scratch_.close();
    }

    engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    testsupport::ScratchStore scratch_;
};

TEST_F(GameManagerTest, FreshInstallConstructsTheDocumentedStartState)
{
    GameManager* const hub = GameManager::getInstance();
    EXPECT_EQ(hub, GameManager::getInstance());
    EXPECT_EQ(hub->starCount, 0);
    EXPECT_EQ(hub->videoPlayTime, 0);
    EXPECT_EQ(hub->uiState, game::SCENE_TITLE);
    // The thirteen counts exist from construction on, before initGameManager() is called.
    EXPECT_EQ(hub->trapCounts, std::vector<int>(13, 0));
    EXPECT_FALSE(hub->newRun);
    EXPECT_FALSE(hub->playServiceConnected);
    EXPECT_EQ(hub->getHudLayer(), nullptr);
    EXPECT_EQ(hub->getCurrentStageLayer(), nullptr);
    EXPECT_EQ(hub->getTitleLayer(), nullptr);
    EXPECT_EQ(hub->getShopLayer(), nullptr);
}

TEST_F(GameManagerTest, ConstructorTruncatesTheStoredVideoTimeAndReadsStars)
{
    struct Case {
        double stored;
        int expected;
    };
    // The fraction is cut towards zero, so -5.7 becomes -5 and not -6. Times beyond the int range
    // stop at its ends, since converting such a double directly is undefined in C++.
    const Case cases[] = {{1234.9, 1234}, {-5.7, -5}, {0.99, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const Case& c : cases) {
        store().setDoubleForKey("VideoPlayTime", c.stored);
        store().setIntegerForKey("StarCount", 77);
        // Needed in each round: while the old hub lives, getInstance() returns it without reading
        // the store again.
        GameManager::destroyInstanceForTests();
        // The capture has to start before getInstance(), because the lines are logged during
        // construction.
        engine::ScopedLogCapture log;
        const GameManager* const hub = GameManager::getInstance();
        EXPECT_EQ(hub->videoPlayTime, c.expected) << c.stored;
        EXPECT_EQ(hub->starCount, 77);
        EXPECT_TRUE(log.contains("loaded videoPlayTime: " + std::to_string(c.expected))) << c.stored;
        EXPECT_TRUE(log.contains("GameManager created"));
    }
}

TEST_F(GameManagerTest, InitWritesBackTheVolumesTheGoalsAndZeroesTrapCounts)
{
    // Only one volume is stored beforehand: this one must survive as 0.25, while the missing music
    // volume is written with its default 0.3.
    store().setFloatForKey("SoundVolumn", 0.25f);
    GameManager* const hub = GameManager::getInstance();
    // A vector of the wrong length with counts in it, to show that both length and contents are
    // restored to thirteen zeros.
    hub->trapCounts = {1, 2, 3};
    hub->initGameManager();

    EXPECT_EQ(store().typeForKey("MusicVolumn"), engine::StoreType::Float);
    EXPECT_FLOAT_EQ(store().getFloatForKey("MusicVolumn"), 0.3f);
    EXPECT_FLOAT_EQ(store().getFloatForKey("SoundVolumn"), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getEffectsVolume(), 0.25f);

    const std::pair<int, int> goals[] = {{0, 20}, {1, 1},  {2, 1},  {3, 10000},
                                         {4, 5000}, {5, 20}, {6, 10}, {9, 1}};
    // The fallback -1 differs from all the goals, so a key that was never written fails. Ids 7 and
    // 8 get no goal at all.
    for (const auto& [id, goal] : goals) {
        EXPECT_EQ(store().getIntegerForKey("Achievement_goal" + std::to_string(id), -1), goal) << id;
    }
    EXPECT_FALSE(store().hasKey("Achievement_goal7"));
    EXPECT_FALSE(store().hasKey("Achievement_goal8"));
    EXPECT_EQ(hub->trapCounts, std::vector<int>(13, 0));
}

// A comma between a pair of quotes does not split, and the quotes stay in the part: a,"b,c",d
// gives a, "b,c" and d. A delimiter at the very end adds an empty last part, so x;y; gives three
// parts, and callers that split lines must expect that extra one.
TEST_F(GameManagerTest, SplitFollowsTheQuoteRuleOnlyForCommas)
{
    struct Case {
        const char* text;
        const char* delimiter;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a,\"b,c\",d", ",", {"a", "\"b,c\"", "d"}},
        {"x;y;", ";", {"x", "y", ""}},
        {"whole text", ",", {"whole text"}},
        {"", ",", {""}},
        // An unclosed quote changes nothing.
        {"a,\"b,c", ",", {"a", "\"b", "c"}},
        // Only commas know about quotes.
        {"a;\"b;c\";d", ";", {"a", "\"b", "c\"", "d"}},
        // A quoted stretch that swallows the last comma leaves one remainder.
        {"a\"b,c\"", ",", {"a\"b,c\""}},
        {"Date: Mon\r\nServer: x\r\n", "\r\n", {"Date: Mon", "Server: x", ""}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::split(c.text, c.delimiter), c.parts) << c.text;
    }
}

TEST_F(GameManagerTest, RegistryPointersReadNullOnceTheirScreenIsGone)
{
    GameManager* const hub = GameManager::getInstance();
    {
        engine::RefPtr<game::ShopLayer> shop = game::ShopLayer::create();
        engine::RefPtr<game::SettingLayer> setting = game::SettingLayer::create();
        engine::RefPtr<game::Fortress> fortress = game::Fortress::create();
        // Drops the references the create() calls left in the pool. From here the three RefPtrs
        // alone keep the screens alive, so leaving the block destroys them.
        engine::AutoreleasePool::current().clear();
        EXPECT_EQ(hub->shopLayer.get(), shop.get());
        EXPECT_EQ(hub->settingLayer.get(), setting.get());
        EXPECT_EQ(hub->fortressLayer.get(), fortress.get());
        // Creating the screens also moved the state, here to the fortress.
        EXPECT_EQ(hub->uiState, game::SCENE_FORTRESS);
    }
    // The hub's pointers neither kept the screens alive nor were left dangling.
    EXPECT_EQ(hub->shopLayer.get(), nullptr);
    EXPECT_EQ(hub->settingLayer.get(), nullptr);
    EXPECT_EQ(hub->fortressLayer.get(), nullptr);
}

TEST_F(GameManagerTest, ClosingTheShopUnregistersItAndHandsTheFocusBack)
{
    // Only the two shop states lead back to the screen below them. In any other state tried here,
    // closing leaves the state as it was.
    const std::pair<int, int> cases[] = {{game::SCENE_TITLE_SHOP, game::SCENE_TITLE},
                                         {game::SCENE_GAME_OVER_SHOP, game::SCENE_GAME_OVER},
                                         {game::SCENE_PAUSE, game::SCENE_PAUSE},
                                         {game::SCENE_TUTORIAL, game::SCENE_TUTORIAL}};
    GameManager* const hub = GameManager::getInstance();
    for (const auto& [before, after] : cases) {
        engine::RefPtr<engine::Node> parent = engine::Node::create();
        game::ShopLayer* const shop = game::ShopLayer::create();
        parent->addChild(shop);
        // Set after create(), so nothing the creation does to the state can replace the case's
        // starting value.
        hub->uiState = before;
        shop->CloseThis();
        EXPECT_EQ(hub->uiState, after) << before;
        // The pool is not cleared in this test, so the shop has to unregister itself while closing
        // and not rely on its destruction.
        EXPECT_EQ(hub->shopLayer.get(), nullptr);
        EXPECT_EQ(parent->getChildrenCount(), 0u);
    }
}

TEST_F(GameManagerTest, PlayServiceStateReachesOnlyAnOpenSettingsPopup)
{
    GameManager* const hub = GameManager::getInstance();
    hub->onPlayServiceLogin(true); // nothing open: nothing to reach

    // Set before the popup is created, because the popup takes its first signed-in state from the
    // hub. Later changes reach it through onPlayServiceLogin().
    hub->playServiceConnected = true;
    engine::RefPtr<engine::Node> parent = engine::Node::create();
    game::SettingLayer* const setting = game::SettingLayer::create();
    parent->addChild(setting);
    EXPECT_TRUE(setting->isSignedIn());
    hub->onPlayServiceLogin(false);
    EXPECT_FALSE(setting->isSignedIn());

    // Closing unregisters the popup, so the last call finds nothing open again and must return
    // without touching the closed one.
    setting->CloseSettingPopup();
    EXPECT_EQ(hub->settingLayer.get(), nullptr);
    hub->onPlayServiceLogin(true);
}

TEST_F(GameManagerTest, ExitGameEndsTheDirector)
{
    // No frame is stepped in between, so exitGame() has to mark the director as ended at once.
    GameManager::getInstance()->exitGame();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

} // namespace
