/*
 * Checks the ranking popup of the title screen: the kill count it shows, the leaderboard each of
 * its buttons asks the host for, and the state its close button returns to. The first test reaches
 * the popup by clicks, the second calls ShowRanking directly on a prepared store.
 */
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

class TitleRankingsTest : public testsupport::TitleFixture {
protected:
    std::string kills() const
    {
        auto* const label =
            dynamic_cast<engine::ui::TextBMFont*>(engine::ui::findByPath(title_->rankingPopup, "totalEnemyKill"));
        // A missing label gives a text that no count can equal, so the comparison fails instead of
        // crashing on null.
        return label != nullptr ? label->getString() : "<none>";
    }
};

TEST_F(TitleRankingsTest, ShowsTheKillsAndOpensEachBoardWithoutClosing)
{
    openTitle();
    click(title_, "TitleScene/touchToPlay");
    // Opening the play menu first makes playNew visible, which gives the last check of this test
    // something to prove.
    click(title_, "TitleScene/startPopup/play");
    click(title_, "TitleScene/startPopup/ranking");
    EXPECT_EQ(uiState(), game::SCENE_RANKING);
    EXPECT_EQ(kills(), "0");

    const char* const buttons[] = {"btnLeaderboard", "btnWaveRanking", "btnTotal"};
    const char* const boards[] = {"brackenhold.leaderboard.clear", "brackenhold.leaderboard.wave",
                                  "brackenhold.leaderboard.kills"};
    for (int i = 0; i < 3; ++i) {
        // Cleared for each button, so the size check below counts the calls of one click.
        host_->clearCalls();
        click(title_->rankingPopup, buttons[i]);
        const auto calls = host_->callsTo("showLeaderboards");
        ASSERT_EQ(calls.size(), 1u) << buttons[i];
        EXPECT_EQ(std::get<std::string>(calls[0].args[0]), boards[i]);
        EXPECT_EQ(uiState(), game::SCENE_RANKING);
        EXPECT_TRUE(title_->rankingPopup->isVisible());
    }

    // Back to the start popup with its play menu hidden, whatever showed before.
    click(title_->rankingPopup, "close");
    EXPECT_EQ(uiState(), game::SCENE_START_POPUP);
    EXPECT_FALSE(title_->rankingPopup->isVisible());
    EXPECT_FALSE(engine::ui::findByPath(title_->startPopup, "playNew")->isVisible());
}

TEST_F(TitleRankingsTest, KillCountComesFromTheStore)
{
    store().setIntegerForKey("TotalEnemyKill", 123456);
    openTitle();
    title_->ShowRanking();
    EXPECT_EQ(kills(), "123456");
}

} // namespace
