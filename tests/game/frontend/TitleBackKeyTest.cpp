/*
 * Sends key events through the engine's dispatcher to a running title and checks what the back key
 * does from different screens. At the bare title it opens the quit box; over a popup it closes
 * that popup and returns to the screen below. The screen is read from the shared uiState, and
 * quitBox tells whether a back press reached the title itself.
 */
#include "engine/input/EventDispatcher.h"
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
};

TEST_F(TitleBackKeyTest, OnlyTheBackKeyActsAndTheQuitBoxBlockCancels)
{
    openTitle();
    // These keys come first, while no box is open, so a box raised by one of them could not be
    // mistaken for the work of the back key.
    for (const engine::KeyCode key : {engine::KeyCode::Space, engine::KeyCode::Enter, engine::KeyCode::Menu}) {
        press(key);
        EXPECT_EQ(title_->quitBox, nullptr);
    }
    back();
    ASSERT_NE(title_->quitBox, nullptr);
    // A tap outside the panel cancels as its close does.
    click(title_->quitBox, "block");
    EXPECT_EQ(title_->quitBox, nullptr);
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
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
        // Openers below startPopup can be clicked only after touchToPlay has brought that popup
        // up. rfind from position 0 is a prefix test: "startPopup/hero" passes, "achievement" does
        // not.
        if (std::string(c.opener).rfind("startPopup", 0) == 0) {
            click(title_, "TitleScene/touchToPlay");
        }
        click(title_, std::string("TitleScene/") + c.opener);
        EXPECT_EQ(uiState(), c.openState);
        back();
        EXPECT_EQ(uiState(), c.closedState);
        // The first back stops at the start popup, so a second one is needed to reach the title,
        // where the next row begins.
        if (c.closedState == game::SCENE_START_POPUP) {
            back();
        }
        EXPECT_EQ(uiState(), game::SCENE_TITLE);
        EXPECT_EQ(title_->quitBox, nullptr);
    }
}

} // namespace
