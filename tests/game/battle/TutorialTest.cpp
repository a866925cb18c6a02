/*
 * Drives the battle layer's tutorial box through its life: showing it, closing it by button or
 * direct call, following it with a closing text, and recovering when its layout cannot be loaded.
 * The tests act on the layer and then read its pause flag, the box under the HUD and the shared
 * UiState. Stored tutorial flags decide whether a further text appears, so a test that depends on
 * them sets them before the box closes. The last fixture repeats the setup on a wider window to
 * check the touch block.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/ui/Text.h"
#include "game/battle/LifecycleFixture.h"
#include "game/text/LanguageManager.h"

namespace battle_lifecycle {
namespace {

namespace keys = game::keys;
using game::GameManager;

class TutorialTest : public LifecycleTest {
protected:
    static std::string text(int key) { return game::LanguageManager::getInstance()->getStringForKey(key); }

    // Returns an empty string both when no box is open and when the label is not found, so a
    // comparison with a real text also proves that the box is there.
    std::string boxText() const
    {
        if (!layer_->tutorialBox) {
            return "";
        }
        // The cast gives null for a missing node as well as for a node of another type, and the
        // return below covers both.
        auto* const label =
            dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(layer_->tutorialBox.get(), "panel/label"));
        return label != nullptr ? label->getString() : "";
    }

    // Leaves TutorialDone alone: these five flags are the condition for the closing word, while
    // TutorialDone records that it has been shown.
    static void setFiveFlags()
    {
        for (const game::KeySpec* flag : {&keys::TutorialShoot, &keys::TutorialTrap, &keys::TutorialUpgrade,
                                          &keys::TutorialGameOver, &keys::TutorialCheckpoint}) {
            game::writeBool(*flag, true);
        }
    }
};

TEST_F(TutorialTest, ABoxPausesTheBattleAndANewTextReplacesIt)
{
    layer_->showTutorial(text(2).c_str());
    EXPECT_TRUE(layer_->paused);
    ASSERT_TRUE(layer_->tutorialBox);
    EXPECT_EQ(layer_->tutorialBox->getParent(), hud_.get());
    EXPECT_EQ(layer_->tutorialBox->getLocalZOrder(), 1000);
    EXPECT_FLOAT_EQ(layer_->tutorialBox->getPositionX(),
                    layer_->winSize.width / 2.0f - layer_->tutorialBox->getContentSize().width / 2.0f);
    EXPECT_EQ(boxText(), text(2));

    layer_->showTutorial(text(3).c_str());
    // A count of one shows that the second call removed the first box instead of stacking another
    // on top of it.
    EXPECT_EQ(hudChildrenAt(1000).size(), 1u);
    EXPECT_EQ(boxText(), text(3));
}

TEST_F(TutorialTest, ClosingResumesOnlyAfterTheGameOverAndCheckpointTexts)
{
    struct Case {
        const char* what;
        bool runEnded;
        int waveCounter;
        const char* button;
        bool resumes;
    };
    // The counter runs one ahead of the wave being created, so 11 stands for wave ten, the
    // checkpoint text's wave. With 12 the same close leaves the battle paused. The game over row
    // uses counter 5 to show that runEnded is enough by itself.
    const Case cases[] = {
        {"game over", true, 5, "panel/ok", true},     {"checkpoint", false, 11, "panel/close", true},
        {"shooting", false, 1, "panel/ok", false},    {"trap", false, 4, "panel/close", false},
        {"after the checkpoint wave", false, 12, "panel/ok", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer_->runEnded = c.runEnded;
        layer_->waveCounter = c.waveCounter;
        // Set before the box opens, so the check after the click can tell whether closing changed
        // it.
        GameManager::getInstance()->uiState = game::SCENE_TUTORIAL;
        layer_->showTutorial("text");
        ASSERT_TRUE(clickWidget(layer_->tutorialBox.get(), c.button));
        EXPECT_FALSE(layer_->tutorialBox);
        EXPECT_EQ(hudChildrenAt(1000).size(), 0u);
        EXPECT_EQ(layer_->paused, !c.resumes);
        EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_TUTORIAL) << "closing leaves the UiState";
        const auto songs = played();
        EXPECT_TRUE(songs.empty()) << "closing plays no sound";
        // The cases that stay paused would otherwise carry their pause into the next one.
        layer_->resumeLayer();
    }
}

TEST_F(TutorialTest, TheClosingWordFollowsTheFifthTextOnce)
{
    setFiveFlags();
    layer_->showTutorial(text(6).c_str());
    // Calls the close handler directly, without a button. With all five flags set it stores
    // TutorialDone and opens text 7 in place of text 6.
    layer_->onTutorialClosed();
    EXPECT_TRUE(game::readBool(keys::TutorialDone));
    EXPECT_EQ(boxText(), text(7));
    EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);
    EXPECT_TRUE(layer_->paused);

    layer_->onTutorialClosed();
    EXPECT_FALSE(layer_->tutorialBox) << "closing the last text shows nothing more";

    // With a flag missing nothing follows.
    game::writeBool(keys::TutorialDone, false);
    // One cleared flag out of five is enough to hold the closing word back, and TutorialDone then
    // stays false too.
    game::writeBool(keys::TutorialUpgrade, false);
    layer_->showTutorial(text(2).c_str());
    layer_->onTutorialClosed();
    EXPECT_FALSE(layer_->tutorialBox);
    EXPECT_FALSE(game::readBool(keys::TutorialDone));
}

TEST_F(TutorialTest, TheGameOverTextIsShownOnlyOnce)
{
    game::LanguageManager::getInstance();
    layer_->gameOver();
    EXPECT_EQ(boxText(), text(5));
    layer_->onTutorialClosed();
    layer_->killsCounted = false;
    layer_->gameOver();
    EXPECT_FALSE(layer_->tutorialBox);
}

TEST_F(TutorialTest, ABoxWhoseLayoutIsMissingIsLoggedAndTheBattleResumes)
{
    engine::FileUtils& files = *engine::FileUtils::getInstance();
    files.resetSearchPaths();  // "res" no more: the layout cannot be found
    GameManager::getInstance()->uiState = game::SCENE_BATTLE;
    engine::ScopedLogCapture log;
    // As the wave check does: show, then pause and take the tutorial state.
    layer_->showTutorial(text(2).c_str());
    // Pausing after the failed show would undo a resume made inside showTutorial itself. The
    // battle therefore has to recover during the frames stepped below, after the caller has
    // finished.
    layer_->pauseLayer();
    GameManager::getInstance()->uiState = game::SCENE_TUTORIAL;

    EXPECT_TRUE(log.contains("MessageBoxScene.csb"));
    EXPECT_FALSE(layer_->tutorialBox);
    EXPECT_EQ(hudChildrenAt(1000).size(), 0u);
    step(kFrame);
    step(kFrame);
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_BATTLE);
}

class WideTutorialTest : public TutorialTest {
protected:
    // Set in the constructor because the test framework runs SetUp only after construction; the
    // width assertion in the test confirms that it took effect.
    WideTutorialTest() { windowWidth_ = 800.0f; }
};

// The box's block covers a screen wider than its layout: a tap at either edge would otherwise
// reach the field and resume the battle under the box.
TEST_F(WideTutorialTest, TheBoxTakesEveryTouchOfAWiderScreen)
{
    ASSERT_FLOAT_EQ(layer_->winSize.width, 800.0f);
    layer_->showTutorial(text(2).c_str());
    ASSERT_TRUE(layer_->tutorialBox);
    // Two points lie 5 units inside the left and right edges of the 800 wide screen, and the third
    // lies near the bottom. Each tap is a full press and release with a frame after each half, so
    // a delayed reaction would show as well.
    for (const engine::Vec2& point : {engine::Vec2{5.0f, 600.0f}, engine::Vec2{795.0f, 600.0f}, engine::Vec2{400.0f, 5.0f}}) {
        dispatcher().dispatchTouchBegan(point);
        step(kFrame);
        dispatcher().dispatchTouchEnded(point);
        step(kFrame);
        EXPECT_TRUE(layer_->paused) << point.x << "," << point.y;
        EXPECT_TRUE(layer_->tutorialBox);
    }
}

} // namespace
} // namespace battle_lifecycle
