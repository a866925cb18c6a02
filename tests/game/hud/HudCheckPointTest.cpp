/*
 * Walks the HUD through its checkpoint popup, from ShowCheckPoint to the moment the battle goes
 * on. A test opens the popup, runs 2.1 s, hands in the capture result through afterCaptured, then
 * runs another 4.1 s; the result has to be in before that second run ends, as the HUD then chooses
 * between a share dialog, a rate box and going straight back to the waves. What the HUD chose is
 * read from its own fields and from the battle layer's paused flag and wave schedule.
 */
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/services/LayoutLookup.h"
#include "tests/game/hud/HudFixture.h"

namespace {

namespace keys = game::keys;

class HudCheckPointTest : public hud_test::HudTest {
protected:
    // Unit tests draw nothing, so the capture is answered by hand with a real picture.
    void screenshotTaken() { hud_->afterCaptured(true, std::string(BH_TEST_ASSET_DIR) + "/applause.png"); }
    // Read afresh at each use, because the HUD empties shareDialog when the dialog closes and a
    // pointer kept from earlier would not show that.
    engine::Node* dialog() const { return hud_->shareDialog.get(); }
};

TEST_F(HudCheckPointTest, ANewBestCountsTheShareDialogDownFrom5ThenTheWavesStartAgainAt2x)
{
    hud_->setDoubleSpeed(true);
    hud_->ShowCheckPoint(10);
    EXPECT_FALSE(hud_->doubleSpeed);
    EXPECT_TRUE(layer_->paused);
    EXPECT_EQ(game::readInt(keys::HighScore), 10);
    run(2.1f);
    screenshotTaken();
    run(4.1f);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_NE(game::findLayoutNode(dialog(), "sharePicture"), nullptr);
    std::vector<std::string> shown;
    // This node belongs to the dialog, so the loop tests dialog() before each pass reads its
    // children. Five passes, one second apart, see 5 down to 1, and the sixth finds no dialog.
    engine::Node* const close = game::findLayoutNode(dialog(), "panel/close");
    for (int second = 0; second < 6 && dialog() != nullptr; ++second) {
        for (engine::Node* const child : close->getChildren()) {
            if (child->getName() == "countdown") {
                shown.push_back(textOf(child));
            }
        }
        run(1.0f);
    }
    // The 0 is put up by the tick that closes the dialog, 5 s after it opened.
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(layer_->paused);
    EXPECT_TRUE(hud_->doubleSpeed);
    EXPECT_FALSE(hud_->speedRestorePending);
}

TEST_F(HudCheckPointTest, TheRateBoxComesOnceAtWave20AndARatingWaitsForThePausePanel)
{
    hud_->ShowCheckPoint(20);
    // The flag is stored as soon as the popup opens, well before the box itself appears, and it is
    // what keeps the box away the second time.
    EXPECT_TRUE(game::readBool(keys::RateUsPlease));
    run(2.1f);
    screenshotTaken();
    run(4.1f);
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_NE(hud_->rateBox.get(), nullptr);
    tap(*at(hud_->rateBox.get(), "panel/ok"));
    EXPECT_EQ(hud_->rateBox.get(), nullptr);
    EXPECT_TRUE(hud_->pausePanel->isVisible());
    // Rating closes the box but does not start the waves: the restart stays pending behind the
    // pause panel until resumeGame() takes it up.
    EXPECT_TRUE(hud_->waveRestartPending);
    EXPECT_TRUE(layer_->paused);
    hud_->resumeGame();
    EXPECT_FALSE(hud_->waveRestartPending);
    EXPECT_TRUE(layer_->isScheduled("WaveSchedule"));

    // The second time at 20 the share step runs instead (no new best: nothing stays open).
    hud_->ShowCheckPoint(20);
    run(6.2f);
    EXPECT_EQ(hud_->rateBox.get(), nullptr);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(layer_->paused);
}

TEST_F(HudCheckPointTest, AFailedCaptureResumesTheBattleWithoutADialog)
{
    hud_->ShowCheckPoint(30);
    run(2.1f);
    // Wave 30 is a new best in the fresh store, so it is the missing picture that keeps the share
    // dialog away here.
    hud_->afterCaptured(false, "");
    EXPECT_FALSE(hud_->screenshotReady);
    run(4.1f);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(layer_->paused);
    EXPECT_TRUE(layer_->isScheduled("WaveSchedule"));
}

TEST_F(HudCheckPointTest, AShareOnTheGameClearOpensNoPausePanel)
{
    // Set by hand to the value ShowGameClearLayer leaves for a run cleared at wave 100, so the
    // share step can be tried without the popup or the clear panel.
    hud_->checkpointWave = 100;
    screenshotTaken();
    hud_->askShare();
    ASSERT_NE(dialog(), nullptr);
    tap(*at(dialog(), "panel/ok"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(hud_->pausePanel->isVisible());
    EXPECT_FALSE(hud_->waveRestartPending);
}

} // namespace
