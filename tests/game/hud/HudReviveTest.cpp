/*
 * Drives the revive panel through real taps: opening it, cancelling the confirmation, and
 * confirming through to the result. The tests set trap values and the wave directly, then call
 * showReviveLayer(), which works out the refund and decides whether the button is enabled. A tap
 * on that button creates reviveConfirmBox, and the buttons in that box decide whether anything
 * stored changes. The helpers read the live panel through hud_ and the field through layer_, so
 * both must be built before they are called.
 */
#include <string>

#include "engine/ui/Button.h"
#include "game/services/LayoutLookup.h"
#include "tests/game/hud/HudFixture.h"

namespace {

namespace keys = game::keys;

class HudReviveTest : public hud_test::HudTest {
protected:
    HudReviveTest() { startCoins_ = 1000; }

    game::Trap* trapAt(int column) const
    {
        // The row is fixed, so a column alone names the tile. The result is null when no trap
        // stands there.
        return layer_->GetTrap(engine::Vec2{static_cast<float>(column), static_cast<float>(hud_test::kSlotRow)});
    }
    engine::ui::Button* reviveButton() const { return at<engine::ui::Button>(hud_->revivePanel, "panel/btnRevive"); }
    std::string panelText(const char* path) const { return textOf(game::findLayoutNode(hud_->revivePanel, path)); }
};

TEST_F(HudReviveTest, ThePanelOpensFromWave50WithTheTrapsRefundRoundedDownEach)
{
    placeByList(game::Spike, hud_test::kSlotColumns[0], hud_test::kSlotRow);
    placeByList(game::Spike, hud_test::kSlotColumns[1], hud_test::kSlotRow);
    // Stops the test before the writes below go through a null pointer.
    ASSERT_NE(trapAt(hud_test::kSlotColumns[0]), nullptr);
    ASSERT_NE(trapAt(hud_test::kSlotColumns[1]), nullptr);
    trapAt(hud_test::kSlotColumns[0])->trapValue = 25;
    trapAt(hud_test::kSlotColumns[1])->trapValue = 99;
    struct Case {
        int wave;
        bool enabled;
        const char* label;
    };
    // Waves 49 and 50 sit on either side of the limit. Each trap returns 0.6 of its value: 25
    // gives 15 and 99 gives 59.4, cut to 59. Both passes expect 74, so reopening must not add to
    // the earlier total.
    for (const Case& c : {Case{49, false, "WAVE 50"}, Case{50, true, "REVIVE"}}) {
        hud_->currentWave = c.wave;
        hud_->showReviveLayer();
        EXPECT_TRUE(hud_->revivePanel->isVisible());
        EXPECT_TRUE(layer_->paused);
        EXPECT_EQ(hub().uiState, game::SCENE_REVIVE);
        EXPECT_EQ(reviveButton()->isEnabled(), c.enabled) << c.wave;
        EXPECT_EQ(panelText("panel/btnRevive/label"), c.label);
        // 15 + 59.
        EXPECT_EQ(hud_->refundTotal, 74);
        EXPECT_EQ(panelText("panel/btnRevive/coinCount"), "74");
        tap(*at(hud_->revivePanel, "panel/ok"));
        EXPECT_FALSE(hud_->revivePanel->isVisible());
        EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
    }
    // Each share is rounded down on its own: two traps of 1 refund 0, not trunc(1.2) = 1.
    trapAt(hud_test::kSlotColumns[0])->trapValue = 1;
    trapAt(hud_test::kSlotColumns[1])->trapValue = 1;
    hud_->showReviveLayer();
    EXPECT_EQ(hud_->refundTotal, 0);
}

TEST_F(HudReviveTest, CancellingTheConfirmationLeavesTheTrapRecordAndThePanel)
{
    // Set beforehand, because confirming clears this flag and cancelling must not.
    game::writeBool(keys::TrapUsed, true);
    hud_->currentWave = 60;
    hud_->showReviveLayer();
    tap(*reviveButton());
    ASSERT_NE(hud_->reviveConfirmBox.get(), nullptr);
    EXPECT_EQ(hud_->reviveConfirmBox->getLocalZOrder(), 2000);
    tap(*at(hud_->reviveConfirmBox.get(), "panel/btnCancel"));
    EXPECT_EQ(hud_->reviveConfirmBox.get(), nullptr);
    EXPECT_TRUE(hud_->revivePanel->isVisible());
    EXPECT_TRUE(game::readBool(keys::TrapUsed));
}

TEST_F(HudReviveTest, TheResultRaisesOneItemStoresNoContinueAndPaysTheRefund)
{
    placeByList(game::Spike, hud_test::kSlotColumns[0], hud_test::kSlotRow);
    trapAt(hud_test::kSlotColumns[0])->trapValue = 50;
    game::writeBool(keys::ContinueAvailable, true);
    game::writeBool(keys::TrapUsed, true);
    hud_->currentWave = 55;
    hud_->showReviveLayer();
    // Read after the placement, so the Spike's price stays out of the comparison.
    const int coinsBefore = layer_->coins;
    tap(*reviveButton());
    tap(*at(hud_->reviveConfirmBox.get(), "panel/btnRevive"));
    // The flag is cleared by the tap itself, before the result is looked for.
    EXPECT_FALSE(game::readBool(keys::TrapUsed));
    EXPECT_FALSE(hud_->revivePanel->isVisible());
    run(3.5f);
    engine::Node* const result = game::findLayoutNode(hud_.get(), "reviveResult");
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(game::readBool(keys::ContinueAvailable));
    // Which item rises is not known in advance, so the loop searches for it. A second match fails
    // inside the loop, and no match leaves -1 for the assert after it.
    int raised = -1;
    for (int item = 0; item < keys::kReviveItemCount; ++item) {
        if (game::readInt(game::keyName(keys::ReviveItem, item), keys::ReviveItem) == 1) {
            EXPECT_EQ(raised, -1) << "two items raised";
            raised = item;
        }
    }
    ASSERT_GE(raised, 0);
    EXPECT_EQ(textOf(game::findLayoutNode(result, "panel/tile/label")), "ATTACK + 1");
    EXPECT_TRUE(shows(game::findLayoutNode(result, "panel/tile/hero"), game::HudLayer::reviveImageName(raised)));
    EXPECT_EQ(textOf(game::findLayoutNode(result, "panel/tile/coinCount")), "30");
    // The trap's 50 times 0.6 gives 30.
    EXPECT_EQ(layer_->coins, coinsBefore + 30);
}

} // namespace
