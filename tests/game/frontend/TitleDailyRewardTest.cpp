/*
 * Checks the daily reward the title pays once per calendar day of the network clock: the amounts,
 * the streak, the popup texts and the conditions that hold a payment back. A test prepares the
 * stored date, streak and coins, sets the clock, and runs the title long enough for its periodic
 * check to act. The check pays into the store and raises messagePopup, which has to be closed
 * before another payment can be observed. The stored date of the last reward links one check to
 * the next.
 */
#include <ctime>

#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

// 2026-03-10 12:00:00 UTC.
constexpr long kNoon = 1773144000;
// Steps of whole days from kNoon stay at noon, so a shifted time falls in the middle of the
// intended date and not near a midnight.
constexpr long kDay = 86400;

class TitleDailyRewardTest : public testsupport::TitleFixture {
protected:
    // The title pays no daily reward while Continue_Available is false, so it is switched on for
    // every test here; one test turns it off again to show that rule.
    void SetUp() override
    {
        TitleFixture::SetUp();
        store().setBoolForKey("Continue_Available", true);
    }
    // Stores `seconds`' date as the last reward's, in the clock's convention.
    static void storeLastReward(long seconds)
    {
        const std::time_t t = seconds;
        std::tm fields{};
        gmtime_r(&t, &fields);
        // The fields keep the offsets of std::tm, with months from 0 and years from 1900. The day
        // before kNoon is stored as 9, 2 and 126. Using gmtime_r keeps the machine's time zone out
        // of it.
        store().setIntegerForKey("DailyRewardDay", fields.tm_mday);
        store().setIntegerForKey("DailyRewardMonth", fields.tm_mon);
        store().setIntegerForKey("DailyRewardYear", fields.tm_year);
    }
    std::string text(const char* path) const
    {
        auto* const label = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(title_->messagePopup, path));
        return label != nullptr ? label->getString() : "<none>";
    }
    // Runs the title half a second on the clock at `now`.
    void checkAt(long now)
    {
        setNetworkTime(now);
        runSeconds(0.6f);
    }
};

TEST_F(TitleDailyRewardTest, AmountsGrowWithTheStreakUpToTheCap)
{
    // From day 12 on each day adds 10 coins: 780 + 10 * (228 - 12) = 2940. Day 229 reaches 2950,
    // and longer streaks stay there.
    const int expected[][2] = {{1, 120},   {2, 230},   {3, 330},   {12, 780},   {13, 790},
                               {14, 800},  {228, 2940}, {229, 2950}, {5000, 2950}};
    for (const auto& [streak, coins] : expected) {
        EXPECT_EQ(game::Title::dailyRewardFor(streak), coins) << streak;
    }
}

TEST_F(TitleDailyRewardTest, FirstPaymentShowsDayOneAndAnnouncesTomorrow)
{
    store().setIntegerForKey("CoinLeft", 5);
    openTitle();
    checkAt(kNoon);
    ASSERT_NE(title_->messagePopup, nullptr);
    EXPECT_EQ(uiState(), game::SCENE_DAILY_REWARD);
    EXPECT_EQ(storedInt("CoinLeft"), 125);
    EXPECT_EQ(storedInt("DayCountInARow"), 1);
    EXPECT_EQ(storedInt("Achievement_4"), 1);
    EXPECT_EQ(text("panel/lblToday"), "Day 1");
    EXPECT_EQ(text("panel/lblTomorrow"), "Day 2");
    EXPECT_EQ(text("panel/lblRewardToday"), "120");
    EXPECT_EQ(text("panel/lblRewardTomorrow"), "230");
    EXPECT_EQ(text("panel/label"), "Daily bonus! Come back tomorrow for more coins!");
    ASSERT_EQ(host_->callsTo("updateAchievement").size(), 1u);
    // The second argument carries the new count, the same 1 that was stored under Achievement_4.
    EXPECT_EQ(std::get<int>(host_->callsTo("updateAchievement")[0].args[1]), 1);

    // A second check the same day pays nothing more.
    click(title_->messagePopup, "panel/ok");
    EXPECT_EQ(title_->messagePopup, nullptr);
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
    runSeconds(1.0f);
    EXPECT_EQ(title_->messagePopup, nullptr);
    EXPECT_EQ(storedInt("CoinLeft"), 125);
}

TEST_F(TitleDailyRewardTest, StreakGoesOnTheNextDayAndBreaksAfterASkippedOne)
{
    struct Case {
        long lastReward;
        int storedStreak;
        int streak;
        int coins;
    };
    // A reward dated yesterday raises the stored streak by one, so 1 becomes 2 and 12 becomes 13.
    // A gap of two days discards a streak of 5 and starts again at day 1 with 120 coins.
    const Case cases[] = {
        {kNoon - kDay, 1, 2, 230},
        {kNoon - 2 * kDay, 5, 1, 120},
        {kNoon - kDay, 12, 13, 790},
    };
    openTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        // The title is already open here, so it has to read the date, streak and coins at the time
        // of the check. All three are therefore written before checkAt.
        storeLastReward(c.lastReward);
        store().setIntegerForKey("DayCountInARow", c.storedStreak);
        store().setIntegerForKey("CoinLeft", 0);
        checkAt(kNoon);
        ASSERT_NE(title_->messagePopup, nullptr);
        EXPECT_EQ(storedInt("DayCountInARow", 1), c.streak);
        EXPECT_EQ(storedInt("CoinLeft"), c.coins);
        title_->onDailyRewardClosed();
    }
}

TEST_F(TitleDailyRewardTest, PaysOnlyAtTheIdleTitleAndWhileARunCanGoOn)
{
    // The refused checks must not record the day as paid. The payment at the end runs at the same
    // kNoon, so a date stored by an earlier check would prevent it.
    openTitle();
    store().setBoolForKey("Continue_Available", false);
    checkAt(kNoon);
    EXPECT_EQ(title_->messagePopup, nullptr);
    store().setBoolForKey("Continue_Available", true);

    for (const int busy : {game::SCENE_HERO_SELECT, game::SCENE_FRIENDS, game::SCENE_ACHIEVEMENTS, game::SCENE_MINE,
                           game::SCENE_TITLE_SHOP, game::SCENE_SETTINGS, game::SCENE_RANKING}) {
        setUiState(busy);
        checkAt(kNoon);
        EXPECT_EQ(title_->messagePopup, nullptr) << busy;
    }
    // Not over the quit box either.
    setUiState(game::SCENE_TITLE);
    title_->showQuitBox();
    checkAt(kNoon);
    EXPECT_EQ(title_->messagePopup, nullptr);
    title_->onGameQuitPopupCancel();

    // Over the play menu it pays, and closing goes back to the play menu.
    setUiState(game::SCENE_PLAY_MENU);
    checkAt(kNoon);
    ASSERT_NE(title_->messagePopup, nullptr);
    title_->onDailyRewardClosed();
    EXPECT_EQ(uiState(), game::SCENE_PLAY_MENU);
}

TEST_F(TitleDailyRewardTest, AMidnightPassedOnTheOpenTitlePaysTheNextDay)
{
    openTitle();
    checkAt(kNoon);
    title_->onDailyRewardClosed();
    // The clock syncs once; the device clock carries it past midnight.
    advanceDevice(kDay);
    runSeconds(0.6f);
    ASSERT_NE(title_->messagePopup, nullptr);
    // The first payment left a streak of 1 dated 10 March. One day later the date is 11 March,
    // which continues the streak.
    EXPECT_EQ(storedInt("DayCountInARow", 1), 2);
}

// The counter has a ceiling of 15. The reward itself is still paid and shown, but the count stays
// put and the host receives no update.
TEST_F(TitleDailyRewardTest, DailyAchievementStopsAtFifteen)
{
    store().setIntegerForKey("Achievement_4", 15);
    openTitle();
    checkAt(kNoon);
    ASSERT_NE(title_->messagePopup, nullptr);
    EXPECT_EQ(storedInt("Achievement_4"), 15);
    EXPECT_TRUE(host_->callsTo("updateAchievement").empty());
}

TEST_F(TitleDailyRewardTest, WithoutTheNetworkTimeNothingIsPaid)
{
    openTitle();
    runSeconds(2.0f);
    EXPECT_EQ(title_->messagePopup, nullptr);
    // Zero is the fallback for an absent key, so no reward date was written either; the day stays
    // open for a payment once the time is known.
    EXPECT_EQ(storedInt("DailyRewardDay"), 0);
}

} // namespace
