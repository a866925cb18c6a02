/*
 * Checks where coins and stars end up when a video or offerwall reward arrives with different
 * screens open, and then how achievements and experience are counted. Helpers stack the title, a
 * battle, the shop or the fortress on a scratch store with a pinned clock; a reward test then sets
 * the hub's uiState, calls the reward method and compares the store, the battle's own coins and
 * the labels. Stored coins and battle coins are given different starting amounts, so the totals
 * show which of them a reward was added to. The table tests run TearDown and SetUp again for each
 * row, so both must work repeatedly within one test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/GameAssetManifest.h"
#include "game/battle/HelloWorld.h"
#include "game/fortress/Fortress.h"
#include "game/frontend/ShopLayer.h"
#include "game/frontend/Title.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "game/services/TimeManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using game::GameManager;

// The network time the fixture's clock is pinned to, and so the exact value expected wherever a
// cool-down restarts.
constexpr long kNetworkNow = 1797813021;

// The text of the first node named `name` under `root`, whatever kind of label it is.
std::string labelText(const engine::Node* root, const std::string& name)
{
    if (root == nullptr) {
        return "<none>";
    }
    for (const engine::Node* child : root->getChildren()) {
        if (child->getName() == name) {
            // The three label classes are tried one after another, since each has to be cast to
            // before its text can be read.
            if (const auto* label = dynamic_cast<const engine::Label*>(child)) {
                return label->getString();
            }
            if (const auto* text = dynamic_cast<const engine::ui::Text*>(child)) {
                return text->getString();
            }
            if (const auto* bitmap = dynamic_cast<const engine::ui::TextBMFont*>(child)) {
                return bitmap->getString();
            }
        }
        // Depth first: a child's whole subtree is searched before its next sibling. A node with
        // the right name that is no label doesn't end the search either; its children are still
        // looked through.
        const std::string found = labelText(child, name);
        if (found != "<none>") {
            return found;
        }
    }
    return "<none>";
}

// The screens a reward can meet, built as the game builds them, on a real store.
class RewardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        // The store is open before the hub is created, so anything the hub reads from it comes
        // from the scratch store.
        ASSERT_TRUE(store_.open("bh-rewards"));
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        // The plain pointer is taken before ownership moves to the audio engine; it is valid until
        // TearDown installs null.
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        files->resetSearchPaths();
        files->setAssetRoot(BH_TEST_ASSET_DIR);
        game::addGameSearchPaths();
        // Drops any hub left from before, so that counters and pointers held in memory start
        // afresh along with the store.
        GameManager::destroyInstanceForTests();
        hub_ = GameManager::getInstance();

        game::TimeManager* const clock = game::TimeManager::getInstance();
        // Device time and the time of the last sync are both 0, so no time has passed since the
        // sync and the clock keeps reading kNetworkNow however long the test runs.
        clock->setDeviceClock([] { return 0LL; });
        clock->webTime = kNetworkNow;
        clock->localAtSync = 0;
        clock->timeReady = true;
    }
    void TearDown() override
    {
        // The fixture lets go of its own references first, so that they don't keep layers alive
        // past the teardown of the director and the hub.
        shop_ = nullptr;
        fortress_ = nullptr;
        hud_ = nullptr;
        battle_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        // The recorder is removed only after the game state is gone, so layers that touch audio
        // while being destroyed still find an engine.
        engine::AudioEngine::install(nullptr);
        engine::FileUtils::getInstance()->resetSearchPaths();
        store_.close();
    }

    static void step(float seconds = 0.02f) { engine::Director::getInstance()->stepFrame(seconds, false); }
    engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    // The title as the running scene (the bottom of the stack).
    void runTitle()
    {
        engine::Scene* const scene = game::Title::createScene();
        ASSERT_NE(scene, nullptr);
        engine::Director::getInstance()->runWithScene(scene);
        step();
    }
    // A battle pushed over whatever runs, with its HUD registered.
    void pushBattle(int coins)
    {
        // The battle's coins are set apart from the stored ones, before its HUD is created and the
        // scene runs.
        engine::Scene* const scene = engine::Scene::create();
        battle_ = game::HelloWorld::create();
        ASSERT_TRUE(battle_);
        battle_->coins = coins;
        hud_ = game::HudLayer::create();
        scene->addChild(battle_.get());
        scene->addChild(hud_.get(), 10);
        // The HUD is registered in two places, with the battle and with the hub; a test that
        // removes it has to consider both.
        battle_->hud = hud_.get();
        hub_->setCurrentStageLayer(battle_.get());
        hub_->setHudLayer(hud_.get());
        pushOrRun(scene);
    }
    // Adds the shop to whatever scene is running, so a title or a battle must have been brought up
    // first. The high z-order puts it above the HUD, which sits at 10.
    void openShop()
    {
        shop_ = game::ShopLayer::create();
        ASSERT_TRUE(shop_);
        engine::Director::getInstance()->getRunningScene()->addChild(shop_.get(), 1001);
        step();
    }
    void openFortress()
    {
        engine::Scene* const scene = engine::Scene::create();
        fortress_ = game::Fortress::create();
        ASSERT_TRUE(fortress_);
        scene->addChild(fortress_.get());
        pushOrRun(scene);
    }
    // The first scene has to be run and later ones pushed, which keeps the title underneath alive
    // but covered. The step at the end completes the switch, so that openShop finds the new scene
    // as the running one.
    void pushOrRun(engine::Scene* scene)
    {
        engine::Director* const director = engine::Director::getInstance();
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(scene);
        } else {
            director->pushScene(scene);
        }
        step();
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    GameManager* hub_ = nullptr;
    // These references keep the layers readable after they have left their scene, as the tests
    // need when they remove or close one.
    engine::RefPtr<game::HelloWorld> battle_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::ShopLayer> shop_;
    engine::RefPtr<game::Fortress> fortress_;
};

// What a case puts on the stack. The title is at the bottom in each case but None, and the two
// shop variants add the shop layer to the scene that is then running.
enum class Screen { None, Title, TitleShop, Battle, BattleShop, Fortress };

struct VideoCase {
    const char* name;
    Screen screen;
    // Set separately from the screen, because the state alone doesn't decide the payment:
    // SCENE_PLAY_MENU pays 500 on the bare title, 100 with the shop open and nothing under the
    // fortress.
    int uiState;
    // Stored coins after the reward (the store holds 1000 before; a battle holds 1040).
    int coinsAfter;
    int starsAfter;
    // True where the reward must also set videoPlayTime to the current network time; otherwise it
    // has to stay 0.
    bool shopCoolDownRestarted;
    // An empty text means the log isn't checked for that row.
    const char* logLine;
};

TEST_F(RewardsTest, VideoRewardGoesWhereTheFocusIs)
{
    // The title pays 500 coins (1000 to 1500), the shop 100 and the fortress 10 stars. With the
    // shop over a battle the 100 is added to the battle's coins, not the stored ones: 1040 + 100 =
    // 1140.
    const VideoCase cases[] = {
        {"title root", Screen::Title, game::SCENE_TITLE, 1500, 0, false, "current video SCENE_TITLE"},
        {"title start popup", Screen::Title, game::SCENE_START_POPUP, 1500, 0, false, "current video SCENE_TITLE"},
        {"title after a battle", Screen::Title, game::SCENE_PLAY_MENU, 1500, 0, false, "current video SCENE_TITLE"},
        {"hero popup", Screen::Title, game::SCENE_HERO_SELECT, 1000, 0, false, "nothing to pay"},
        {"play-menu state with the title covered", Screen::Fortress, game::SCENE_PLAY_MENU, 1000, 0, false,
         "nothing to pay"},
        {"title shop", Screen::TitleShop, game::SCENE_TITLE_SHOP, 1100, 0, true, "current video shopLayer"},
        {"play menu with the shop", Screen::TitleShop, game::SCENE_PLAY_MENU, 1100, 0, true, "current video shopLayer"},
        {"fortress", Screen::Fortress, game::SCENE_FORTRESS, 1000, 10, false, ""},
        {"shortage shop on the pause", Screen::BattleShop, game::SCENE_PAUSE, 1140, 0, true, "current video shopLayer"},
        {"shortage shop on the upgrade", Screen::BattleShop, game::SCENE_UPGRADE, 1140, 0, true,
         "current video shopLayer"},
        {"battle playing", Screen::Battle, game::SCENE_BATTLE, 1000, 0, false, "nothing to pay"},
        {"upgrade without a shop", Screen::Battle, game::SCENE_UPGRADE, 1000, 0, false, "nothing to pay"},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets a fresh store, hub and director. On the first pass this discards the
        // fixture that was set up for the test itself.
        TearDown();
        SetUp();
        // Has to follow SetUp, which opens the store this row will use, and precede the screens,
        // which may show the amount.
        store().setIntegerForKey("CoinLeft", 1000);
        switch (c.screen) {
        case Screen::None:
            break;
        case Screen::Title:
            runTitle();
            break;
        case Screen::TitleShop:
            runTitle();
            openShop();
            break;
        case Screen::Battle:
            runTitle();
            pushBattle(1040);
            break;
        case Screen::BattleShop:
            runTitle();
            pushBattle(1040);
            openShop();
            break;
        case Screen::Fortress:
            runTitle();
            openFortress();
            break;
        }
        hub_->uiState = c.uiState;
        // Drops the audio calls made while the screens were built, so the one resume counted at
        // the end can only come from the reward.
        audio_->clearCalls();
        const engine::ScopedLogCapture log;

        hub_->showVideoDone();

        EXPECT_EQ(store().getIntegerForKey("CoinLeft"), c.coinsAfter);
        EXPECT_EQ(store().getIntegerForKey("StarCount"), c.starsAfter);
        EXPECT_EQ(hub_->starCount, c.starsAfter);
        if (battle_) {
            // Whatever the battle pays into, it never falls behind the store.
            EXPECT_EQ(battle_->coins, c.screen == Screen::BattleShop ? c.coinsAfter : 1040);
        }
        // The cool-down lives in the hub and in the store, and both must agree.
        EXPECT_EQ(hub_->videoPlayTime, c.shopCoolDownRestarted ? kNetworkNow : 0);
        EXPECT_EQ(store().getDoubleForKey("VideoPlayTime"), c.shopCoolDownRestarted ? kNetworkNow : 0.0);
        if (*c.logLine != '\0') {
            EXPECT_TRUE(log.contains(c.logLine));
        }
        if (shop_) {
            // The shop's label is read only after some time has been stepped, which gives it the
            // chance to show the new amount.
            step(0.2f);
            EXPECT_EQ(labelText(shop_.get(), "lblCoinCount"), std::to_string(c.coinsAfter));
        }
        // Music comes back exactly once whether or not the row paid anything.
        EXPECT_EQ(audio_->callsNamed("resumeBackgroundMusic").size(), 1u);
    }
}

TEST_F(RewardsTest, BattleVideosGoToTheHudOrArePaidWithoutTheirPanel)
{
    // The HUD pays on its own panel; it adds to stored coins that are the battle's first.
    runTitle();
    pushBattle(70);
    // Fewer coins stored than the battle holds, so adding to the stored number alone would lose up
    // to 50.
    store().setIntegerForKey("CoinLeft", 20);
    hub_->uiState = game::SCENE_GAME_OVER;
    {
        const engine::ScopedLogCapture log;
        hub_->showVideoDone();
        // Only a lower bound: the stored coins must have been lifted from 20 to at least the
        // battle's 70, whatever the panel adds.
        EXPECT_GE(store().getIntegerForKey("CoinLeft"), 70);
        EXPECT_FALSE(log.contains("current video"));
    }

    // The panel is gone (the HUD with it): the coins still come, 300 to 499 or 100 in the shop.
    battle_->hud = nullptr;
    hud_->removeFromParent();
    hud_ = nullptr;
    step();
    ASSERT_EQ(hub_->getHudLayer(), nullptr);
    battle_->coins = 70;
    hub_->uiState = game::SCENE_GAME_OVER;
    hub_->showVideoDone();
    // The reward is random here, so the test takes the difference and checks its range, then
    // requires the store to match the battle's total.
    const int paid = battle_->coins - 70;
    EXPECT_GE(paid, 300);
    EXPECT_LT(paid, 500);
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), battle_->coins);

    battle_->removeFromParent();
    battle_ = nullptr;
    step();
    ASSERT_EQ(hub_->getCurrentStageLayer(), nullptr);
    // With no battle left the store is the only place to pay into: 20 + 100 = 120.
    store().setIntegerForKey("CoinLeft", 20);
    hub_->uiState = game::SCENE_GAME_OVER_SHOP;
    hub_->showVideoDone();
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 120);
}

TEST_F(RewardsTest, ShopVideoKeepsItsCoolDownWhileTheClockIsNotReady)
{
    runTitle();
    openShop();
    hub_->uiState = game::SCENE_TITLE_SHOP;
    // 77 is neither zero nor the pinned time, so a reset and a restart of the cool-down would both
    // show.
    hub_->videoPlayTime = 77;
    store().setDoubleForKey("VideoPlayTime", 77.0);
    // Without a ready clock there is no time to start the cool-down from. The 100 coins are still
    // paid, and the old start time stays in both hub and store.
    game::TimeManager::getInstance()->timeReady = false;
    hub_->showVideoDone();
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 100);
    EXPECT_EQ(hub_->videoPlayTime, 77);
    EXPECT_EQ(store().getDoubleForKey("VideoPlayTime"), 77.0);
}

struct OfferwallCase {
    const char* name;
    Screen screen;
    // As with videos, this is set apart from the screen; here, though, the coins must arrive in
    // every combination listed.
    int uiState;
    int amount;
    int coinsAfter; // stored 1000 before; a battle holds 1040
};

TEST_F(RewardsTest, OfferwallCoinsAreNeverLost)
{
    // Over a battle the amount is added to the battle's coins: 1040 + 250 = 1290. Zero and
    // negative amounts change nothing, so the store keeps 1000 even with a battle holding more.
    // INT_MAX on top of 1000 would overflow and has to stop at INT_MAX.
    const OfferwallCase cases[] = {
        {"title", Screen::Title, game::SCENE_TITLE, 250, 1250},
        {"title shop", Screen::TitleShop, game::SCENE_TITLE_SHOP, 250, 1250},
        {"pause without a shop", Screen::Battle, game::SCENE_PAUSE, 250, 1290},
        {"tutorial without a shop", Screen::Battle, game::SCENE_TUTORIAL, 250, 1290},
        {"battle playing", Screen::Battle, game::SCENE_BATTLE, 250, 1290},
        {"game-over shop", Screen::BattleShop, game::SCENE_GAME_OVER_SHOP, 250, 1290},
        {"shortage shop on the pause", Screen::BattleShop, game::SCENE_PAUSE, 250, 1290},
        {"zero", Screen::Battle, game::SCENE_PAUSE, 0, 1000},
        {"negative", Screen::TitleShop, game::SCENE_TITLE_SHOP, -300, 1000},
        {"saturating", Screen::Title, game::SCENE_TITLE, INT_MAX, INT_MAX},
    };
    for (const OfferwallCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        store().setIntegerForKey("CoinLeft", 1000);
        // The title always runs first, so openShop has a running scene to attach to.
        runTitle();
        if (c.screen == Screen::Battle || c.screen == Screen::BattleShop) {
            pushBattle(1040);
        }
        if (c.screen == Screen::TitleShop || c.screen == Screen::BattleShop) {
            openShop();
        }
        hub_->uiState = c.uiState;

        hub_->rewardOfferwall(c.amount);

        // Credited at once; closing the shop right away loses nothing.
        EXPECT_EQ(store().getIntegerForKey("CoinLeft"), c.coinsAfter);
        if (shop_) {
            // The shop is closed before any frame has run since the reward, so the credit can't
            // depend on the shop's own updates.
            shop_->CloseThis();
            shop_ = nullptr;
        }
        step(0.2f);
        if (battle_) {
            // A rejected amount leaves the battle at 1040 as well.
            EXPECT_EQ(battle_->coins, c.amount > 0 ? c.coinsAfter : 1040);
            // The label is compared only if the HUD has one and coins were paid.
            if (hud_->coinLabel != nullptr && c.amount > 0) {
                EXPECT_EQ(hud_->coinLabel->getString(), std::to_string(c.coinsAfter));
            }
        }
        // Checked again after closing and stepping, to catch an amount that is credited a second
        // time or overwritten by a stale one.
        EXPECT_EQ(store().getIntegerForKey("CoinLeft"), c.coinsAfter);
    }
}

TEST_F(RewardsTest, TwoOfferwallRewardsInTheShopAddUp)
{
    runTitle();
    openShop();
    hub_->uiState = game::SCENE_TITLE_SHOP;
    // Both rewards arrive in the same frame, so the second must build on the first one's stored
    // result and not on what the label still shows: 30 + 45 = 75.
    hub_->rewardOfferwall(30);
    hub_->rewardOfferwall(45);
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 75);
    step(0.2f);
    EXPECT_EQ(labelText(shop_.get(), "lblCoinCount"), "75");
}

TEST_F(RewardsTest, AchievementProgressStopsAtItsGoalAndReportsReachingItOnce)
{
    hub_->setAchievementGoal(2, 5);
    struct Step {
        int value;
        bool reached;
        int stored;
    };
    // Against a goal of 5: 3 is stored as it is, 7 is cut to 5 and reported, and 9 is cut too but
    // not reported again. Going back to 2 lowers the progress, after which 5 counts as reached
    // anew; "once" therefore means once per crossing.
    const Step steps[] = {{3, false, 3}, {7, true, 5}, {9, false, 5}, {2, false, 2}, {5, true, 5}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(hub_->setAchievement(2, s.value), s.reached);
        EXPECT_EQ(hub_->getAchievementCurrentCount(2), s.stored);
    }
    EXPECT_EQ(hub_->getAchievementGoalCount(2), 5);
    // No goal: progress 0 and never reached by a positive value.
    EXPECT_FALSE(hub_->setAchievement(8, 4));
    EXPECT_EQ(hub_->getAchievementCurrentCount(8), 0);

    // Index 23 is not enough by itself: types 3 and -1 are no bosses there.
    for (const auto& [type, index, boss] : std::vector<std::tuple<int, int, bool>>{
             {0, 23, true}, {2, 23, true}, {3, 23, false}, {1, 22, false}, {-1, 23, false}}) {
        EXPECT_EQ(GameManager::isBoss(type, index), boss) << type << " " << index;
    }
}

// Level n needs 37 * n points, so it begins at 37 * n * (n - 1) / 2 in total. Level 3 begins at
// 111, and level 99 at 179487, which leaves 183149 - 179487 = 3662 of its 3663. A stored -1 falls
// below level 1 and reads as level 0 with a maximum of 0.
TEST_F(RewardsTest, ExperienceCurve)
{
    struct Case {
        int stored;
        int level;
        int current;
        int max;
    };
    const Case cases[] = {
        {0, 1, 0, 37},   {36, 1, 36, 37}, {37, 2, 0, 74},   {110, 2, 73, 74},
        {111, 3, 0, 111}, {-1, 0, -1, 0},  {183149, 99, 3662, 3663},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Only the store is changed between rows, so the getters must work from the stored total
        // and not from a remembered level.
        store().setIntegerForKey("GExp", c.stored);
        EXPECT_EQ(hub_->getGameLevel(), c.level);
        EXPECT_EQ(hub_->getCurrentExp(), c.current);
        EXPECT_EQ(hub_->getCurrentExpMax(), c.max);
    }

    // Level 100 shows full and takes no more.
    store().setIntegerForKey("GExp", 183150);
    EXPECT_EQ(hub_->getGameLevel(), 100);
    EXPECT_EQ(hub_->getCurrentExp(), 3700);
    // Reading isn't free of effects at the top level: the stored total has been raised from 183150
    // to 186850, a full bar of 3700.
    EXPECT_EQ(store().getIntegerForKey("GExp"), 183150 + 3700);
    hub_->addGameExp(50);
    EXPECT_EQ(store().getIntegerForKey("GExp"), 183150 + 3700);

    // A total close to the limit of int must still give level 100, without the arithmetic wrapping
    // round.
    store().setIntegerForKey("GExp", INT_MAX - 1);
    EXPECT_EQ(hub_->getGameLevel(), 100);
    // 30 + 10 = 40 passes the 37 that level 1 needs.
    store().setIntegerForKey("GExp", 30);
    hub_->addGameExp(10);
    EXPECT_EQ(hub_->getGameLevel(), 2);
}

} // namespace
