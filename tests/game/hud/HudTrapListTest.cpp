// The trap list: locks and prices by stars, announcements, picking and the coin shortage.
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/tilemap/TileLayer.h"
#include "game/frontend/ShopLayer.h"
#include "tests/game/hud/HudFixture.h"

namespace {

using hud_test::HudTest;

// The cases sit on the limits: 4 stars open kind 1, and 89 against 90 shows kind 12 opening before
// kinds 7 to 11.
TEST_F(HudTest, LocksAndPricesFollowTheStars)
{
    struct Case {
        int stars;
        std::set<int> unlocked;
    };
    const Case cases[] = {
        {0, {0}},
        {4, {0, 1}},
        {89, {0, 1, 2, 3, 4, 5, 6}},
        {90, {0, 1, 2, 3, 4, 5, 6, 12}},
        {700, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        hub().SetStarCount(c.stars);
        // The test refreshes the list itself after changing the star count.
        hud_->UpdateTrapButton();
        for (engine::ui::Button* const button : hud_->trapButtons) {
            const int kind = button->getTag();
            SCOPED_TRACE(kind);
            const bool open = c.unlocked.count(kind) == 1;
            EXPECT_EQ(button->isEnabled(), open);
            engine::Node* const price = button->getChildByName("lblCoin");
            engine::Node* const coin = button->getChildByName("sptCoin");
            engine::Node* const icon = button->getChildByName("sptIcon");
            if (open) {
                // One label serves both states: it shows the coin price when the kind is open and
                // the star requirement when it is locked. Kind 1 reads 4 at zero stars.
                EXPECT_EQ(textOf(price), std::to_string(hub().GetTrapPrice(kind)));
                EXPECT_TRUE(shows(coin, "coin0.png"));
                EXPECT_TRUE(shows(icon, game::HudLayer::getIconName(kind)));
            } else {
                // The stars the kind needs, not the stars still missing.
                EXPECT_EQ(textOf(price), std::to_string(game::HudLayer::GetUnlockStarCount(kind)));
                EXPECT_TRUE(shows(coin, "blueStar.png"));
                EXPECT_TRUE(shows(icon, "lockIcon.png"));
            }
        }
    }
}

TEST_F(HudTest, EachPositionIsAnnouncedOnceAndAPassShowsOnlyItsLastNewKind)
{
    // The first battle announced the Spike.
    EXPECT_TRUE(game::readBool("NewTrapIndex0", game::keys::NewTrapIndex));
    EXPECT_EQ(hudChildrenNamed("newTrapBanner").size(), 1u);
    // Lets the first banner run out, so the later count sees only what the new stars bring.
    run(3.2f);
    EXPECT_TRUE(hudChildrenNamed("newTrapBanner").empty());

    // 40 stars open positions 1..5 at once: all latched, one banner, the GasBurner's.
    hub().SetStarCount(40);
    hud_->UpdateTrapButton();
    // The stored flags go by position in the list, not by kind. The two agree up to 6, but
    // position 7 holds kind 12.
    for (int position = 1; position <= 5; ++position) {
        EXPECT_TRUE(game::readBool("NewTrapIndex" + std::to_string(position), game::keys::NewTrapIndex));
    }
    EXPECT_FALSE(game::readBool("NewTrapIndex6", game::keys::NewTrapIndex));
    EXPECT_EQ(hud_->newTrapKind, game::GasBurner);
    const std::vector<engine::Node*> banners = hudChildrenNamed("newTrapBanner");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_TRUE(shows(at<engine::Node>(banners[0], "trap"), "gasBurner.png"));

    // Later passes announce nothing again.
    hud_->UpdateTrapButton();
    // No time has passed since the last pass, so the one banner is the GasBurner's, still on show.
    EXPECT_EQ(hudChildrenNamed("newTrapBanner").size(), 1u);
}

TEST_F(HudTest, PickingAnAffordableTrapEntersPlacementWithItsInfo)
{
    // This item is the bonus the Spike's info must show as the "+ 4" after its power.
    game::writeInt("ReviveItem10", 4);
    // Mode 1 does not pause the battle, so the pause checked below comes from picking the trap.
    // The pick must also remove this pointer.
    hud_->ShowTutorialHelper(1, engine::Vec2{300.0f, 70.0f});
    tap(*buttonOf(game::Spike));
    EXPECT_TRUE(layer_->guideLayer->isVisible());
    EXPECT_TRUE(layer_->paused);
    EXPECT_EQ(layer_->placingTrapKind, game::Spike);
    EXPECT_EQ(hub().uiState, game::SCENE_TRAP_PLACING);
    EXPECT_FALSE(hud_->tutorialPointer);
    EXPECT_EQ(effects(), std::vector<std::string>{"DdalKack.wav"});

    // The info of a level-0 preview; the rebirth bonus reads after the power.
    ASSERT_TRUE(hud_->trapInfoPanel->isVisible());
    EXPECT_EQ(textOf(at<engine::Node>(hud_->trapInfoPanel, "card/level")), "0");
    // The expected power comes from a level-0 trap made here, not from a fixed number, so a change
    // in balance does not break the test. A power of 10 would read "10 + 4".
    const engine::RefPtr<game::Trap> preview = game::TrapFactory::createTrap(game::Spike, 0);
    EXPECT_EQ(textOf(at<engine::Node>(hud_->trapInfoPanel, "card/attack")),
              std::to_string(preview->GetPower()) + " + 4");
    EXPECT_TRUE(shows(at<engine::Node>(hud_->trapInfoPanel, "card/trap"), "spike.png"));

    // A refused tile drops the "CHOOSE" banner and hides the info.
    layer_->touchBegan(engine::Vec2{5.0f, 5.0f});
    layer_->touchEnded(engine::Vec2{5.0f, 5.0f});
    EXPECT_FALSE(hud_->trapInfoPanel->isVisible());
    run(0.4f);
    // The banner is placed by its lower edge, so its scaled height and a 50-point margin come off
    // the top. A scaled height of 100 would put it at 986.
    const float height = hud_->wrongTileBanner->getContentSize().height * hud_->bannerScale;
    EXPECT_FLOAT_EQ(hud_->wrongTileBanner->getPositionY(), 1136.0f - height - 50.0f);
}

class PoorHudTest : public HudTest {
protected:
    // Less than a Spike costs, so picking one is always a shortage here.
    PoorHudTest() { startCoins_ = 20; }
};

TEST_F(PoorHudTest, TheFirstShortageOnlyWarnsAndLaterOnesOpenTheShopOverThePause)
{
    struct Step {
        const char* what;
        int uiStateBefore;
        bool shop;
        bool pausePanel;
        int uiStateAfter;
    };
    // The order matters: the steps share one store, and the first sets the count that makes the
    // later ones open the shop.
    const Step steps[] = {
        {"first shortage ever", game::SCENE_BATTLE, false, false, game::SCENE_BATTLE},
        {"second, from the list", game::SCENE_BATTLE, true, true, game::SCENE_PAUSE},
        {"from the upgrade popup", game::SCENE_UPGRADE, true, false, game::SCENE_UPGRADE},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Undoes what the step before left behind, except NotEnoughCoinCount, which has to carry
        // over.
        layer_->resumeLayer();
        hud_->pausePanel->setVisible(false);
        for (engine::Node* const shop : hudChildrenNamed("shop")) {
            shop->removeFromParent();
        }
        hub().uiState = step.uiStateBefore;
        layer_->coins = 20;
        // Cleared so that a 20 found afterwards proves this step saved the battle's coins.
        game::writeInt(game::keys::CoinLeft, 0);

        hud_->trapButtonClicked(buttonOf(game::Spike));
        EXPECT_FALSE(layer_->guideLayer->isVisible());
        // The count stops at 1: later shortages do not raise it.
        EXPECT_EQ(game::readInt(game::keys::NotEnoughCoinCount), 1);
        EXPECT_EQ(layer_->paused, step.shop);
        EXPECT_EQ(game::readInt(game::keys::CoinLeft), step.shop ? 20 : 0);
        bool shopAt1001 = false;
        for (engine::Node* const child : hud_->getChildren()) {
            shopAt1001 = shopAt1001 || (dynamic_cast<game::ShopLayer*>(child) != nullptr && child->getLocalZOrder() == 1001);
            if (dynamic_cast<game::ShopLayer*>(child) != nullptr) {
                // Named here so that the clean-up at the start of the next step can find the shop
                // by name.
                child->setName("shop");
            }
        }
        EXPECT_EQ(shopAt1001, step.shop);
        // From the list, the pause panel opens under the shop and the state becomes SCENE_PAUSE.
        // From the upgrade popup, the battle is paused too, but the panel stays hidden and the
        // state is kept.
        EXPECT_EQ(hud_->pausePanel->isVisible(), step.pausePanel);
        EXPECT_EQ(hub().uiState, step.uiStateAfter);
    }
}

} // namespace
