/*
 * Checks how heroes are unlocked, selected, bought and levelled up through the hero popup. A tap
 * on a locked hero is refused, except that hero 3 is bought if the coins suffice. The first tap on
 * an unlocked hero selects it, and a further tap on a selected hero 2 or 4 spends coins on a
 * level. Clears, stars, unlock flags, levels and coins live in the store, which the tests rewrite
 * between taps while the popup stays open.
 */
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

class TitleHeroesTest : public testsupport::TitleFixture {
protected:
    // Opens the title as well, so a test calls this once. Later changes to the store have to be
    // picked up by the taps.
    void openHeroes()
    {
        openTitle();
        click(title_, "TitleScene/touchToPlay");
        click(title_, "TitleScene/startPopup/hero");
    }
    // Sounds are cleared before the click, so effects() covers one tap even when a test taps
    // several times in a row.
    void tapHero(int hero)
    {
        audio_->clearCalls();
        click(title_->heroPopup, "panel/btn" + std::to_string(hero));
    }
    // Returns whatever caption the card button carries, which can be a price, "Selected" or an
    // unlock condition.
    std::string price(int hero) const
    {
        auto* const label = dynamic_cast<engine::ui::TextBMFont*>(
            engine::ui::findByPath(title_->heroPopup, "panel/btn" + std::to_string(hero) + "/lblPrice"));
        return label != nullptr ? label->getString() : "<none>";
    }
    bool shown(const std::string& path) const
    {
        engine::Node* const node = engine::ui::findByPath(title_->heroPopup, path);
        return node != nullptr && node->isVisible();
    }
};

TEST_F(TitleHeroesTest, OpensFromTheStartPopupAndClosesBackToIt)
{
    openHeroes();
    EXPECT_EQ(uiState(), game::SCENE_HERO_SELECT);
    EXPECT_TRUE(title_->heroPopup->isVisible());
    // A fresh store: only hero 0, selected; hero 4's lock names its condition.
    EXPECT_EQ(price(0), "Selected");
    EXPECT_TRUE(shown("panel/check0"));
    EXPECT_FALSE(shown("panel/hero1"));
    EXPECT_EQ(price(1), "Game Clear\n     1 Time");
    EXPECT_EQ(price(4), "Game Clear\n     5 Times");

    // The start popup's close button, wider than this panel, stays hidden while it is up.
    engine::Node* const startClose = engine::ui::findByPath(title_->startPopup, "close");
    ASSERT_NE(startClose, nullptr);
    EXPECT_FALSE(startClose->isVisible());
    // Captions shrink to stay inside their card button.
    for (const int hero : {0, 1, 4}) {
        const engine::Node* const label =
            engine::ui::findByPath(title_->heroPopup, "panel/btn" + std::to_string(hero) + "/lblPrice");
        ASSERT_NE(label, nullptr);
        // The label's content size is multiplied by its scale, because the shrinking is done
        // through the scale and the comparison needs the size as drawn.
        const engine::Size room = label->getParent()->getContentSize();
        EXPECT_LE(label->getContentSize().width * label->getScaleX(), room.width) << hero;
        EXPECT_LE(label->getContentSize().height * label->getScaleY(), room.height) << hero;
    }

    click(title_->heroPopup, "panel/ok");
    EXPECT_FALSE(title_->heroPopup->isVisible());
    EXPECT_TRUE(title_->startPopup->isVisible());
    EXPECT_TRUE(startClose->isVisible());
    EXPECT_EQ(uiState(), game::SCENE_START_POPUP);
}

TEST_F(TitleHeroesTest, LunetIsBoughtForExactlyTenThousandCoins)
{
    store().setIntegerForKey("CoinLeft", 9999);
    openHeroes();
    tapHero(3);
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "rocketLaunch.wav"}));
    EXPECT_FALSE(storedBool("LunetUnlocked"));
    EXPECT_EQ(storedInt("CoinLeft"), 9999);

    // With exactly the price in hand a single tap buys hero 3, takes all the coins and selects it;
    // no second tap is needed.
    store().setIntegerForKey("CoinLeft", 10000);
    tapHero(3);
    EXPECT_TRUE(storedBool("LunetUnlocked"));
    EXPECT_EQ(storedInt("CoinLeft"), 0);
    EXPECT_EQ(storedInt("SelectedHero"), 3);
    EXPECT_EQ(price(3), "Selected");
    EXPECT_TRUE(shown("panel/hero3"));
}

TEST_F(TitleHeroesTest, LevelUpNeedsASecondTapAndTheExactPrice)
{
    struct Case {
        int hero;
        const char* levelKey;
        int level;
        int price;
    };
    // 100 + 10 (level + 1) for hero 2, 120 + 70 (level + 1) for hero 4.
    const Case cases[] = {{2, "FravikLevel", 0, 110}, {2, "FravikLevel", 5, 160}, {4, "TobbleLevel", 0, 190},
                          {4, "TobbleLevel", 5, 540}};
    // Five clears unlock hero 4, and the stored flag unlocks hero 2 without any stars. Without
    // these the taps below would be refused as locked.
    store().setIntegerForKey("TotalClearCount", 5);
    store().setBoolForKey("FravikUnlocked", true);
    openHeroes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelKey + std::to_string(c.level));
        store().setIntegerForKey(c.levelKey, c.level);
        // Selecting hero 0 again puts the tested hero back to unselected, so that the next tap
        // selects it. The full price is already in the store, which shows that selecting spends
        // nothing.
        store().setIntegerForKey("SelectedHero", 0);
        store().setIntegerForKey("CoinLeft", c.price);
        tapHero(c.hero);  // selects only
        EXPECT_EQ(storedInt("SelectedHero"), c.hero);
        EXPECT_EQ(storedInt(c.levelKey), c.level);
        EXPECT_EQ(price(c.hero), std::to_string(c.price));

        store().setIntegerForKey("CoinLeft", c.price - 1);
        tapHero(c.hero);
        EXPECT_EQ(storedInt(c.levelKey), c.level);
        // All three sounds belong to this one refused tap. The closing DdalKack.wav is absent when
        // the hero itself is locked.
        EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "rocketLaunch.wav", "DdalKack.wav"}));

        store().setIntegerForKey("CoinLeft", c.price);
        tapHero(c.hero);
        EXPECT_EQ(storedInt(c.levelKey), c.level + 1);
        EXPECT_EQ(storedInt("CoinLeft"), 0);
    }
}

TEST_F(TitleHeroesTest, UnlockRulesAndTheirPlatformReports)
{
    struct Case {
        int clears;
        int stars;
        bool unlocked[5];
    };
    // The rows share one store and their order matters. The third row reaches 2000 stars and sets
    // the lasting flag for hero 2, so the fourth still finds it unlocked with 0 stars. Hero 3
    // stays locked throughout because it is never bought here.
    const Case cases[] = {
        {0, 1999, {true, false, false, false, false}},
        {1, 0, {true, true, false, false, false}},
        {4, 2000, {true, true, true, false, false}},
        {5, 0, {true, true, true, false, true}},  // hero 2 stays: latched at 2000 stars above
    };
    openTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clears) + " clears, " + std::to_string(c.stars) + " stars");
        store().setIntegerForKey("TotalClearCount", c.clears);
        store().setIntegerForKey("StarCount", c.stars);
        host_->clearCalls();
        int reports = 0;
        for (int hero = 0; hero < 5; ++hero) {
            EXPECT_EQ(title_->isHeroUnlocked(hero), c.unlocked[hero]) << hero;
            // Asking about an unlocked hero sends a report to the host each time, and hero 0 is
            // exempt. The last row unlocks heroes 1, 2 and 4 and so expects 3 reports.
            reports += hero > 0 && c.unlocked[hero] ? 1 : 0;
        }
        EXPECT_EQ(host_->callsTo("unlockAchievement").size(), static_cast<size_t>(reports));
    }
    EXPECT_TRUE(storedBool("FravikUnlocked"));
    EXPECT_FALSE(title_->isHeroUnlocked(5));
}

TEST_F(TitleHeroesTest, LockedHerosAreRefusedAndHeroZeroNever)
{
    openHeroes();
    // Hero 3 is left out because it is unlocked with coins and not by a condition.
    for (const int hero : {1, 2, 4}) {
        tapHero(hero);
        EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "rocketLaunch.wav"})) << hero;
        EXPECT_EQ(storedInt("SelectedHero"), 0);
    }
    tapHero(0);
    // Hero 0 is already selected, yet tapping it again plays no refusal sound.
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "DdalKack.wav"}));
}

} // namespace
