#include "engine/input/EventDispatcher.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

class TitleBackKeyTest : public testsupport::TitleFixture {
protected:
    static void press(engine::KeyCode key)
    {
        engine::EventDispatcher& input = *engine::Director::getInstance()->getEventDispatcher();
        input.dispatchKeyPressed(key);
        input.dispatchKeyReleased(key);
        step();
    }
    static void back() { press(engine::KeyCode::Back); }
    static bool directorEnded() { return engine::Director::getInstance()->isEnded(); }
};

TEST_F(TitleBackKeyTest, BareTitleAsksBeforeQuitting)
{
    openTitle();
    back();
    ASSERT_NE(title_->quitBox, nullptr);
    auto* const label = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(title_->quitBox, "panel/label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "QUIT?");
    EXPECT_EQ(uiState(), game::SCENE_TITLE);

    // Close and the block both cancel; a second back while the box shows quits.
    click(title_->quitBox, "panel/close");
    EXPECT_EQ(title_->quitBox, nullptr);
    back();
    click(title_->quitBox, "block");
    EXPECT_EQ(title_->quitBox, nullptr);
    EXPECT_FALSE(directorEnded());
    back();
    back();
    EXPECT_TRUE(directorEnded());
}

TEST_F(TitleBackKeyTest, AfterABattleEachPressGoesOneLevelDown)
{
    openTitle();
    setUiState(game::SCENE_PLAY_MENU);
    back();
    EXPECT_EQ(uiState(), game::SCENE_START_POPUP);
    audio_->clearCalls();
    back();
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
    EXPECT_EQ(effects(), std::vector<std::string>{"DdalKack.wav"});
    EXPECT_EQ(title_->quitBox, nullptr);
    back();
    EXPECT_NE(title_->quitBox, nullptr);
}

TEST_F(TitleBackKeyTest, LoadingAndOtherKeysDoNothing)
{
    openTitle();
    setUiState(game::SCENE_LOADING);
    back();
    EXPECT_EQ(uiState(), game::SCENE_LOADING);
    setUiState(game::SCENE_TITLE);
    press(engine::KeyCode::Space);
    EXPECT_EQ(title_->quitBox, nullptr);
}

TEST_F(TitleBackKeyTest, ClosesEachPopupThroughItsOwnClose)
{
    struct Case {
        const char* opener;  // under the title's layout
        int openState;
        int closedState;
    };
    const Case cases[] = {
        {"startPopup/hero", game::SCENE_HERO_SELECT, game::SCENE_START_POPUP},
        {"startPopup/friends", game::SCENE_FRIENDS, game::SCENE_START_POPUP},
        {"startPopup/ranking", game::SCENE_RANKING, game::SCENE_START_POPUP},
        {"achievement", game::SCENE_ACHIEVEMENTS, game::SCENE_TITLE},
    };
    openTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        if (std::string(c.opener).rfind("startPopup", 0) == 0) {
            click(title_, "TitleScene/touchToPlay");
        }
        click(title_, std::string("TitleScene/") + c.opener);
        EXPECT_EQ(uiState(), c.openState);
        back();
        EXPECT_EQ(uiState(), c.closedState);
        if (c.closedState == game::SCENE_START_POPUP) {
            back();
        }
        EXPECT_EQ(uiState(), game::SCENE_TITLE);
        EXPECT_EQ(title_->quitBox, nullptr);
    }
}

TEST_F(TitleBackKeyTest, ShopClosedByItsButtonThenBackOpensTheQuitBox)
{
    openTitle();
    click(title_, "TitleScene/btnShop");
    ASSERT_NE(title_->overlayLayer, nullptr);
    back();
    EXPECT_EQ(title_->overlayLayer, nullptr);
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
    back();
    EXPECT_NE(title_->quitBox, nullptr);
}

} // namespace
