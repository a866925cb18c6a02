/*
 * Tests the title screen from its first start to the battle it pushes: the video and fortress
 * buttons that wait for the network clock, the popups, the new-game and continue paths, and the
 * shop laid over it. The fixture creates a title, runs it and looks up its layout root; tests then
 * click widgets by path, press the back key and let frames run. Results are read from the title's
 * own fields, the game manager's uiState, the stored keys and the recorded host and audio calls,
 * so openTitle has to come before a click or a node lookup.
 */
#include <set>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/frontend/ShopLayer.h"
#include "game/frontend/Title.h"
#include "game/services/StoredKeys.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

namespace keys = game::keys;

class TitleTest : public testsupport::FrontendFixture {
protected:
    void SetUp() override
    {
        FrontendFixture::SetUp();
        // Fetched after the base SetUp, so the pointer belongs to the game state of this test.
        hub_ = game::GameManager::getInstance();
    }
    // A test may call this again after rebuilding the game state; title_ and root_ then point at
    // the new screen, and pointers into the old one must not be used.
    game::Title* openTitle()
    {
        title_ = game::Title::create();
        runWith(title_);
        root_ = title_->getChildByName("TitleScene");
        return title_;
    }
    engine::Node* node(const std::string& path) const { return engine::ui::findByPath(root_, path); }
    bool visible(const std::string& path) const
    {
        // A path that leads nowhere counts as not visible. A check for false therefore passes for
        // a missing node too, while a check for true needs the node to exist.
        const engine::Node* const found = node(path);
        return found != nullptr && found->isVisible();
    }
    // Sends press and release together and then steps one frame, so the caller sees the state
    // after the key has been handled.
    static void pressBack()
    {
        engine::EventDispatcher& input = *engine::Director::getInstance()->getEventDispatcher();
        input.dispatchKeyPressed(engine::KeyCode::Back);
        input.dispatchKeyReleased(engine::KeyCode::Back);
        step();
    }

    game::GameManager* hub_ = nullptr;
    game::Title* title_ = nullptr;
    engine::Node* root_ = nullptr;
};

TEST_F(TitleTest, FirstStartWaitsForTheClockThenFreesVideoAndFortress)
{
    openTitle();
    ASSERT_NE(root_, nullptr);
    EXPECT_EQ(hub_->getTitleLayer(), title_);
    // The default passed is true, so false can only come from a value the title has stored.
    EXPECT_FALSE(store().getBoolForKey("FirstRun", true));
    EXPECT_FALSE(title_->startPopup->isVisible());
    EXPECT_FALSE(dynamic_cast<engine::ui::Widget*>(node("startPopup/playContinue"))->isEnabled());
    EXPECT_FALSE(visible("startPopup/playLinker"));
    ASSERT_EQ(audio_->callsNamed("playBackgroundMusic").size(), 1u);

    // More than two seconds of frames without a network time: waiting alone must not free the
    // buttons.
    runSeconds(2.5f);
    // Not ready: everything as init left it.
    EXPECT_FALSE(title_->videoButton->isEnabled());
    EXPECT_EQ(title_->videoButton->getOpacity(), 100);
    EXPECT_FALSE(title_->fortressButton->isEnabled());
    EXPECT_EQ(title_->fortressButton->getOpacity(), 100);
    EXPECT_FALSE(title_->videoTimerLabel->isVisible());
    EXPECT_FALSE(title_->videoCoinLabel->isVisible());
    EXPECT_EQ(title_->fortressLabel->getString(), "CONNECT..");

    setNetworkTime(1700000000);
    // Just over a second, enough for the title to pick up the new time and refresh both buttons.
    runSeconds(1.05f);
    EXPECT_TRUE(title_->videoButton->isEnabled());
    EXPECT_EQ(title_->videoButton->getOpacity(), 255);
    EXPECT_TRUE(title_->videoCoinLabel->isVisible());
    EXPECT_TRUE(title_->fortressButton->isEnabled());
    EXPECT_EQ(title_->fortressLabel->getString(), "FORTRESS");
}

TEST_F(TitleTest, CoolDownLabelsForStoredTimesAgainstTheNetworkClock)
{
    struct Case {
        double lastVideo;
        double lastFortress;
        bool videoReady;
        const char* videoTimer; // shown when not ready
        bool fortressReady;
        const char* fortressText;
        float fortressScale;
    };
    const long now = 2000000;
    // The video waits 7200 seconds and the fortress 3600, and exactly that long is still not
    // enough: row one shows "00:00", row two, a second later, is ready. An hour or more left is
    // shown as hours and minutes, less as minutes and seconds. A video 100 seconds ago leaves
    // 7100, which is 1H 58M with the 20 seconds dropped; exactly 3600 left is "1H" without
    // minutes. A fortress 59.5 seconds ago leaves 3540.5, shown as "59:00". In the last row 7200 +
    // 500 = 7700 gives 2H 8M.
    const Case cases[] = {
        {now - 7200.0, now - 3600.0, false, "00:00", false, "00:00", 3.0f},
        {now - 7201.0, now - 3601.0, true, "", true, "FORTRESS", 2.3f},
        {now - 100.0, now - 3000.0, false, "1H 58M", false, "10:00", 3.0f},
        {now - 3600.0, now - 59.5, false, "1H", false, "59:00", 3.0f},
        // A clock set back: longer than the cool-down itself.
        {now + 500.0, now + 100.0, false, "2H 8M", false, "1H 1M", 3.0f},
    };
    openTitle();
    setNetworkTime(now);
    for (const Case& c : cases) {
        store().setDoubleForKey("LastVideoTime", c.lastVideo);
        store().setDoubleForKey("LastFortressTime", c.lastFortress);
        // The frames do not move the network clock, so the exact differences of the table still
        // hold when the labels are refreshed.
        runSeconds(1.05f);
        SCOPED_TRACE(c.videoTimer);
        EXPECT_EQ(title_->videoButton->isEnabled(), c.videoReady);
        EXPECT_EQ(title_->videoButton->getOpacity(), c.videoReady ? 255 : 100);
        EXPECT_EQ(title_->videoCoinLabel->isVisible(), c.videoReady);
        EXPECT_EQ(title_->videoTimerLabel->isVisible(), !c.videoReady);
        if (!c.videoReady) {
            EXPECT_EQ(title_->videoTimerLabel->getString(), c.videoTimer);
        }
        EXPECT_EQ(title_->fortressButton->isEnabled(), c.fortressReady);
        EXPECT_EQ(title_->fortressLabel->getString(), c.fortressText);
        EXPECT_FLOAT_EQ(title_->fortressLabel->getScale(), c.fortressScale);
    }
}

TEST_F(TitleTest, VideoAndFortressStartTheirCoolDownsAtTheTap)
{
    openTitle();
    setNetworkTime(5000000);
    runSeconds(1.05f);
    click(root_, "btnVideo");
    // The time stored is the network time of the tap, so the cool-down does not depend on the
    // video being watched to its end.
    EXPECT_DOUBLE_EQ(store().getDoubleForKey("LastVideoTime"), 5000000.0);
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"showUnityAdsVideo"});

    // The network time runs on with the device clock from where it was set, so 30 seconds later
    // the tap stores 5000030.
    advanceDevice(30);
    click(root_, "btnFortress");
    EXPECT_DOUBLE_EQ(store().getDoubleForKey("LastFortressTime"), 5000030.0);
    // The button is off straight after the tap, with no wait for the next refresh; otherwise a
    // second tap could start another fortress.
    EXPECT_FALSE(title_->fortressButton->isEnabled());
    EXPECT_EQ(title_->fortressButton->getOpacity(), 100);
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 2u);
}

TEST_F(TitleTest, ContinueStartWave)
{
    // The result is normally the check point less one, as in 31 to 30, because the battle begins
    // at the wave after the one given. The check points 100 and 200 go back eleven instead: 100
    // gives 89, so play resumes at wave 90.
    const std::pair<int, int> cases[] = {{1, 0}, {31, 30}, {100, 89}, {200, 189}, {110, 109}, {1001, 1000}};
    for (const auto& [checkPoint, wave] : cases) {
        EXPECT_EQ(game::Title::continueStartWave(checkPoint), wave) << checkPoint;
    }
}

TEST_F(TitleTest, StartPopupMenusAndTheBackKey)
{
    openTitle();
    click(root_, "touchToPlay");
    EXPECT_TRUE(title_->startPopup->isVisible());
    EXPECT_FALSE(visible("startPopup/playNew"));
    EXPECT_EQ(hub_->uiState, game::SCENE_START_POPUP);
    click(root_, "startPopup/play");
    EXPECT_TRUE(visible("startPopup/playLinker"));
    EXPECT_TRUE(visible("startPopup/playContinue"));
    EXPECT_TRUE(visible("startPopup/playNew"));
    EXPECT_EQ(hub_->uiState, game::SCENE_PLAY_MENU);

    // The back key undoes one level at a time: first the play menu, then the start popup, and on
    // the bare title it asks about quitting.
    pressBack();
    EXPECT_FALSE(visible("startPopup/playNew"));
    EXPECT_TRUE(title_->startPopup->isVisible());
    EXPECT_EQ(hub_->uiState, game::SCENE_START_POPUP);
    pressBack();
    EXPECT_FALSE(title_->startPopup->isVisible());
    EXPECT_EQ(hub_->uiState, game::SCENE_TITLE);

    // The popup's backing closes it as its close button does.
    click(root_, "touchToPlay");
    click(root_, "startPopup/block");
    EXPECT_FALSE(title_->startPopup->isVisible());
    EXPECT_EQ(hub_->uiState, game::SCENE_TITLE);

    pressBack();
    ASSERT_NE(title_->quitBox, nullptr);
    const auto* const label = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(title_->quitBox, "panel/label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "QUIT?");
    click(title_->quitBox, "panel/close");
    EXPECT_EQ(title_->quitBox, nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    // The first press opens the quit box again, the second confirms it and ends the director.
    pressBack();
    pressBack();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(TitleTest, NewGameConfirmationCancelReturnsToThePlayMenu)
{
    openTitle();
    click(root_, "touchToPlay");
    click(root_, "startPopup/play");
    click(root_, "startPopup/playNew");
    ASSERT_NE(title_->messagePopup, nullptr);
    EXPECT_EQ(hub_->uiState, game::SCENE_NEW_GAME_CONFIRM);
    const auto* const label = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(title_->messagePopup, "panel/label"));
    ASSERT_NE(label, nullptr);
    // Text 1 is the question and text 0 the name of the font it is drawn in, so both change with
    // the language.
    EXPECT_EQ(label->getString(), game::LanguageManager::getInstance()->getStringForKey(1));
    EXPECT_EQ(label->getFontName(), game::LanguageManager::getInstance()->getStringForKey(0));

    // The back key acts as cancel: it removes the box and leaves the play menu open beneath it.
    pressBack();
    EXPECT_EQ(title_->messagePopup, nullptr);
    EXPECT_EQ(title_->getChildByName("MessageBoxScene"), nullptr);
    EXPECT_EQ(hub_->uiState, game::SCENE_PLAY_MENU);
    EXPECT_TRUE(visible("startPopup/playNew"));
}

TEST_F(TitleTest, NewGameResetsTheRunAndCountsAVeteranCheckPoint)
{
    struct Case {
        int checkPoint;
        int storedAfter;
        int achievementAfter;
        bool reported;
    };
    // The reset to check point 1 and the achievement step need a check point above 45. At 46 the
    // count goes from 2 to 3 and is reported; at 45 the check point and the count stay as they
    // were.
    const Case cases[] = {{46, 1, 3, true}, {45, 45, 2, false}, {1, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkPoint);
        store().setIntegerForKey("CheckPoint", c.checkPoint);
        store().setIntegerForKey("Achievement_0", 2);
        store().setIntegerForKey("TotalCoinSpent", 700);
        store().setBoolForKey("ContinuedGame", true);
        store().setBoolForKey("Antiair_used", true);
        store().setBoolForKey("Trap_used", true);
        host_->clearCalls();
        openTitle();
        // A value no new game would start with, so the 0 expected below proves a reset.
        title_->startWave = 77;
        click(root_, "touchToPlay");
        click(root_, "startPopup/play");
        click(root_, "startPopup/playNew");
        click(title_->messagePopup, "panel/ok");

        EXPECT_EQ(title_->messagePopup, nullptr);
        EXPECT_TRUE(hub_->newRun);
        EXPECT_EQ(title_->startWave, 0);
        EXPECT_EQ(hub_->uiState, game::SCENE_LOADING);
        EXPECT_NE(title_->loadingLayer, nullptr);
        EXPECT_FALSE(title_->startPopup->isVisible());
        // The defaults in this block are the opposite of what is expected, or -1 for the coins, so
        // a key that was never written fails the check.
        EXPECT_EQ(store().getIntegerForKey("TotalCoinSpent", -1), 0);
        EXPECT_FALSE(store().getBoolForKey("ContinuedGame", true));
        EXPECT_TRUE(store().getBoolForKey("ClearCountReadyToAdd", false));
        EXPECT_TRUE(store().getBoolForKey("Continue_Available", false));
        EXPECT_FALSE(store().getBoolForKey("Antiair_used", true));
        EXPECT_FALSE(store().getBoolForKey("Trap_used", true));
        EXPECT_EQ(store().getIntegerForKey("CheckPoint"), c.storedAfter);
        EXPECT_EQ(store().getIntegerForKey("Achievement_0"), c.achievementAfter);
        const std::vector<engine::HostCall> reports = host_->callsTo("updateAchievement");
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            const std::vector<engine::HostArg> expected = {game::GameConfig::get().achievementIds[0], 3};
            EXPECT_EQ(reports[0].args, expected);
        }
        // Each round needs a fresh game state. Tearing it down ends the old singletons, so the
        // manager is set up again and clock_ and hub_ are fetched anew; title_ stays stale until
        // the next openTitle.
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        game::GameManager::getInstance()->initGameManager();
        clock_ = game::TimeManager::getInstance();
        hub_ = game::GameManager::getInstance();
    }
}

TEST_F(TitleTest, ContinueShowsATipForTwoPointOneSecondsThenPushesTheBattle)
{
    store().setIntegerForKey("CheckPoint", 100);
    // Stored before the title is opened, because on a first start playContinue is disabled and a
    // click would do nothing.
    store().setBoolForKey("Continue_Available", true);
    hub_->newRun = true;
    openTitle();
    click(root_, "touchToPlay");
    click(root_, "startPopup/play");
    click(root_, "startPopup/playContinue");
    EXPECT_FALSE(hub_->newRun);
    EXPECT_EQ(title_->startWave, 89);
    EXPECT_EQ(hub_->uiState, game::SCENE_LOADING);
    ASSERT_NE(title_->loadingLayer, nullptr);

    const auto* const tip = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(title_->loadingLayer, "lblTip"));
    ASSERT_NE(tip, nullptr);
    std::set<std::string> tips;
    // The tip is one of the twelve texts 18 to 29, so the test asks for membership and not for a
    // certain text.
    for (int key = 18; key <= 29; ++key) {
        tips.insert(game::LanguageManager::getInstance()->getStringForKey(key));
    }
    EXPECT_EQ(tips.count(tip->getString()), 1u) << tip->getString();
    // The backing spans the window.
    const engine::Node* const backing = engine::ui::findByPath(title_->loadingLayer, "Button_1");
    EXPECT_FLOAT_EQ(backing->getContentSize().width * backing->getScaleX(), title_->winSize.width);

    // The back key does nothing while loading.
    pressBack();
    EXPECT_EQ(hub_->uiState, game::SCENE_LOADING);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());

    // The two runs bracket the 2.1 seconds: after 1.9 the title is still alone on the stack, after
    // 2.2 the battle lies over it.
    runSeconds(1.9f);
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 1u);
    runSeconds(0.3f);
    EXPECT_EQ(title_->loadingLayer, nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 2u);
    ASSERT_NE(hub_->getCurrentStageLayer(), nullptr);
}

TEST_F(TitleTest, ShopOverTheTitleAndItsClose)
{
    openTitle();
    click(root_, "btnShop");
    ASSERT_NE(title_->overlayLayer, nullptr);
    // The title and the manager refer to the same shop, so closing it has to clear both; a pointer
    // left behind would keep the back key going to a shop that is gone.
    EXPECT_EQ(title_->overlayLayer, hub_->shopLayer.get());
    EXPECT_EQ(hub_->uiState, game::SCENE_TITLE_SHOP);

    // The back key closes the shop through its own close.
    pressBack();
    EXPECT_EQ(title_->overlayLayer, nullptr);
    EXPECT_EQ(hub_->shopLayer.get(), nullptr);
    EXPECT_EQ(hub_->uiState, game::SCENE_TITLE);
    EXPECT_EQ(title_->quitBox, nullptr);

    // The second round closes the shop with its own button, which must leave the title in the same
    // state as the back key did.
    click(root_, "btnShop");
    auto* const shop = hub_->shopLayer.get();
    ASSERT_NE(shop, nullptr);
    click(shop->rootNode, "panel/close");
    EXPECT_EQ(title_->overlayLayer, nullptr);
    EXPECT_EQ(hub_->uiState, game::SCENE_TITLE);
    // Closed: the next back key asks to quit.
    pressBack();
    EXPECT_NE(title_->quitBox, nullptr);
}

} // namespace
