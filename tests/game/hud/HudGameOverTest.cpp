/*
 * Checks the game-over panel: the figures of the run it shows, the video button that depends on a
 * stored star count, and the coins a watched video pays. Tests open the panel with
 * ShowGameOverLayer, read its nodes by layout path and compare them with the store. Those that
 * open it repeatedly remove the old panel first, since it is found by name.
 */
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"
#include "game/services/LayoutLookup.h"
#include "game/text/LanguageManager.h"
#include "tests/game/hud/HudFixture.h"

namespace {

namespace keys = game::keys;

class HudGameOverTest : public hud_test::HudTest {
protected:
    // Searched by name on each call, so it follows the panel through being removed and opened
    // again.
    engine::Node* panel() const { return game::findLayoutNode(hud_.get(), "gameOverPanel"); }
    std::string text(const char* path) const { return textOf(game::findLayoutNode(panel(), path)); }
    // Null once the button has been taken off the panel, as happens after a paid video.
    engine::ui::Button* video() const { return at<engine::ui::Button>(panel(), "btnVideo"); }
};

TEST_F(HudGameOverTest, TheVideoStarOfThisGameOverDecidesTheButton)
{
    struct Case {
        int stored; // -1: absent
        int after;
        bool enabled;
        const char* label;
    };
    // The fresh store has no count yet: the first case reads the default of 10.
    for (const Case& c : {Case{-1, 11, true, ""}, Case{9, 10, true, ""}, Case{0, 1, false, "9 to go"}}) {
        if (c.stored >= 0) {
            game::writeInt(keys::StarToSeeVideoAds, c.stored);
        }
        hud_->ShowGameOverLayer(40, 52, 120, 35, 60, 0.0f);
        EXPECT_EQ(game::readInt(keys::StarToSeeVideoAds), c.after) << c.stored;
        ASSERT_NE(video(), nullptr);
        EXPECT_EQ(video()->isEnabled(), c.enabled) << c.stored;
        if (!c.enabled) {
            EXPECT_EQ(text("btnVideo/label"), c.label);
            EXPECT_TRUE(shows(game::findLayoutNode(panel(), "btnVideo/label/sprite"), "blueStar.png"));
        }
        EXPECT_EQ(hub().uiState, game::SCENE_GAME_OVER);
        panel()->removeFromParentAndCleanup(true);
    }
}

TEST_F(HudGameOverTest, ThePanelShowsTheRunSlidesUpAndRunsAt1x)
{
    game::writeInt(keys::CheckPoint, 50);
    hud_->setDoubleSpeed(true);
    // In order: first wave, last wave, coins earned, coins spent, enemies killed and play time,
    // each with a different value so that swapped labels would fail.
    hud_->ShowGameOverLayer(41, 57, 320, 90, 143, 125.678f);
    EXPECT_FALSE(hud_->doubleSpeed);
    EXPECT_EQ(text("panel/lblFrom"), "41");
    EXPECT_EQ(text("panel/lblTo"), "57");
    EXPECT_EQ(text("panel/lblEnemy"), "143");
    EXPECT_EQ(text("panel/lblEarned"), "320");
    EXPECT_EQ(text("panel/lblSpent"), "90");
    // 125.678 s is 2 minutes, 5 seconds and 67 hundredths; the rest is cut off and not rounded up
    // to 68.
    EXPECT_EQ(text("panel/lblTime"), "02:05:67");
    // Comes from the stored checkpoint, not from the waves passed in.
    EXPECT_EQ(text("panel/lblWave"), "WAVE 50");
    // The panel starts far below the window and has reached its place within 0.6 s.
    EXPECT_LT(panel()->getPositionY(), -1000.0f);
    run(0.6f);
    EXPECT_FLOAT_EQ(panel()->getPositionY(), 0.0f);
    // The tip is one of the twelve tips, wrapped at the window's width.
    const std::string tip = textOf(game::findLayoutNode(panel(), "tip"));
    bool known = false;
    for (int key = 18; key <= 29; ++key) {
        known = known || tip == game::LanguageManager::getInstance()->getStringForKey(key);
    }
    EXPECT_TRUE(known) << tip;

    // Play times: hundredths, minutes uncapped.
    for (const auto& [seconds, shown] : {std::pair{0.0f, "00:00:00"}, std::pair{59.999f, "00:59:99"},
                                         std::pair{6000.0f, "100:00:00"}}) {
        panel()->removeFromParentAndCleanup(true);
        hud_->ShowGameOverLayer(1, 2, 0, 0, 0, seconds);
        EXPECT_EQ(text("panel/lblTime"), shown) << seconds;
    }
}

TEST_F(HudGameOverTest, AVideoOnThePanelPaysOnceAndOneInItsShopPaysAHundred)
{
    game::writeInt(keys::StarToSeeVideoAds, 12);
    hud_->ShowGameOverLayer(1, 5, 10, 0, 3, 30.0f);
    // Set after the panel is open, so the difference taken below is the video's pay alone.
    game::writeInt(keys::CoinLeft, 40);
    hud_->OnVideoEnded();
    const int paid = game::readInt(keys::CoinLeft) - 40;
    // The pay varies from 300 to 499, so the test checks the range and then that the store, the
    // battle's coins and the label agree on the amount.
    EXPECT_GE(paid, 300);
    EXPECT_LT(paid, 500);
    EXPECT_EQ(layer_->coins, 40 + paid);
    EXPECT_EQ(hud_->coinLabel->getString(), std::to_string(40 + paid));
    EXPECT_EQ(game::readInt(keys::StarToSeeVideoAds), 0);
    EXPECT_EQ(video(), nullptr);
    EXPECT_EQ(hud_->gameOverVideoButton.get(), nullptr);
    EXPECT_NE(game::findLayoutNode(panel(), "videoReward"), nullptr);

    // A second reward without the button still pays, without a flourish.
    hud_->OnVideoEnded();
    // The first pay is already in the store, so a second of at least 300 comes on top of it.
    EXPECT_GE(game::readInt(keys::CoinLeft), 40 + paid + 300);

    // In the shop opened from the panel: exactly 100, the stars left alone, the cool-down started.
    hud_->OnShopClick();
    // The state decides which reward is paid, so the checks below mean nothing unless the shop is
    // really open.
    ASSERT_EQ(hub().uiState, game::SCENE_GAME_OVER_SHOP);
    game::writeInt(keys::StarToSeeVideoAds, 4);
    game::writeInt(keys::CoinLeft, 70);
    // A value that no real time would have, so any write to the key shows.
    game::writeDouble(keys::VideoPlayTime, -1.0);
    hud_->OnVideoEnded();
    EXPECT_EQ(game::readInt(keys::CoinLeft), 170);
    EXPECT_EQ(layer_->coins, 170);
    EXPECT_EQ(game::readInt(keys::StarToSeeVideoAds), 4);
    EXPECT_NE(game::readDouble(keys::VideoPlayTime), -1.0);
}

} // namespace
