/*
 * Opens the shop layer on the fixture's store, network clock and recorded host, then checks its
 * labels, button states and coin balance. The tests seed the store or the clock, act through a
 * click or a callback, and let runSeconds pass before they read a label, because the labels follow
 * on a later tick. Coins are written to the store at once, so store and label can differ for a
 * moment, and several tests look at both sides of that gap. GameManager is the shared state that
 * holds the time of the last video and the screen to return to.
 */
#include <climits>

#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"
#include "game/frontend/ShopLayer.h"
#include "game/services/StoredKeys.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

namespace keys = game::keys;

class ShopLayerTest : public testsupport::FrontendFixture {
protected:
    game::ShopLayer* openShop()
    {
        game::ShopLayer* const shop = game::ShopLayer::create();
        runWith(shop);
        return shop;
    }
    // Dereferences the video label unchecked, so the first test asserts that the label exists
    // before it calls this.
    static std::string label(const game::ShopLayer* shop) { return shop->getVideoLabel()->getString(); }
};

TEST_F(ShopLayerTest, VideoOfferWaitsForTheNetworkClock)
{
    game::ShopLayer* const shop = openShop();
    ASSERT_NE(shop->getVideoLabel(), nullptr);
    EXPECT_EQ(label(shop), "WAIT");
    EXPECT_FALSE(shop->videoButton->isEnabled());
    // A refresh shows up within 0.12 s elsewhere in these tests, so after half a second WAIT can
    // no longer be a label that was merely not refreshed yet.
    runSeconds(0.5f);
    EXPECT_EQ(label(shop), "WAIT");

    setNetworkTime(50000);
    runSeconds(0.12f);
    EXPECT_EQ(label(shop), "100");
    EXPECT_TRUE(shop->videoButton->isEnabled());
}

TEST_F(ShopLayerTest, VideoOfferLabelFollowsTheCoolDown)
{
    struct Case {
        long now;
        long lastVideo;
        const char* text;
        bool enabled;
    };
    const long t = 100000;
    // The label shows what is left of 600 s as minutes and blank-padded seconds: 65 s after a
    // video 535 s remain, which is 8 * 60 + 55, so "8:55". Once nothing remains it shows the 100
    // coins on offer.
    const Case cases[] = {
        {t + 600, t, "100", true},   // exactly 600 s later
        {t + 599, t, "0: 1", false}, // seconds padded with a blank, not a zero
        {t, t, "10: 0", false},      // just watched
        {t + 65, t, "8:55", false},
        {t + 3600, t, "100", true},
        {t - 1, t, "100", true},     // the stored time lies ahead of the clock
        {t, 0, "100", true},         // never watched
    };
    game::ShopLayer* const shop = openShop();
    game::GameManager* const hub = game::GameManager::getInstance();
    // One layer serves all rows, so the button has to switch both ways, off after the first row
    // and on again after the fourth.
    for (const Case& c : cases) {
        hub->videoPlayTime = static_cast<int>(c.lastVideo);
        setNetworkTime(c.now);
        runSeconds(0.12f);
        EXPECT_EQ(label(shop), c.text) << c.now - c.lastVideo;
        EXPECT_EQ(shop->videoButton->isEnabled(), c.enabled) << c.now - c.lastVideo;
    }
}

TEST_F(ShopLayerTest, WatchedVideoPaysAndStartsTheCountdownWithinATenthOfASecond)
{
    store().setIntegerForKey("CoinLeft", 40);
    setNetworkTime(200000);
    game::GameManager* const hub = game::GameManager::getInstance();
    hub->uiState = game::SCENE_TITLE_SHOP;
    game::ShopLayer* const shop = openShop();
    EXPECT_EQ(shop->getCoinLabel()->getString(), "40");
    click(shop->rootNode, "panel/btnVideo");
    // The click only asks the host for the video. No coins are due until showVideoDone reports the
    // end, which the test calls itself below.
    ASSERT_EQ(hostMethods(), std::vector<std::string>{"showUnityAdsVideo"});

    hub->showVideoDone();
    runSeconds(0.12f);
    EXPECT_EQ(label(shop), "10: 0");
    EXPECT_FALSE(shop->videoButton->isEnabled());
    // 40 coins plus 100 for the video.
    EXPECT_EQ(shop->getCoinLabel()->getString(), "140");
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 140);
}

TEST_F(ShopLayerTest, OfferwallCreditsAtOnceAddsUpAndRefreshesTheLabelLater)
{
    store().setIntegerForKey("CoinLeft", 100);
    game::ShopLayer* const shop = openShop();
    EXPECT_EQ(shop->getCoinLabel()->getString(), "100");

    shop->OnOfferwallReward(250);
    shop->OnOfferwallReward(50);
    shop->OnOfferwallReward(0);
    shop->OnOfferwallReward(-40);
    // 100 + 250 + 50 gives 400. Zero and negative rewards are ignored; had the -40 counted, the
    // store would hold 360.
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 400);
    EXPECT_EQ(shop->getCoinLabel()->getString(), "100");
    runSeconds(0.2f);
    EXPECT_EQ(shop->getCoinLabel()->getString(), "400");

    // Adding 10 here would overflow an int, so the balance has to stop at INT_MAX and not wrap to
    // a negative number.
    store().setIntegerForKey("CoinLeft", INT_MAX - 1);
    shop->OnOfferwallReward(10);
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), INT_MAX);
}

TEST_F(ShopLayerTest, ClosingWithinTheOfferwallDelayLosesNothing)
{
    store().setIntegerForKey("CoinLeft", 5);
    game::GameManager* const hub = game::GameManager::getInstance();
    hub->uiState = game::SCENE_GAME_OVER_SHOP;
    game::ShopLayer* const shop = openShop();
    shop->OnOfferwallReward(70);
    click(shop->rootNode, "panel/ok");
    // Runs past the delayed label refresh after the layer has closed. The 5 + 70 coins must
    // already be stored, and the hub must have let go of the layer.
    runSeconds(0.2f);
    EXPECT_EQ(store().getIntegerForKey("CoinLeft"), 75);
    EXPECT_EQ(hub->shopLayer.get(), nullptr);
    EXPECT_EQ(hub->uiState, game::SCENE_GAME_OVER);
}

TEST_F(ShopLayerTest, HiddenOfferwallButtonAndClickOnClose)
{
    game::ShopLayer* const shop = openShop();
    const engine::Node* const free = engine::ui::findByPath(shop->rootNode, "panel/btnFree");
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(free->isVisible());
    audio_->clearCalls();
    // Closing detaches the layer from its parent. This reference keeps it alive so that getParent
    // can still be read afterwards.
    const engine::RefPtr<game::ShopLayer> kept(shop);
    click(shop->rootNode, "panel/close");
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(audio_->callsNamed("playEffect").size(), 1u);
}

} // namespace
