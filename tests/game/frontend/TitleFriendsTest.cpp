/*
 * Works the friends and achievements popups of a real title and checks captions, visible parts,
 * sounds and stored values. An achievement whose progress reaches its goal can be claimed, which
 * lets the friend with the same index join; after that its button sells levels for coins. Opening
 * the friends popup claims reached goals by itself, while the achievements popup waits for a tap.
 * Both popups read the same stored progress, claim flags and levels, so a claim made in one
 * appears in the other.
 */
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

// The friends and achievements popups share the achievement state and the friends' prices.
class TitleFriendsTest : public testsupport::TitleFixture {
protected:
    // The friends button sits inside the start popup, so touchToPlay must be clicked first. The
    // title must already be open and showing no other popup.
    void openFriends()
    {
        click(title_, "TitleScene/touchToPlay");
        click(title_, "TitleScene/startPopup/friends");
    }
    static std::string bmText(engine::Node* root, const std::string& path)
    {
        auto* const label = dynamic_cast<engine::ui::TextBMFont*>(engine::ui::findByPath(root, path));
        return label != nullptr ? label->getString() : "<none>";
    }
    // A missing node counts as not shown, so a false result does not tell a hidden node from an
    // absent one.
    static bool shown(engine::Node* root, const std::string& path)
    {
        engine::Node* const node = engine::ui::findByPath(root, path);
        return node != nullptr && node->isVisible();
    }
    // Clears the recorded calls first, so that effects() afterwards lists the sounds of this one
    // tap.
    void tap(engine::Node* popup, int i)
    {
        audio_->clearCalls();
        click(popup, "panel/btn" + std::to_string(i));
    }
};

TEST_F(TitleFriendsTest, OpeningClaimsReachedGoalsAndShowsTheFriend)
{
    // Progress 5 meets goal 0 exactly and is claimed on opening; 49 is one short of goal 2 and
    // stays unclaimed.
    store().setIntegerForKey("Achievement_0", 5);
    store().setIntegerForKey("Achievement_2", 49);
    store().setIntegerForKey("HeroLevel_0", 3);
    openTitle();
    openFriends();
    EXPECT_EQ(uiState(), game::SCENE_FRIENDS);
    EXPECT_TRUE(storedBool("Achievement_Unlocked_0"));
    EXPECT_FALSE(storedBool("Achievement_Unlocked_2"));
    engine::Node* const popup = title_->friendsPopup;
    EXPECT_TRUE(shown(popup, "panel/hero0"));
    EXPECT_EQ(bmText(popup, "panel/lblWeapon0"), "W: Turner(3)");
    // The prices checked in these tests fit 100 + 80 * level: 100 at level 0, 180 at level 1, and
    // 340 at the stored level 3.
    EXPECT_EQ(bmText(popup, "panel/btn0/lblPrice"), "340");
    EXPECT_FALSE(shown(popup, "panel/lblCondition_0"));
    // Not joined: only the condition and the card.
    EXPECT_FALSE(shown(popup, "panel/btn2"));
    EXPECT_FALSE(shown(popup, "panel/hero2"));
    EXPECT_TRUE(shown(popup, "panel/lblCondition_2"));

    click(popup, "panel/ok");
    EXPECT_EQ(uiState(), game::SCENE_START_POPUP);
    // Closing hides this popup and keeps the node, so the pointer taken above can still be read.
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(TitleFriendsTest, FriendLevelUpCostsOneHundredAtLevelZero)
{
    store().setBoolForKey("Achievement_Unlocked_2", true);
    store().setIntegerForKey("Achievement_2", 50);
    store().setIntegerForKey("CoinLeft", 99);
    openTitle();
    openFriends();
    tap(title_->friendsPopup, 2);
    // One coin short: the refusal sound plays and the level stays at 0. The successful tap below
    // plays no effect.
    EXPECT_EQ(effects(), std::vector<std::string>{"rocketLaunch.wav"});
    EXPECT_EQ(storedInt("HeroLevel_2"), 0);

    store().setIntegerForKey("CoinLeft", 100);
    tap(title_->friendsPopup, 2);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(storedInt("HeroLevel_2"), 1);
    EXPECT_EQ(storedInt("CoinLeft"), 0);
    EXPECT_EQ(bmText(title_->friendsPopup, "panel/btn2/lblPrice"), "180");
    EXPECT_EQ(bmText(title_->friendsPopup, "panel/lblWeapon2"), "W: Pan(1)");
    EXPECT_EQ(bmText(title_->friendsPopup, "panel/lblCoinLeft"), "0");
}

TEST_F(TitleFriendsTest, AchievementRowsShowProgressUnlockOrPrice)
{
    struct Case {
        int achievement;
        int progress;
        bool claimed;
        const char* text;
    };
    // The claim flag outranks progress: row 0 is claimed and shows its level price, row 4 has
    // reached 15 of 15 but still needs a tap, and the other two show progress against their goals.
    const Case cases[] = {
        {3, 1234, false, "1234\n/100000"},  // the only goal above 10000 takes two lines
        {1, 12, false, "12/70"},
        {4, 15, false, "UNLOCK"},
        {0, 7, true, "100"},
    };
    openTitle();
    for (const Case& c : cases) {
        store().setIntegerForKey("Achievement_" + std::to_string(c.achievement), c.progress);
        store().setBoolForKey("Achievement_Unlocked_" + std::to_string(c.achievement), c.claimed);
    }
    click(title_, "TitleScene/achievement");
    EXPECT_EQ(uiState(), game::SCENE_ACHIEVEMENTS);
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.achievement);
        EXPECT_EQ(bmText(title_->achievementPopup, "panel/btn" + row + "/lblPrice"), c.text) << row;
        // The check mark follows the claim and not the progress, so the row that reads UNLOCK has
        // none yet.
        EXPECT_EQ(shown(title_->achievementPopup, "panel/check" + row), c.claimed) << row;
    }
    click(title_->achievementPopup, "panel/ok");
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
}

TEST_F(TitleFriendsTest, ClaimByHandThenLevelUpRefusedWithoutCoins)
{
    store().setIntegerForKey("Achievement_4", 15);
    store().setIntegerForKey("CoinLeft", 60);
    openTitle();
    click(title_, "TitleScene/achievement");
    engine::Node* const popup = title_->achievementPopup;
    tap(popup, 4);
    EXPECT_TRUE(storedBool("Achievement_Unlocked_4"));
    EXPECT_EQ(effects(), std::vector<std::string>{"DdalKack.wav"});
    EXPECT_EQ(bmText(popup, "panel/btn4/lblPrice"), "100");
    EXPECT_TRUE(shown(popup, "panel/hero4"));

    // The first tap claimed the goal and cost nothing. The button now sells a level for 100 coins,
    // so this tap is refused with 60 in the store.
    tap(popup, 4);
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "rocketLaunch.wav"}));
    EXPECT_EQ(storedInt("CoinLeft"), 60);

    // A row short of its goal only refuses.
    tap(popup, 1);
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "rocketLaunch.wav"}));
    EXPECT_FALSE(storedBool("Achievement_Unlocked_1"));

    // The friends popup sees the same claim.
    click(popup, "panel/ok");
    openFriends();
    EXPECT_TRUE(shown(title_->friendsPopup, "panel/hero4"));
}

TEST_F(TitleFriendsTest, GoalsOfEachAchievement)
{
    openTitle();
    const int goals[] = {5, 70, 50, 100000, 15};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(title_->getAchievementTotal(i), goals[i]);
    }
    // Indexes outside 0 to 4 are answered, not rejected: 5 has a goal of zero and -1 can never be
    // unlocked.
    EXPECT_EQ(title_->getAchievementTotal(5), 0);
    EXPECT_FALSE(title_->canUnlockAchievement(-1));
}

} // namespace
