// The popup of a placed trap: where it opens, upgrades, the refund box and the sale.
#include <string>
#include <vector>

#include "engine/tilemap/TileMap.h"
#include "tests/game/hud/HudFixture.h"

namespace {

// Starts each test with 200 coins, and the amounts in the tests follow from that: a Spike costs 30
// and leaves 170, and its first upgrade costs 70 and leaves 100. Traps are reached by touching the
// battle layer, the popup's buttons and labels by their node paths, so renaming a node in the
// layout breaks these tests.
class UpgradeTest : public hud_test::HudTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so both values are in place when
    // any SetUp() code runs.
    UpgradeTest()
    {
        stars_ = 700;
        startCoins_ = 200;
    }

    // Gives nullptr for an empty tile. The layer is asked afresh each time because a sale removes
    // the trap; do not keep the pointer across one.
    game::Trap* trapAt(int column) const
    {
        return layer_->GetTrap(engine::Vec2{static_cast<float>(column), static_cast<float>(hud_test::kSlotRow)});
    }

    // The player's touch on a standing trap.
    void touchTrap(int column)
    {
        // Both events use the same point, so the layer sees a tap without movement.
        const engine::Vec2 point = screenOfTile(column, hud_test::kSlotRow);
        layer_->touchBegan(point);
        layer_->touchEnded(point);
    }

    engine::Vec2 panelCentre() const
    {
        // The panel's position is its lower left corner, so half the size is added: a 330 x 120
        // panel at (135, 440) has its centre at (300, 500).
        const engine::Size size = hud_->upgradePanel->getContentSize();
        return hud_->upgradePanel->getPosition() + engine::Vec2{size.width / 2, size.height / 2};
    }

    std::string price() const { return textOf(at<engine::Node>(hud_->upgradePanel, "panel/price")); }
};

// Tile rows count downwards while screen y grows upwards. The top two rows open the popup 200
// below the trap, the next two 100 below, the fifth and sixth 100 above. The centre is clamped
// afterwards: a top-row trap at y 100 gives 100 - 200 = -100, held at 60, and a sixth-row trap at
// y 1150 gives 1250, held at 1196.
TEST_F(UpgradeTest, ThePopupOpensBelowTheTopRowsAboveTheOthersAndStaysOnScreen)
{
    const float top = layer_->trapAreaEnd.y;
    struct Case {
        const char* what;
        int rowsBelowTop;
        engine::Vec2 trap;
        engine::Vec2 centre;
        float offset;
    };
    // The panel is 330 x 120: x within [165, 640 - 90 - 165], y within [60, 1136 + 60].
    const Case cases[] = {
        {"top row", 0, {300, 700}, {300, 500}, -200},
        {"second row", 1, {300, 700}, {300, 500}, -200},
        {"third row", 2, {300, 700}, {300, 600}, -100},
        {"fourth row", 3, {300, 700}, {300, 600}, -100},
        {"fifth row", 4, {300, 700}, {300, 800}, 100},
        {"sixth row", 5, {300, 700}, {300, 800}, 100},
        {"at the left edge", 4, {20, 700}, {165, 800}, 100},
        {"next to the trap list", 4, {600, 700}, {385, 800}, 100},
        {"near the bottom", 0, {300, 100}, {300, 60}, -200},
        {"near the top", 5, {300, 1150}, {300, 1196}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The offset comes from the tile's row and the position from the separate screen point, so
        // a case can pair a row with an unrelated point.
        const engine::Vec2 tile{24.0f, top + static_cast<float>(c.rowsBelowTop)};
        hud_->ShowUpgradeLayer(engine::Vec2{}, tile, c.trap);
        EXPECT_TRUE(hud_->upgradePanel->isVisible());
        EXPECT_NEAR(panelCentre().x, c.centre.x, 0.01f);
        EXPECT_NEAR(panelCentre().y, c.centre.y, 0.01f);
        // The line runs from the trap to the unclamped centre; the marker covers one tile.
        EXPECT_EQ(hud_->upgradeConnector->getPosition(), c.trap);
        // Scale times height keeps its sign, so -200 is a line running downwards. For the trap
        // near the bottom it stays -200 although the clamped panel is only 40 below the trap.
        EXPECT_FLOAT_EQ(hud_->upgradeConnector->getScaleY() * hud_->upgradeConnector->getContentSize().height,
                        c.offset);
        EXPECT_FLOAT_EQ(hud_->upgradeTileMarker->getScale() * hud_->upgradeTileMarker->getContentSize().width,
                        layer_->getScale() * 16.0f);
        EXPECT_EQ(hub().uiState, game::SCENE_UPGRADE);
        hud_->CloseUpgradeLayer();
        EXPECT_FALSE(hud_->upgradePanel->isVisible());
        EXPECT_FALSE(hud_->upgradeConnector->isVisible());
        EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
    }
}

// The refund is 60 percent of trapValue whatever the level: 65 gives 39 and 10 gives 6. The
// upgrade price looks at kind and level instead: a Freezer costs 50 at level 0 and 50 + 3 * 20 =
// 110 at level 3.
TEST_F(UpgradeTest, PricesAndRefundsFollowKindLevelAndValue)
{
    struct Case {
        int kind;
        int column;
        int level;
        int value;
        const char* price;
        const char* refund;
    };
    const Case cases[] = {
        {game::Spike, 24, 0, 30, "70", "18"},    {game::Spike, 24, 1, 50, "120", "30"},
        {game::Wall, 23, 2, 65, "190", "39"},    {game::Freezer, 25, 0, 25, "50", "15"},
        {game::Freezer, 25, 3, 10, "110", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " level " + std::to_string(c.level));
        // Rows of one kind share a column and reuse the trap standing there. Only three traps are
        // bought, for 30 + 25 + 30 = 85 of the 200 coins.
        if (trapAt(c.column) == nullptr) {
            placeByList(c.kind, c.column, hud_test::kSlotRow);
        }
        game::Trap* const trap = trapAt(c.column);
        ASSERT_NE(trap, nullptr);
        // Written straight into the trap and before the touch, so the popup opens on these values
        // without any upgrade being paid.
        trap->level = c.level;
        trap->trapValue = c.value;
        touchTrap(c.column);
        ASSERT_TRUE(hud_->upgradePanel->isVisible());
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(textOf(at<engine::Node>(hud_->trapInfoPanel, "card/level")), std::to_string(c.level));
        // This only opens the refund box. The sale itself needs the box's ok button, so the trap
        // still stands for the next row.
        tap(*at(hud_->upgradePanel, "panel/sell"));
        ASSERT_TRUE(hud_->refundBox);
        EXPECT_EQ(textOf(at<engine::Node>(hud_->refundBox.get(), "panel/lblCoin")), c.refund);
        // "close" closes the whole popup and the battle runs again.
        tap(*at(hud_->refundBox.get(), "panel/close"));
        EXPECT_FALSE(hud_->refundBox);
        EXPECT_FALSE(hud_->upgradePanel->isVisible());
        EXPECT_FALSE(hud_->trapInfoPanel->isVisible());
        EXPECT_FALSE(layer_->paused);
        EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
    }
}

TEST_F(UpgradeTest, AnUpgradeIsPaidAndShownAndTooFewCoinsChangeNothing)
{
    placeByList(game::Spike, 24, hud_test::kSlotRow);
    touchTrap(24);
    ASSERT_EQ(layer_->coins, 170);
    // Drops the sounds of placing and touching, so the list below holds only the upgrade's
    // effects, in order.
    audio_->clearCalls();

    tap(*at(hud_->upgradePanel, "panel/upgrade"));
    // 170 - 70 = 100. The label and the store must agree with the layer, and the open popup
    // already shows the next level's price.
    EXPECT_EQ(layer_->coins, 100);
    EXPECT_EQ(trapAt(24)->level, 1);
    EXPECT_EQ(textOf(hud_->coinLabel), "100");
    EXPECT_EQ(game::readInt(game::keys::CoinLeft), 100);
    EXPECT_EQ(price(), "120");
    EXPECT_EQ(textOf(at<engine::Node>(hud_->trapInfoPanel, "card/level")), "1");
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "Coin.wav"}));
    EXPECT_TRUE(hud_->upgradePanel->isVisible());
    EXPECT_TRUE(layer_->paused);

    // 100 coins for a 120-coin upgrade: the refusal, the banner, and the popup stays.
    audio_->clearCalls();
    tap(*at(hud_->upgradePanel, "panel/upgrade"));
    EXPECT_EQ(layer_->coins, 100);
    EXPECT_EQ(trapAt(24)->level, 1);
    EXPECT_EQ(effects(), std::vector<std::string>{"rocketLaunch.wav"});
    EXPECT_EQ(game::readInt(game::keys::NotEnoughCoinCount), 1);
    EXPECT_TRUE(hud_->upgradePanel->isVisible());
    EXPECT_EQ(hub().uiState, game::SCENE_UPGRADE);
}

TEST_F(UpgradeTest, ASaleRefundsStoresTheCoinsClearsTheTileAndLowersThePrice)
{
    placeByList(game::Spike, 24, hud_test::kSlotRow);
    // The button shows the price of the next Spike: 30 with none standing plus 25 for the one just
    // placed, hence 55 now and 30 again after the sale.
    EXPECT_EQ(textOf(buttonOf(game::Spike)->getChildByName("lblCoin")), "55");
    touchTrap(24);
    tap(*at(hud_->upgradePanel, "panel/upgrade"));
    ASSERT_EQ(layer_->coins, 100);
    tap(*at(hud_->upgradePanel, "panel/sell"));
    tap(*at(hud_->refundBox.get(), "panel/ok"));

    EXPECT_EQ(trapAt(24), nullptr);
    // 100 + 30. The refund is above the 18 of a new Spike because the paid upgrade raised the
    // trap's value.
    EXPECT_EQ(layer_->coins, 130);
    EXPECT_EQ(textOf(hud_->coinLabel), "130");
    // Stored with the sale: a battle left before the next wave keeps the refund.
    EXPECT_EQ(game::readInt(game::keys::CoinLeft), 130);
    EXPECT_EQ(game::readInt("0_24_16_Type", game::keys::TrapType), -1);
    EXPECT_EQ(game::readInt("0_24_16_Level", game::keys::TrapLevel), 0);
    EXPECT_EQ(textOf(buttonOf(game::Spike)->getChildByName("lblCoin")), "30");
    EXPECT_FALSE(hud_->refundBox);
    EXPECT_FALSE(hud_->upgradePanel->isVisible());
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
    // These are bare pointers to HUD children, read before run() because the label is gone 1.6
    // seconds later.
    const std::vector<engine::Node*> floating = hudChildrenNamed("refundLabel");
    ASSERT_EQ(floating.size(), 1u);
    EXPECT_EQ(textOf(floating[0]), "+30");
    run(1.6f);
    EXPECT_TRUE(hudChildrenNamed("refundLabel").empty());
}

TEST_F(UpgradeTest, TheBackKeysCloseTakesTheRefundBoxAndAGoneTrapIsNotSold)
{
    placeByList(game::Spike, 24, hud_test::kSlotRow);
    touchTrap(24);
    tap(*at(hud_->upgradePanel, "panel/sell"));
    ASSERT_TRUE(hud_->refundBox);
    // The back key's close in the upgrade state: no box left over a running battle.
    hud_->CloseUpgradeLayer();
    EXPECT_FALSE(hud_->refundBox);
    EXPECT_FALSE(layer_->paused);

    // The trap goes while its box is open: OK sells nothing and pays nothing.
    touchTrap(24);
    tap(*at(hud_->upgradePanel, "panel/sell"));
    // Takes the trap away behind the open box. The coins are read after it, so the comparison
    // below sees only what SellTrapOk() does.
    layer_->SellTrap(engine::Vec2{24.0f, 16.0f});
    const int coins = layer_->coins;
    // A marker unlike the real coin count: it would be overwritten even if SellTrapOk() stored an
    // unchanged amount.
    game::writeInt(game::keys::CoinLeft, 7);
    hud_->SellTrapOk();
    EXPECT_EQ(layer_->coins, coins);
    EXPECT_EQ(game::readInt(game::keys::CoinLeft), 7);
    EXPECT_TRUE(hudChildrenNamed("refundLabel").empty());
}

} // namespace
