/*
 * Checks the money rules of the hub: trap prices that rise with the traps standing, upgrade prices
 * by kind and level, and the star and coin totals, along with the skill of each monster kind.
 * Stars live in the hub and the store, while coins live in the battle registered with the hub and
 * read as 0 without one. Trap counts persist in the hub from call to call until they are reset, so
 * a test that prices several cases has to clear them in between.
 */
#include <gtest/gtest.h>

#include <climits>
#include <array>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/storage/KeyValueStore.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using game::GameManager;

class EconomyTest : public ::testing::Test {
protected:
    // The store must be open before getInstance(), since the hub reads its star count while being
    // constructed. Destroying the old instance first keeps an earlier test's state from being
    // handed back.
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.open("bh-eco"));
        GameManager::destroyInstanceForTests();
        hub_ = GameManager::getInstance();
        hub_->initGameManager();
    }
    void TearDown() override
    {
        // The game state goes while the store is still open. hub_ must not be used after this.
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        scratch_.close();
    }

    static engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    GameManager* hub_ = nullptr;
    testsupport::ScratchStore scratch_;
};

// The price is a base plus a step for each trap of that kind standing: Fire costs 110 with none
// and 110 + 2 * 30 = 170 with two. A Wall has no step and stays at 25 with nine standing.
TEST_F(EconomyTest, TrapPriceFollowsTheTrapsOfItsKindStanding)
{
    struct Case {
        int kind;
        int standing;
        int price;
    };
    const Case cases[] = {
        {game::Spike, 0, 30},     {game::Spike, 2, 80},      {game::Freezer, 0, 30},  {game::Freezer, 3, 60},
        {game::Wall, 0, 25},      {game::Wall, 9, 25},       {game::WallSpike, 1, 80}, {game::Flask, 5, 10},
        {game::GasBurner, 2, 100}, {game::TopSpike, 1, 75},  {game::Bomb, 4, 25},     {game::IceBall, 1, 108},
        {game::MaceBall, 7, 35},  {game::Fire, 0, 110},      {game::Fire, 2, 170},    {game::Hand, 0, 300},
        {game::Hand, 1, 450},     {game::Cactus, 0, 50},     {game::Cactus, 3, 200},
    };
    for (const Case& c : cases) {
        // Some kinds occur in two rows, and counts left by the first would raise the price in the
        // second.
        hub_->ResetTrapCount();
        for (int i = 0; i < c.standing; ++i) {
            hub_->AddTrapCount(c.kind);
        }
        EXPECT_EQ(hub_->GetTrapPrice(c.kind), c.price) << "kind " << c.kind << " with " << c.standing;
    }
}

TEST_F(EconomyTest, SellingLowersAndResettingClearsThePrice)
{
    hub_->AddTrapCount(game::Fire);
    hub_->AddTrapCount(game::Fire);
    hub_->RemoveTrapCount(game::Fire);
    // Two added and one removed leave one standing: 110 + 30 = 140.
    EXPECT_EQ(hub_->GetTrapPrice(game::Fire), 140);
    hub_->AddTrapCount(game::Spike);
    hub_->ResetTrapCount();
    EXPECT_EQ(hub_->GetTrapPrice(game::Spike), 30);
    EXPECT_EQ(hub_->GetTrapPrice(game::Fire), 110);
    // Kinds outside the table change nothing and cost nothing.
    hub_->AddTrapCount(13);
    hub_->RemoveTrapCount(-1);
    EXPECT_EQ(hub_->GetTrapPrice(13), 0);
    EXPECT_EQ(hub_->trapCounts, std::vector<int>(13, 0));
}

TEST_F(EconomyTest, UpgradePriceIsTwiceBasePlusStepTimesLevel)
{
    struct Case {
        int kind;
        int level;
        int price;
    };
    // A Spike at level 3 costs 70 + 3 * 50 = 220. Levels are held within 0 to 999, so a Cactus at
    // 5000 is priced as level 999, 100 + 999 * 100 = 100000, and a Spike at -4 as level 0. Kinds
    // outside the table cost 0.
    const Case cases[] = {
        {game::Spike, 0, 70},      {game::Spike, 3, 220},    {game::Freezer, 1, 70},  {game::Wall, 2, 190},
        {game::WallSpike, 0, 70},  {game::Flask, 1, 76},     {game::GasBurner, 4, 190}, {game::TopSpike, 2, 110},
        {game::Bomb, 5, 150},      {game::IceBall, 1, 96},   {game::MaceBall, 2, 128}, {game::Fire, 3, 220},
        {game::Hand, 2, 220},      {game::Cactus, 0, 100},   {game::Cactus, 999, 100000},
        // Stored levels are clamped where they are read.
        {game::Cactus, 5000, 100000}, {game::Spike, -4, 70}, {13, 0, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::GetUpgradePrice(c.kind, c.level), c.price) << "kind " << c.kind << " level " << c.level;
    }
}

TEST_F(EconomyTest, SpecialSkillOfEveryMonsterKind)
{
    // Kinds 0 and 7 are in no group and keep the initial 0, so game::NORMAL has to be 0. A new
    // kind needs a larger array and loop bound here too.
    std::array<int, 33> expected{};
    const std::pair<int, std::vector<int>> groups[] = {
        {game::SLIM, {2, 4, 6}},         {game::HARD, {14, 15, 16, 26, 30, 31}}, {game::STURDY, {1, 3, 5, 12}},
        {game::HEAVY, {10, 19, 24, 28}}, {game::FLAME, {21, 25, 29}},          {game::LIGHT, {8, 9, 11, 17}},
        {game::ICE, {13, 20, 22, 27}},   {game::SKY, {18, 23}},                {game::BOSS, {32}},
    };
    for (const auto& [skill, kinds] : groups) {
        for (const int kind : kinds) {
            expected[static_cast<size_t>(kind)] = skill;
        }
    }
    for (int kind = 0; kind < 33; ++kind) {
        EXPECT_EQ(GameManager::GetSpecialSkill(kind), expected[static_cast<size_t>(kind)]) << kind;
    }
    EXPECT_EQ(GameManager::GetSpecialSkill(0), game::NORMAL);
    EXPECT_EQ(GameManager::GetSpecialSkill(7), game::NORMAL);
    EXPECT_EQ(GameManager::GetSpecialSkill(33), game::NORMAL);
    EXPECT_EQ(GameManager::GetSpecialSkill(-1), game::NORMAL);
}

TEST_F(EconomyTest, AddStarCountStoresStarsLabelAndVideoProgress)
{
    hub_->SetStarCount(10);
    hub_->AddStarCount(3); // no HUD: still counted and stored
    EXPECT_EQ(hub_->GetStarCount(), 13);
    EXPECT_EQ(store().getIntegerForKey("StarCount"), 13);
    // The video progress holds the running total, not the 3 just added.
    EXPECT_EQ(store().getIntegerForKey("StarToSeeVideoAds"), 13);

    engine::RefPtr<game::HudLayer> hud = game::HudLayer::create();
    hud->initializeSreen(1);
    hub_->setHudLayer(hud.get());
    hub_->AddStarCount(1);
    EXPECT_EQ(hud->starLabel->getString(), "14");
    EXPECT_EQ(store().getIntegerForKey("StarToSeeVideoAds"), 14);

    // The sum has to stop at INT_MAX, because overflowing a signed int is undefined in C++.
    hub_->SetStarCount(INT_MAX);
    hub_->AddStarCount(5);
    EXPECT_EQ(hub_->GetStarCount(), INT_MAX);
}

TEST_F(EconomyTest, CoinsGoThroughTheRegisteredBattleAndSaturate)
{
    hub_->AddCoin(50); // no battle: nothing to add to
    EXPECT_EQ(hub_->GetCoin(), 0);
    EXPECT_EQ(hub_->GetUpgradePrice(engine::Vec2{3, 4}), 0);

    engine::RefPtr<game::HelloWorld> battle = game::HelloWorld::create();
    ASSERT_TRUE(battle);
    battle->coins = 120;
    hub_->setCurrentStageLayer(battle.get());
    hub_->AddCoin(-70);
    EXPECT_EQ(hub_->GetCoin(), 50);
    EXPECT_EQ(battle->coins, 50);
    // AddCoin() changes the battle's count and leaves the store alone.
    EXPECT_FALSE(store().hasKey("CoinLeft"));
    hub_->AddCoin(INT_MAX);
    EXPECT_EQ(hub_->GetCoin(), INT_MAX);
    // Coins may go below zero and stop at INT_MIN, where 5 - 10 would otherwise overflow.
    battle->coins = INT_MIN + 5;
    hub_->AddCoin(-10);
    EXPECT_EQ(hub_->GetCoin(), INT_MIN);
    // An empty tile has no upgrade.
    EXPECT_EQ(hub_->GetUpgradePrice(engine::Vec2{3, 4}), 0);

    // create() leaves a reference in the autorelease pool, so the battle is destroyed only once
    // the pool is cleared as well. The hub must then read null, not a dangling pointer.
    battle = nullptr;
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(hub_->getCurrentStageLayer(), nullptr);
    EXPECT_EQ(hub_->GetCoin(), 0);
}

TEST_F(EconomyTest, UnreachedHelpers)
{
    // One gem for each started hundred coins: 100 needs 1, 101 needs 2 and 250 needs 3.
    EXPECT_EQ(GameManager::getGemForCoin(0), 0);
    EXPECT_EQ(GameManager::getGemForCoin(100), 1);
    EXPECT_EQ(GameManager::getGemForCoin(101), 2);
    EXPECT_EQ(GameManager::getGemForCoin(250), 3);
    EXPECT_EQ(GameManager::GetSlotKey(7), "Slot7");
    EXPECT_EQ(hub_->getPotionCount(), 3);
    hub_->setPotionCount(1);
    EXPECT_EQ(hub_->getPotionCount(), 1);
    // The first match wins: 9 stands at indexes 1 and 2, and the result is 1. A value that is not
    // found gives -1.
    EXPECT_EQ(GameManager::getIndexOf({4, 9, 9}, 9), 1);
    EXPECT_EQ(GameManager::getIndexOf({}, 9), -1);
}

} // namespace
