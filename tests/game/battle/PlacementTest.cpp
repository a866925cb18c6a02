/*
 * Checks what becomes of coins, trap counters, stored records and the UI state when a trap is
 * placed, upgraded, sold, restored from the store or turned into coins. The tests act straight on
 * the battle layer, through the HUD's upgrade and sale clicks, or through a trap button followed
 * by a tap on the field. They share a 6-row map whose placing area spans columns 1 to 6 and rows 1
 * to 4. A Spike's price rises with the number of Spikes standing, so the order of placements
 * decides the expected coins.
 */
#include <limits>
#include <optional>

#include "engine/base/Log.h"
#include "game/actors/Droppable.h"
#include "game/actors/WallSpike.h"
#include "tests/game/battle/TrapFieldFixture.h"

namespace {

using trap_field::Cell;
using trap_field::kClickSound;
using trap_field::kCoinSound;
using trap_field::kRefusalSound;

class TrapPlacementTest : public trap_field::TrapFieldTest {
protected:
    void SetUp() override
    {
        TrapFieldTest::SetUp();
        buildField(trap_field::slotMap(), trap_field::kSlotAreaStart, trap_field::kSlotAreaEnd);
        layer_->setScale(kScale);
        layer_->setPosition(kLayerPosition);
    }

    // Tile centre in layer units on the 6-row map.
    static engine::Vec2 centre(Cell cell)
    {
        // Rows count from the top while y grows upwards, hence the 6 - row. Cell (1, 4) gives x =
        // 1 * 16 + 8 = 24 and y = 2 * 16 - 8 = 24. A map of another height would need another
        // constant here.
        return engine::Vec2{cell.first * 16.0f + 8.0f, (6 - cell.second) * 16.0f - 8.0f};
    }

    // A tap on the cell's centre, through the battle's touch-down and touch-up.
    void tapCell(Cell cell)
    {
        const engine::Vec2 q = centre(cell);
        // Applies the layer's scale, then its position, as SetUp set them: the centre (24, 24) of
        // cell (1, 4) becomes 24 * 4.8 - 40 = 75.2 and 24 * 4.8 - 30 = 85.2 on the screen.
        const engine::Vec2 screen{q.x * kScale + kLayerPosition.x, q.y * kScale + kLayerPosition.y};
        layer_->touchBegan(screen);
        layer_->touchEnded(screen);
    }

    static int stored(const game::KeySpec& spec) { return game::readInt(spec); }
    static bool storedFlag(const game::KeySpec& spec) { return game::readBool(spec); }
    static int trapCount(int kind) { return game::GameManager::getInstance()->trapCounts[static_cast<size_t>(kind)]; }

    // Chosen so that screen and layer units differ: read unconverted, the tap at x 75.2 meant for
    // column 1 would fall in column 4, and the tap tests would fail.
    static constexpr float kScale = 4.8f;
    static inline const engine::Vec2 kLayerPosition{-40.0f, -30.0f};
};

// Follows the coins through three placements: 100 - 30 = 70, then 70 - 55 = 15, then 15 - 50 = -35
// for the Cactus. The trap keeps the price paid for it in trapValue.
TEST_F(TrapPlacementTest, PlacementPaysTheNextPriceAndStoresTheRecord)
{
    layer_->coins = 100;
    // A total that does not start at 0 tells adding from overwriting: 5 + 30 = 35 after the first
    // Spike, 35 + 55 = 90 after the second.
    game::writeInt(game::keys::TotalCoinSpent, 5);

    const game::Trap* first = place({1, 4}, game::Spike);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layer_->coins, 70);
    EXPECT_EQ(first->trapValue, 30);
    EXPECT_EQ(first->tileCoord, engine::Vec2(1.0f, 4.0f));
    EXPECT_EQ(first->getParent(), layer_->batch.get());
    EXPECT_EQ(stored(game::keys::CoinLeft), 70);
    EXPECT_EQ(stored(game::keys::TotalCoinSpent), 35);
    // Nothing is left waiting: when the placement returns, the spending has already reached the
    // stored total.
    EXPECT_EQ(layer_->pendingCoinSpend, 0);
    EXPECT_EQ(storedType(1, 4), game::Spike);
    EXPECT_EQ(storedLevel(1, 4), 0);
    EXPECT_TRUE(storedFlag(game::keys::TrapUsed));
    EXPECT_FALSE(storedFlag(game::keys::AntiairUsed));

    // The second Spike costs 55: its price counts the first.
    const game::Trap* second = place({2, 4}, game::Spike);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->trapValue, 55);
    EXPECT_EQ(layer_->coins, 15);
    EXPECT_EQ(stored(game::keys::TotalCoinSpent), 90);
    EXPECT_EQ(trapCount(game::Spike), 2);

    place({6, 4}, game::Cactus);
    EXPECT_TRUE(storedFlag(game::keys::AntiairUsed));
    // AddTrap leaves the coin check to the trap list: the coins may go below zero.
    EXPECT_EQ(layer_->coins, -35);
}

struct DressCase {
    int kind;
    engine::Vec2 offset;
    // Relative to the tile centre; nullopt where the kind has no rectangle.
    std::optional<engine::Rect> rect;
    int z;
};

TEST_F(TrapPlacementTest, EachKindIsDressedAsItsRowSays)
{
    // Content heights of the fixture pictures: wall 20, topSpike 12, bomb2 14.
    const DressCase cases[] = {
        {game::Spike, {0, -9}, engine::Rect{-4, -8, 8, 16}, 0},
        {game::Freezer, {0, -1}, engine::Rect{-8, -8, 16, 16}, -10},
        {game::Wall, {0, 2}, engine::Rect{-8, -8, 16, 16}, 0},
        {game::WallSpike, {0, 0}, engine::Rect{-12, -8, 32, 16}, 0},
        {game::Flask, {0, 0}, std::nullopt, 0},
        {game::GasBurner, {0, 3}, engine::Rect{-8, 8, 16, 8}, 0},
        {game::TopSpike, {0, 2}, std::nullopt, 0},
        {game::Bomb, {0, -1}, engine::Rect{-8, -8, 16, 16}, 0},
        {game::IceBall, {0, 0}, std::nullopt, 0},
        {game::MaceBall, {0, 10}, engine::Rect{-8, -8, 16, 16}, 0},
        // The Fire sinks 10 by itself when placed.
        {game::Fire, {0, -10}, engine::Rect{-8, -8, 16, 16}, 0},
        {game::Hand, {0, 0}, engine::Rect{-4, -8, 8, 16}, -10},
        {game::Cactus, {0, -8}, std::nullopt, 0},
    };
    layer_->coins = 100000;
    for (const DressCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Columns 2..5 only: the first and last columns change the WallSpike and the Flask.
        const Cell cell{2 + c.kind % 4, 1 + c.kind / 4};
        // Column 2 + kind % 4 and row 1 + kind / 4 give different kinds different tiles, so no
        // placement meets an occupied one: kind 5 goes to column 3, row 2.
        game::Trap* const trap = place(cell, c.kind);
        ASSERT_NE(trap, nullptr);
        EXPECT_EQ(trap->kind, c.kind);
        const engine::Vec2 at = centre(cell);
        EXPECT_FLOAT_EQ(trap->getPositionX(), at.x + c.offset.x);
        EXPECT_FLOAT_EQ(trap->getPositionY(), at.y + c.offset.y);
        // Moves the row's rectangle to the tile and keeps its size. A kind without one must report
        // a default-made Rect, so giving such a kind a target area fails here.
        const engine::Rect expected =
            c.rect ? engine::Rect{at.x + c.rect->origin.x, at.y + c.rect->origin.y, c.rect->size.width,
                                  c.rect->size.height}
                   : engine::Rect{};
        EXPECT_EQ(trap->GetTargetRect(), expected);
        EXPECT_EQ(trap->getLocalZOrder(), c.z);
    }
    const game::Trap* cactus = layer_->GetTrap(engine::Vec2(2.0f + game::Cactus % 4, 1.0f + game::Cactus / 4));
    ASSERT_NE(cactus, nullptr);
    EXPECT_FLOAT_EQ(cactus->getRotation(), -90.0f);
    EXPECT_EQ(cactus->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
}

TEST_F(TrapPlacementTest, FlaskIsThrownAndWallSpikeFacesAwayFromTheNearWall)
{
    layer_->coins = 1000;
    // The Flask on the area's last column stands one unit left of the centre.
    game::Trap* const flask = place({6, 3}, game::Flask);
    ASSERT_NE(flask, nullptr);
    EXPECT_FLOAT_EQ(flask->getPositionX(), centre({6, 3}).x - 1.0f);
    EXPECT_EQ(flask->getTag(), 1);
    EXPECT_EQ(flask->bulletSource, 4);
    EXPECT_FLOAT_EQ(flask->gravityScale, 0.3f);
    EXPECT_FLOAT_EQ(flask->velocity.y, 200.0f);
    EXPECT_TRUE(layer_->fallingBodies.contains(flask));
    // Its kind, not its thrown-body tag, answers for the tile.
    EXPECT_EQ(layer_->GetTrapType(engine::Vec2(6.0f, 3.0f)), game::Flask);

    // The kind constant WallSpike hides the class of the same name, so the type has to be written
    // with the word class. A trap of another type comes back null and stops at the assertions
    // below.
    auto* const inFirstColumn = dynamic_cast<class game::WallSpike*>(place({1, 4}, game::WallSpike));
    auto* const inLastColumn = dynamic_cast<class game::WallSpike*>(place({6, 4}, game::WallSpike));
    ASSERT_NE(inFirstColumn, nullptr);
    ASSERT_NE(inLastColumn, nullptr);
    EXPECT_TRUE(inFirstColumn->thrustRight);
    EXPECT_FALSE(inLastColumn->thrustRight);
    EXPECT_EQ(inFirstColumn->getOpacity(), 0);
}

// Coins run 500 - 30 = 470 after placing, 400 after the first upgrade and 280 after the second.
// Each level adds 20 to the trap's value, not the upgrade's price, so the sale of a trap worth 30
// + 2 * 20 = 70 returns 42.
TEST_F(TrapPlacementTest, UpgradesAddValueAndTheSaleRefundsSixtyPercent)
{
    layer_->coins = 500;
    const engine::Vec2 tile{1.0f, 4.0f};
    // The sale takes the trap from its parent and from the layer; this reference keeps it alive
    // for the getParent check at the end.
    const engine::RefPtr<game::Trap> spike(place({1, 4}, game::Spike));
    ASSERT_TRUE(spike);
    // Tells the HUD which tile is meant. The upgrade and sale clicks take no argument, so this has
    // to come first.
    hud_->ShowUpgradeLayer(engine::Vec2{}, tile, engine::Vec2{});
    audio_->clearCalls();

    hud_->UpgradeTrapClick(); // 70 at level 0
    EXPECT_EQ(effects(), (std::vector<std::string>{kClickSound, kCoinSound}));
    hud_->UpgradeTrapClick(); // 120 at level 1
    EXPECT_EQ(spike->level, 2);
    EXPECT_EQ(spike->trapValue, 70);
    EXPECT_EQ(layer_->coins, 280);
    EXPECT_EQ(storedLevel(1, 4), 2);
    EXPECT_EQ(stored(game::keys::CoinLeft), 280);
    EXPECT_EQ(stored(game::keys::TotalCoinSpent), 30 + 70 + 120);
    EXPECT_EQ(layer_->pendingCoinSpend, 0);

    audio_->clearCalls();
    // Paused by hand, so that the later check proves the sale resumes the battle.
    layer_->pauseLayer();
    hud_->SellTrapOk();
    EXPECT_EQ(layer_->coins, 280 + 42);
    EXPECT_EQ(stored(game::keys::CoinLeft), 322);
    EXPECT_EQ(storedType(1, 4), -1);
    EXPECT_EQ(storedLevel(1, 4), 0);
    EXPECT_EQ(layer_->GetTrap(tile), nullptr);
    EXPECT_EQ(spike->getParent(), nullptr);
    EXPECT_EQ(trapCount(game::Spike), 0);
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_BATTLE);
    EXPECT_TRUE(effects().empty());
}

// Two ways to be turned down: too few coins, where the shortage counter and the refusal sound do
// react, and a trap no longer on its tile, where the store and the UI state stay as they are too.
TEST_F(TrapPlacementTest, RefusedUpgradeAndSaleOfAGoneTrapChangeNothing)
{
    layer_->coins = 99;
    const engine::Vec2 tile{2.0f, 4.0f};
    const engine::RefPtr<game::Trap> spike(place({2, 4}, game::Spike));
    hud_->ShowUpgradeLayer(engine::Vec2{}, tile, engine::Vec2{});
    audio_->clearCalls();
    hud_->UpgradeTrapClick(); // 69 coins for a 70-coin upgrade
    // The shortage rule ran: the first shortage ever is counted.
    EXPECT_EQ(stored(game::keys::NotEnoughCoinCount), 1);
    EXPECT_EQ(effects(), std::vector<std::string>{kRefusalSound});
    EXPECT_EQ(spike->level, 0);
    EXPECT_EQ(layer_->coins, 69);

    // The trap leaves by other means while the refund box is open: the sale does nothing.
    layer_->SellTrap(tile);
    // Marks that a sale would overwrite: 7 differs from the 69 coins held, a record stands on the
    // empty tile, and the UI state is not the battle's. All three must survive.
    game::writeInt(game::keys::CoinLeft, 7);
    storeRecord(2, 4, game::Spike, 0);
    game::GameManager::getInstance()->uiState = game::SCENE_UPGRADE;
    hud_->SellTrapOk();
    // Still 69 after both calls: the layer's SellTrap removes the trap without paying for it, and
    // the refund belongs to the HUD's SellTrapOk.
    EXPECT_EQ(layer_->coins, 69);
    EXPECT_EQ(stored(game::keys::CoinLeft), 7);
    EXPECT_EQ(storedType(2, 4), game::Spike);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_UPGRADE);

    // Upgrading or selling an empty tile does nothing either.
    layer_->UpgradeTrap(tile);
    layer_->SellTrap(tile);
    EXPECT_EQ(trapCount(game::Spike), 0);
    EXPECT_EQ(storedLevel(2, 4), 0);
}

TEST_F(TrapPlacementTest, ASoldTrapLeavesEveryList)
{
    layer_->coins = 100;
    const engine::RefPtr<game::Trap> flask(place({2, 3}, game::Flask));
    ASSERT_TRUE(flask);
    // Added by hand, so that the sale has to take the trap out of this list too, besides traps and
    // fallingBodies.
    layer_->heroMissiles.pushBack(flask.get());
    layer_->SellTrap(engine::Vec2{2.0f, 3.0f});
    EXPECT_TRUE(layer_->traps.empty());
    EXPECT_FALSE(layer_->fallingBodies.contains(flask.get()));
    EXPECT_FALSE(layer_->heroMissiles.contains(flask.get()));
    EXPECT_EQ(flask->getParent(), nullptr);
    EXPECT_EQ(trapCount(game::Flask), 0);
}

TEST_F(TrapPlacementTest, WallEnergyFollowsItsLevel)
{
    game::Trap* const wall = place({3, 4}, game::Wall, 3, true);
    ASSERT_NE(wall, nullptr);
    // A wall's full energy is 30 + 6 * level: 48 at level 3 and 54 at level 4.
    EXPECT_EQ(wall->maxEnergy, 48);
    EXPECT_EQ(wall->energy, 48);
    // Worn down first, to show that the upgrade fills the wall to its new maximum instead of
    // adding the difference, which would give 11.
    wall->energy = 5;
    layer_->UpgradeTrap(engine::Vec2{3.0f, 4.0f});
    EXPECT_EQ(wall->level, 4);
    EXPECT_EQ(wall->maxEnergy, 54);
    EXPECT_EQ(wall->energy, 54);
    EXPECT_EQ(storedLevel(3, 4), 4);
}

// Writes records straight into the store and lets the layer rebuild its traps from them. Four good
// records come back without costing a coin; four bad ones end as type -1 and level 0.
TEST_F(TrapPlacementTest, RestoringALayoutSkipsAndClearsBadRecords)
{
    layer_->coins = 100;
    // In walking order: row 4 left to right, then rows 3, 2, 1.
    storeRecord(1, 4, game::Spike, 1);
    storeRecord(3, 4, 13, 5);   // unknown kind: an empty tile, cleared
    storeRecord(5, 4, -7, 2);   // negative but not "none": cleared too
    storeRecord(2, 3, game::Cactus, 0);
    storeRecord(4, 2, game::Wall, 5000); // level clamped to 999
    storeRecord(6, 1, game::Spike, 0);
    // Reals that are no kind at all: cleared, not read as the Spike a cast to int makes.
    engine::KeyValueStore* const store = engine::KeyValueStore::getInstance();
    // Converting a NaN or an infinity to int is undefined in C++, so such a value has to be
    // rejected before the conversion. One is stored as a float and the other as a double, to cover
    // both kinds of entry.
    store->setFloatForKey(game::trapRecordKey(game::keys::TrapType, 2, 4), std::numeric_limits<float>::quiet_NaN());
    store->setDoubleForKey(game::trapRecordKey(game::keys::TrapType, 4, 4), -std::numeric_limits<double>::infinity());

    layer_->LoadPreviousTraps();

    ASSERT_EQ(layer_->traps.size(), 4u);
    EXPECT_EQ(layer_->coins, 100);
    EXPECT_EQ(stored(game::keys::CoinLeft), 100);
    EXPECT_EQ(stored(game::keys::TotalCoinSpent), 0);
    EXPECT_TRUE(storedFlag(game::keys::TrapUsed));
    EXPECT_TRUE(storedFlag(game::keys::AntiairUsed));
    for (const Cell& bad : {Cell{3, 4}, Cell{5, 4}, Cell{2, 4}, Cell{4, 4}}) {
        EXPECT_EQ(storedType(bad.first, bad.second), -1);
        EXPECT_EQ(storedLevel(bad.first, bad.second), 0);
    }
    // Priced in walking order: the Spike on row 4 first.
    EXPECT_EQ(layer_->GetTrap(engine::Vec2(1.0f, 4.0f))->trapValue, 30 + 20);
    // The Spike on row 1 is reached second and is valued at the second price. Walked the other way
    // round, it would be worth 30.
    EXPECT_EQ(layer_->GetTrap(engine::Vec2(6.0f, 1.0f))->trapValue, 55);
    const game::Trap* wall = layer_->GetTrap(engine::Vec2(4.0f, 2.0f));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->level, 999);
    EXPECT_EQ(wall->maxEnergy, 30 + 6 * 999);
    // The clamped level is written back, so the 5000 does not stay in the store.
    EXPECT_EQ(storedLevel(4, 2), 999);
    // Restored traps count towards the price: with two Spikes standing, the third costs 80, after
    // 30 and 55.
    EXPECT_EQ(game::GameManager::getInstance()->GetTrapPrice(game::Spike), 80);
}

TEST_F(TrapPlacementTest, ANewRunClearsTheWholeArea)
{
    storeRecord(1, 4, game::Spike, 3);
    storeRecord(6, 1, game::Hand, 1);
    storeRecord(0, 0, game::Bomb, 2); // outside the area
    layer_->ResetPreviousTraps();
    for (int y = 1; y <= 4; ++y) {
        for (int x = 1; x <= 6; ++x) {
            // The fallback 99 tells a stored -1 from a missing key: the reset has to write -1 for
            // each tile of the area, not merely drop the records.
            EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(
                          game::trapRecordKey(game::keys::TrapType, x, y), 99),
                      -1);
            EXPECT_EQ(storedLevel(x, y), 0);
        }
    }
    EXPECT_EQ(storedType(0, 0), game::Bomb);
    layer_->LoadPreviousTraps();
    EXPECT_TRUE(layer_->traps.empty());
}

// A Flask that destroys itself has to clear its record as a sale does; otherwise the next restore
// would bring it back.
TEST_F(TrapPlacementTest, AFlaskThatBurstsClearsItsRecord)
{
    layer_->coins = 100;
    place({2, 3}, game::Flask);
    ASSERT_EQ(storedType(2, 3), game::Flask);
    // Steps gravity until the Flask is gone. The bound of 400 steps, 9.2 seconds of battle time,
    // turns a Flask that never bursts into a failed check instead of an endless loop.
    for (int i = 0; i < 400 && !layer_->traps.empty(); ++i) {
        layer_->gravityUpdate(0.023f);
    }
    EXPECT_TRUE(layer_->traps.empty());
    EXPECT_EQ(storedType(2, 3), -1);
    EXPECT_EQ(storedLevel(2, 3), 0);
}

TEST_F(TrapPlacementTest, RebirthTurnsTrapsToCoinsColumnByColumnTopDown)
{
    layer_->coins = 1000;
    // Placed in another order than the one expected below, so that removal in list order would
    // fail. The expected order goes by column, then by row, with row 1 at the top.
    for (const Cell& cell : {Cell{1, 4}, Cell{6, 3}, Cell{3, 2}, Cell{1, 1}, Cell{6, 1}}) {
        place(cell, game::Spike);
    }
    const int coins = layer_->coins;
    // Schedules the work and leaves the traps standing; the test then calls refunding itself, once
    // per trap.
    layer_->goTrapToCoin();
    EXPECT_TRUE(layer_->isScheduled("refunding"));
    audio_->clearCalls();

    for (const Cell& expected : {Cell{1, 1}, Cell{1, 4}, Cell{3, 2}, Cell{6, 1}, Cell{6, 3}}) {
        SCOPED_TRACE(::testing::Message() << expected.first << "," << expected.second);
        const engine::Vec2 tile = cellVec(expected);
        ASSERT_NE(layer_->GetTrap(tile), nullptr);
        const size_t before = layer_->traps.size();
        layer_->refunding(0.2f);
        EXPECT_EQ(layer_->GetTrap(tile), nullptr);
        EXPECT_EQ(layer_->traps.size(), before - 1);
        // Still scheduled even after the fifth trap: the callback ends itself on the next call,
        // when it finds nothing left.
        EXPECT_TRUE(layer_->isScheduled("refunding"));
    }
    layer_->refunding(0.2f);
    EXPECT_FALSE(layer_->isScheduled("refunding"));

    EXPECT_EQ(effects(), std::vector<std::string>(5, kCoinSound));
    int coinBodies = 0;
    for (const engine::Node* child : layer_->batch->getChildren()) {
        coinBodies += child->getTag() == 4 ? 1 : 0;
    }
    EXPECT_EQ(coinBodies, 5);
    // Neither counters nor records nor coins move here.
    EXPECT_EQ(trapCount(game::Spike), 5);
    EXPECT_EQ(storedType(6, 3), game::Spike);
    EXPECT_EQ(layer_->coins, coins);
}

// ---- placement through the trap list and the field touch ----------------------

// A trap button's click: the sender carries the kind as its tag.
void pick(game::HudLayer& hud, int kind)
{
    const engine::RefPtr<engine::Node> button = engine::Node::create();
    button->setTag(kind);
    hud.trapButtonClicked(button.get());
}

TEST_F(TrapPlacementTest, TouchOnAFreeSlotPlacesWithClickCoinClick)
{
    layer_->coins = 100;
    pick(*hud_, game::Spike);
    EXPECT_TRUE(layer_->paused);
    EXPECT_TRUE(layer_->guideLayer->isVisible());
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TRAP_PLACING);
    tapCell({1, 4});

    ASSERT_NE(layer_->GetTrap(engine::Vec2(1.0f, 4.0f)), nullptr);
    EXPECT_EQ(layer_->coins, 70);
    EXPECT_EQ(storedType(1, 4), game::Spike);
    // The first click comes from the trap button; the tap adds the click, coin and click of the
    // test's name.
    EXPECT_EQ(effects(), (std::vector<std::string>{kClickSound, kClickSound, kCoinSound, kClickSound}));
    EXPECT_FALSE(layer_->guideLayer->isVisible());
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_BATTLE);
}

struct RefusalCase {
    const char* what;
    int kind;
    Cell tile;
};

TEST_F(TrapPlacementTest, TouchOnAWrongOrOccupiedSlotIsRefused)
{
    const RefusalCase cases[] = {
        {"above a block", game::Spike, {3, 4}},
        {"outside the area", game::Spike, {0, 4}},
        {"occupied by another kind", game::Freezer, {2, 4}},
        {"occupied by the same kind", game::Spike, {2, 4}},
    };
    layer_->coins = 1000;
    place({2, 4}, game::Spike);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int coins = layer_->coins;
        const size_t standing = layer_->traps.size();
        // A refused tap also ends the choosing, so each case picks its trap anew. The click this
        // makes is cleared next, which leaves the tap's own sounds to compare.
        pick(*hud_, c.kind);
        audio_->clearCalls();
        // Stops a banner still moving from the previous case; without this, the check for running
        // actions could pass even if this tap showed nothing.
        hud_->wrongTileBanner->stopAllActions();
        tapCell(c.tile);
        // The "CHOOSE" banner drops in.
        EXPECT_GT(hud_->wrongTileBanner->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(effects(), std::vector<std::string>{kRefusalSound});
        EXPECT_EQ(layer_->coins, coins);
        EXPECT_EQ(layer_->traps.size(), standing);
        EXPECT_FALSE(layer_->guideLayer->isVisible());
        EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_BATTLE);
    }
    EXPECT_EQ(storedType(3, 4), -1);
}

TEST_F(TrapPlacementTest, TooFewCoinsShowTheBannerAndOpenNoGuide)
{
    // One coin short of the first Spike's price of 30, the nearest amount that must be refused; 30
    // itself is tried below.
    layer_->coins = 29;
    game::GameManager::getInstance()->uiState = game::SCENE_BATTLE;
    pick(*hud_, game::Spike);
    // The first shortage ever: the banner only.
    EXPECT_EQ(game::readInt(game::keys::NotEnoughCoinCount), 1);
    EXPECT_EQ(effects(), std::vector<std::string>{kClickSound});
    EXPECT_FALSE(layer_->guideLayer->isVisible());
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_BATTLE);
    // Exactly the price is enough.
    layer_->coins = 30;
    pick(*hud_, game::Spike);
    EXPECT_TRUE(layer_->guideLayer->isVisible());
}

} // namespace
