/*
 * Checks the mine popup, which digs coins while it is open and pays them into the store when it
 * closes. The stored checkpoint decides whether the mine works or shows its condition. During a
 * visit mineCoins holds the coins dug and mineSecondsToCoin the time to the next one; some tests
 * set or read these directly to avoid long waits. Closing by button or back key ends the digging,
 * and the count starts again from zero.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

class TitleMineTest : public testsupport::TitleFixture {
protected:
    // Builds a new title on each call, so a test that wants a second visit to the same title
    // clicks btnMine itself.
    void openMine()
    {
        openTitle();
        click(title_, "TitleScene/btnMine");
        ASSERT_NE(title_->minePopup, nullptr);
    }
    bool shown(const char* path) const
    {
        engine::Node* const node = engine::ui::findByPath(title_->minePopup, path);
        return node != nullptr && node->isVisible();
    }
    std::string counter() const
    {
        auto* const label =
            dynamic_cast<engine::ui::TextBMFont*>(engine::ui::findByPath(title_->minePopup, "panel/lblCoin"));
        return label != nullptr ? label->getString() : "<none>";
    }
    // Sends the release without a press; that alone is enough to close the mine.
    static void back()
    {
        engine::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(engine::KeyCode::Back);
        step();
    }
};

TEST_F(TitleMineTest, WorksOnlyPastCheckpointFortyEight)
{
    struct Case {
        int checkPoint;  // 0: the default
        bool works;
    };
    // The first row leaves CheckPoint unset, which holds only because it runs before the rows that
    // store a value.
    for (const Case c : {Case{0, false}, Case{40, false}, Case{48, false}, Case{50, true}}) {
        SCOPED_TRACE(c.checkPoint);
        if (c.checkPoint > 0) {
            store().setIntegerForKey("CheckPoint", c.checkPoint);
        }
        store().setIntegerForKey("CoinLeft", 5);
        openMine();
        EXPECT_EQ(uiState(), game::SCENE_MINE);
        EXPECT_EQ(title_->overlayLayer, title_->minePopup);
        EXPECT_EQ(shown("panel/lblCondition"), !c.works);
        EXPECT_EQ(shown("panel/lblCoin"), c.works);
        EXPECT_EQ(shown("panel/btnWork"), c.works);
        // Long enough for one coin but not two, as they fall about 2 s apart. Closing then turns
        // the stored 5 into 6.
        runSeconds(2.5f);
        EXPECT_EQ(title_->mineCoins, c.works ? 1 : 0);
        click(title_->minePopup, "panel/ok");
        EXPECT_EQ(title_->minePopup, nullptr);
        EXPECT_EQ(title_->overlayLayer, nullptr);
        EXPECT_EQ(uiState(), game::SCENE_TITLE);
        EXPECT_EQ(storedInt("CoinLeft"), c.works ? 6 : 5);
    }
}

TEST_F(TitleMineTest, DigsACoinEachTwoSecondsUpToSevenHundred)
{
    store().setIntegerForKey("CheckPoint", 51);
    openMine();
    EXPECT_EQ(counter(), "0/700");
    // The first coin falls at the first tick after 2 s have run out.
    runSeconds(1.9f);
    EXPECT_EQ(title_->mineCoins, 0);
    runSeconds(0.3f);
    EXPECT_EQ(title_->mineCoins, 1);
    EXPECT_EQ(counter(), "1/700");
    // Jumps close to the limit, since digging 700 coins at 2 s each would take 1400 s.
    title_->mineCoins = 699;
    runSeconds(2.2f);
    EXPECT_EQ(counter(), "700/700");
    // Time for two more coins, so the count would read 702 if the limit did not hold.
    runSeconds(4.4f);
    EXPECT_EQ(title_->mineCoins, 700);
}

TEST_F(TitleMineTest, WorkingHarderTakesASecondOffButNoMoreThanOneCoin)
{
    store().setIntegerForKey("CheckPoint", 60);
    openMine();
    click(title_->minePopup, "panel/btnWork");
    EXPECT_EQ(effects().back(), "MachineGun1.wav");
    title_->onWorkHarder();
    title_->onWorkHarder();
    // Three seconds come off a timer that starts at 2, which leaves about -1. The bound of -0.8
    // allows some slack.
    EXPECT_LT(title_->mineSecondsToCoin, -0.8f);
    runSeconds(0.12f);
    EXPECT_EQ(title_->mineCoins, 1);
    // The overdue second is dropped and not carried over: the timer restarts near 2, where
    // carrying the debt would leave about 1. The tolerance covers the ticks run meanwhile.
    EXPECT_NEAR(title_->mineSecondsToCoin, 2.0f, 0.11f);
    EXPECT_EQ(effects().back(), "Coin.wav");
}

TEST_F(TitleMineTest, BackKeyPaysTheVisitLikeOkAndTheNextVisitStartsAtZero)
{
    store().setIntegerForKey("CheckPoint", 50);
    store().setIntegerForKey("CoinLeft", 100);
    openMine();
    // Stands for coins already dug in this visit; closing adds them to the stored 100.
    title_->mineCoins = 37;
    back();
    EXPECT_EQ(title_->minePopup, nullptr);
    EXPECT_EQ(storedInt("CoinLeft"), 137);
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
    // The schedule left with the popup: nothing more is counted.
    runSeconds(3.0f);
    EXPECT_EQ(title_->mineCoins, 0);

    click(title_, "TitleScene/btnMine");
    EXPECT_EQ(counter(), "0/700");
}

} // namespace
