/*
 * Checks what the battle layer leaves behind when a run ends or is continued: stored totals, calls
 * to the host, state flags and the boxes laid over the screen. The tests set the layer's counters
 * by hand, call the layer directly and then read the store, the recorded host calls and the
 * layer's fields. The killsCounted field and the stored TutorialGameOver flag outlast one gameOver
 * call, so tests that end several battles on one layer set what they need in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "engine/base/Log.h"
#include "engine/ui/Text.h"
#include "game/actors/Droppable.h"
#include "game/battle/LifecycleFixture.h"
#include "game/services/GameConfig.h"
#include "game/text/LanguageManager.h"

namespace battle_lifecycle {
namespace {

namespace keys = game::keys;
using game::GameManager;

class RunEndTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        game::LanguageManager::getInstance();
    }

    // A battle that reached wave 13 from checkpoint 9 with 12 kills and 30 coins not yet booked.
    void fightABit()
    {
        // The stored spend equals totalSpentAtStart, so the pending 30 is the only spending of
        // this battle and a change of the stored value after gameOver comes from booking it.
        game::writeInt(keys::TotalCoinSpent, 100);
        game::writeInt(keys::TotalEnemyKill, 50);
        layer_->totalSpentAtStart = 100;
        layer_->pendingCoinSpend = 30;
        layer_->coins = 77;
        layer_->killCount = 12;
        layer_->startWave = 9;
        layer_->waveCounter = 14;
        // Makes sure a tick of this name exists, so that finding it gone after gameOver shows that
        // it was removed.
        layer_->schedule([this](float dt) { layer_->gravityUpdate(dt); }, 0.023f, "gravityUpdate");
    }

    // Compares whole lines, so "game over" does not match "game over 1", and gives the first match
    // or -1 when there is none.
    static int indexOf(const std::vector<std::string>& lines, const std::string& line)
    {
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
};

TEST_F(RunEndTest, GameOverRunsItsStepsInOrderAndStoresTheRun)
{
    fightABit();
    game::Droppable* const enemyShot = game::Droppable::createDroppable(3, 1, 0.0f, "heroWeapon0_0.png");
    layer_->batch->addChild(enemyShot);
    layer_->enemyMissiles.pushBack(enemyShot);

    engine::ScopedLogCapture log;
    layer_->gameOver();

    const char* const steps[] = {"game over",   "game over 1", "game over 2", "game over 3",
                                 "game over 4", "game over 5", "game over 6"};
    // Starting at -1, the value for a missing line, makes even a missing first step fail the
    // comparison. After a missing step, last falls back to -1, so the steps behind it are not
    // blamed as well.
    int last = -1;
    for (const char* line : steps) {
        const int at = indexOf(log.lines(), line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    EXPECT_EQ(game::readInt(keys::TotalCoinSpent), 130);
    EXPECT_EQ(game::readInt(keys::CoinLeft), 77);
    // 50 stored plus 12 kills; the same 62 must also reach the progress of achievement 3, the
    // leaderboard post and the achievement report.
    EXPECT_EQ(game::readInt(keys::TotalEnemyKill), 62);
    EXPECT_EQ(game::readInt(game::keyName(keys::Achievement, 3), keys::Achievement), 62);
    const auto posts = host_->callsTo("updateTopScoreLeaderboard");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(std::get<int>(posts[0].args[0]), 62);
    EXPECT_EQ(std::get<std::string>(posts[0].args[1]), game::GameConfig::get().killLeaderboard);
    const auto reports = host_->callsTo("updateAchievement");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<std::string>(reports[0].args[0]), game::GameConfig::get().achievementIds[3]);
    EXPECT_EQ(std::get<int>(reports[0].args[1]), 62);

    EXPECT_TRUE(layer_->runEnded);
    EXPECT_TRUE(layer_->paused);
    EXPECT_FALSE(GameManager::getInstance()->battleRunning);
    EXPECT_FALSE(layer_->isScheduled("gravityUpdate")) << "the tick that called it is unscheduled";
    EXPECT_TRUE(layer_->enemyMissiles.empty());
    EXPECT_EQ(enemyShot->getParent(), nullptr);
    const auto songs = played();
    EXPECT_NE(std::find(songs.begin(), songs.end(), "GameOver_Music.mp3"), songs.end());
    // The 30 coins have moved from pending into the store, so the result is still 130 - 100 = 30.
    // Left in both places, they would count twice and give 60.
    EXPECT_EQ(layer_->coinsSpentInBattle(), 30);
}

TEST_F(RunEndTest, OnlyTheFirstGameOverEverShowsTheTutorialOverThePanel)
{
    fightABit();
    layer_->gameOver();
    EXPECT_TRUE(game::readBool(keys::TutorialGameOver));
    ASSERT_TRUE(layer_->tutorialBox);
    EXPECT_EQ(layer_->tutorialBox->getParent(), hud_.get());
    EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);
    auto* const label = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(layer_->tutorialBox.get(), "panel/label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), game::LanguageManager::getInstance()->getStringForKey(5));

    // Closing the game-over text resumes the bodies.
    ASSERT_TRUE(clickWidget(layer_->tutorialBox.get(), "panel/ok"));
    EXPECT_FALSE(layer_->paused);
    EXPECT_FALSE(layer_->tutorialBox);

    // The next battle's game over shows the panel alone.
    layer_->tutorialBox = nullptr;
    // The same layer stands in for the next battle. The kill guard is opened again and the state
    // is put back to battle, so a tutorial state found below could only come from this second
    // call.
    layer_->killsCounted = false;
    GameManager::getInstance()->uiState = game::SCENE_BATTLE;
    layer_->gameOver();
    EXPECT_FALSE(layer_->tutorialBox);
    EXPECT_NE(GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);
}

TEST_F(RunEndTest, KillsReachTheStoredTotalOnceHoweverOftenTheBattleIsLeft)
{
    struct Case {
        int kills;
        int stored;
        int calls;  // saveTotalEnemyKill calls after the game over
    };
    // Saving again must not add again: with 12 kills on 50, two more calls still leave 62, while
    // adding each time would give 86.
    const Case cases[] = {{12, 50, 0}, {12, 50, 2}, {0, 40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills);
        game::writeBool(keys::TutorialGameOver, true);
        game::writeInt(keys::TotalEnemyKill, c.stored);
        // The cases share one host and one layer, so the recorded calls are dropped and the kill
        // guard is reopened; posts of an earlier case would spoil the count of one below.
        host_->clearCalls();
        layer_->killsCounted = false;
        layer_->killCount = c.kills;
        layer_->gameOver();
        for (int i = 0; i < c.calls; ++i) {
            layer_->saveTotalEnemyKill();
        }
        EXPECT_EQ(game::readInt(keys::TotalEnemyKill), c.stored + c.kills);
        // With no kills the total is still written back and posted.
        ASSERT_EQ(host_->callsTo("updateTopScoreLeaderboard").size(), 1u);
        EXPECT_EQ(std::get<int>(host_->callsTo("updateTopScoreLeaderboard")[0].args[0]), c.stored + c.kills);
    }
}

TEST_F(RunEndTest, SpendingIsWhatTheBattlePaidNeverNegative)
{
    // The expected value is the growth of the stored spend plus what is pending: 250 - 200 + 20 =
    // 70. A store that fell from 200 to 150 would give -50 and is reported as 0.
    struct Case {
        const char* what;
        int storedAtStart;
        int storedNow;
        int pending;
        int expected;
    };
    // Began with 100 coins, earned 40, holds 90: it paid 50 (coins in hand would say the same).
    const Case cases[] = {
        {"paid 50", 200, 250, 0, 50},
        {"an upgrade not yet booked", 200, 250, 20, 70},
        {"a video reward and a sale change nothing", 200, 200, 0, 0},
        {"a store that went back", 200, 150, 0, 0},
    };
    for (const Case& c : cases) {
        layer_->totalSpentAtStart = c.storedAtStart;
        game::writeInt(keys::TotalCoinSpent, c.storedNow);
        layer_->pendingCoinSpend = c.pending;
        EXPECT_EQ(layer_->coinsSpentInBattle(), c.expected) << c.what;
    }
}

TEST_F(RunEndTest, EitherButtonOfTheContinueBoxResumesTheWaves)
{
    for (const char* button : {"panel/ok", "panel/close"}) {
        SCOPED_TRACE(button);
        game::writeBool(keys::ContinuedGame, false);
        layer_->runEnded = true;
        layer_->waveCounter = 101;
        // Removed beforehand, so that finding it scheduled after the click proves that continuing
        // started it again.
        layer_->unschedule("WaveSchedule");
        layer_->continueGame();
        EXPECT_TRUE(game::readBool(keys::ContinuedGame));
        ASSERT_TRUE(layer_->tutorialBox);
        EXPECT_TRUE(layer_->continueBoxOpen);
        EXPECT_EQ(layer_->tutorialBox->getLocalZOrder(), 1000);
        EXPECT_FLOAT_EQ(layer_->tutorialBox->getPositionX(),
                        layer_->winSize.width / 2.0f - layer_->tutorialBox->getContentSize().width / 2.0f);
        auto* const label =
            dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(layer_->tutorialBox.get(), "panel/label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), game::LanguageManager::getInstance()->getStringForKey(36));
        EXPECT_TRUE(layer_->paused);
        EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);

        ASSERT_TRUE(clickWidget(layer_->tutorialBox.get(), button));
        EXPECT_FALSE(layer_->tutorialBox);
        EXPECT_FALSE(layer_->continueBoxOpen);
        EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_BATTLE);
        EXPECT_FALSE(layer_->paused);
        EXPECT_FALSE(layer_->runEnded);
        EXPECT_TRUE(layer_->isScheduled("WaveSchedule"));
        EXPECT_EQ(hudChildrenAt(1000).size(), 0u);
    }
}

TEST_F(RunEndTest, AchievementGoals)
{
    // Indices 0 to 4 have goals; 5 and -1, one step beyond either end, must give 0.
    const int goals[][2] = {{0, 5}, {1, 70}, {2, 50}, {3, 100000}, {4, 15}, {5, 0}, {-1, 0}};
    for (const auto& g : goals) {
        EXPECT_EQ(layer_->getAchievementTotal(g[0]), g[1]) << g[0];
    }
}

} // namespace
} // namespace battle_lifecycle
