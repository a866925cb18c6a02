/*
 * Checks the end of a cleared run: the score count on the game-clear panel, the stored number of
 * clears, and the ending that leads back to the title. The count is driven by calling its
 * scheduled function directly, which makes the number of ticks exact, while the ending runs on
 * simulated frames. Tests that show the panel twice remove it in between.
 */
#include <string>

#include "game/services/LayoutLookup.h"
#include "tests/game/hud/HudFixture.h"

namespace {

namespace keys = game::keys;

class HudGameClearTest : public hud_test::HudTest {
protected:
    std::string shown(const char* name) const
    {
        return textOf(game::findLayoutNode(hud_->gameClearPanel.get(), std::string("panel/") + name));
    }
    // Ticks until the count is over (the tick that ends it included).
    int ticksToEnd()
    {
        int ticks = 0;
        // The count ends by unscheduling itself. The cap of 500 keeps a count that misses its
        // target from hanging the test.
        while (hud_->isScheduled("gameClearScoring") && ticks < 500) {
            hud_->gameClearScoring(0.1f);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(HudGameClearTest, TheCountEndsForEveryTargetAndShowsTheSpentAsANegative)
{
    struct Case {
        int from;
        int spent; // -1: absent
        int ticks;
        const char* total;
    };
    // 20 + 21 + 21 ticks and the closing one; spent 10 steps by 1 (10 ticks); absent spent is 1000.
    // The fresh store has no spent total: the first case reads the default.
    for (const Case& c : {Case{49, -1, 20 + 20 + 20 + 1, "5099000"}, Case{0, 12345, 63, "9987655"},
                          Case{99, 10, 20 + 10 + 21 + 1, "99990"}}) {
        if (c.spent >= 0) {
            game::writeInt(keys::TotalCoinSpent, c.spent);
        }
        hud_->ShowGameClearLayer(c.from, 100, 10.0f);
        EXPECT_EQ(hud_->checkpointWave, 100);
        EXPECT_EQ(ticksToEnd(), c.ticks) << c.from;
        const int spent = c.spent >= 0 ? c.spent : 1000;
        EXPECT_EQ(shown("lblSpent"), std::to_string(spent));
        EXPECT_EQ(shown("lblCoinScore"), std::to_string(-spent));
        // The totals work out as 100000 for each wave cleared less the coins spent: from 49 to 100
        // it is 51 * 100000 - 1000 = 5099000, and from 99 it is 100000 - 10 = 99990.
        EXPECT_EQ(shown("lblTotalScore"), c.total);
        hud_->gameClearPanel->removeFromParentAndCleanup(true);
    }
}

TEST_F(HudGameClearTest, AClearIsCountedOncePerNewGameAndRunsAt1x)
{
    // The first call counts the clear and takes this flag down, which is why the second call
    // leaves the total at 1.
    game::writeBool(keys::ClearCountReadyToAdd, true);
    hud_->setDoubleSpeed(true);
    hud_->ShowGameClearLayer(0, 100, 10.0f);
    EXPECT_FALSE(hud_->doubleSpeed);
    hud_->gameClearPanel->removeFromParentAndCleanup(true);
    // The first count is still running; stopping it lets the second call start from a clean
    // schedule.
    hud_->unschedule("gameClearScoring");
    hud_->ShowGameClearLayer(0, 100, 10.0f);
    EXPECT_EQ(game::readInt(keys::TotalClearCount), 1);
    EXPECT_FALSE(game::readBool(keys::ClearCountReadyToAdd));
    EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
}

TEST_F(HudGameClearTest, TheEndingLeavesForTheTitleAfter48AndAHalfSeconds)
{
    hud_->setDoubleSpeed(true);
    hub().uiState = game::SCENE_ENDING;
    hud_->showEnding();
    EXPECT_FALSE(hud_->doubleSpeed);
    ASSERT_NE(hud_->endingPanel.get(), nullptr);
    EXPECT_EQ(hud_->endingPanel->getLocalZOrder(), 100);
    ASSERT_NE(hud_->endingLayer.get(), nullptr);
    run(1.1f);
    EXPECT_FLOAT_EQ(hud_->endingPanel->getPositionY(), 0.0f);
    run(37.6f);
    // The black layer is up by 38.5 s.
    EXPECT_EQ(hud_->endingLayer->getOpacity(), 255);
    // This brings the time to 48.3 s, with the battle still registered. The last 0.4 s passes the
    // 48.5 s mark.
    run(9.6f);
    EXPECT_NE(hub().getCurrentStageLayer(), nullptr);
    run(0.4f);
    EXPECT_EQ(hub().uiState, game::SCENE_PLAY_MENU);
}

} // namespace
