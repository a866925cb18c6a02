// The daily reward: once per day of the network clock, a streak reward paid and shown when the
// title is idle.
#include <algorithm>
#include <ctime>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "engine/time/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Firework.h"
#include "game/frontend/Title.h"
#include "game/frontend/TitlePopupText.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/services/TimeManager.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

// This achievement counts collected rewards, not consecutive days: a broken streak does not lower
// it. Its goal in kAchievementGoals is 15.
constexpr int kDailyAchievement = 4;
constexpr int kDailyMessageKey = 37;
// The first twelve days add up to 780 and each later day adds 10, so the cap is met exactly at a
// streak of 229.
constexpr int kMaxDailyReward = 2950;
constexpr long kSecondsPerDay = 24 * 60 * 60;

// The clock's date convention (UTC; day 1..31, month 0..11, years since 1900).
CalendarDate utcDate(long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&t, &fields);
    return CalendarDate{fields.tm_mday, fields.tm_mon, fields.tm_year};
}

bool sameDate(const CalendarDate& a, const CalendarDate& b)
{
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

} // namespace

// The result is the running total of the steps, not the step of the last day: a streak of 1 pays
// 120, 2 pays 230 and 3 pays 330. Zero or a negative streak pays 0.
int Title::dailyRewardFor(int streak)
{
    // Steps of 120, 110, ... down to 10, then 10 a day, capped.
    int total = 0;
    // Testing the total as well ends the loop at the cap, so even a saturated streak takes no more
    // than 229 rounds.
    for (int day = 0; day < streak && total < kMaxDailyReward; ++day) {
        total += std::max(10, 120 - 10 * day);
    }
    return std::min(total, kMaxDailyReward);
}

// Each check either waits for the network time, finds nothing due, or pays and opens the popup.
// The stored date of the last payment decides whether today is still owed.
void Title::onDailyRewardCheck(float)
{
    TimeManager* const clock = TimeManager::getInstance();
    if (!clock->timeReady) {
        // While a request is pending no second one is started; a later check looks at timeReady
        // again.
        if (!clock->requestPending) {
            clock->getHttpTime();
        }
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    // Worked out at each check, so a title left open past midnight pays the next day.
    const long now = clock->getCurrentTime();
    const CalendarDate today = utcDate(now);
    // Taking a day off the seconds before converting leaves month and year ends to the calendar:
    // from 1 January it gives 31 December of the year before.
    const CalendarDate yesterday = utcDate(now - kSecondsPerDay);
    const CalendarDate last{readInt(keys::DailyRewardDay), readInt(keys::DailyRewardMonth),
                            readInt(keys::DailyRewardYear)};
    const int state = hub->uiState;
    // Nothing has been written at this point, so a reward held back by the wrong screen or an open
    // quit box stays due, and a later check can still pay it.
    if (sameDate(last, today) || !readBool(keys::ContinueAvailable) ||
        (state != SCENE_TITLE && state != SCENE_PLAY_MENU) || quitBox != nullptr) {
        return;
    }
    // With the last payment on the 4th and today the 5th, a streak of 3 becomes 4. If the last
    // payment was on the 3rd, the streak starts again at 1.
    const bool goesOn = sameDate(last, yesterday);
    engine::log("last day %d/%d/%d", last.day, last.month, last.year);
    engine::log("today %d/%d/%d", today.day, today.month, today.year);
    engine::log("yesterday %d/%d/%d", yesterday.day, yesterday.month, yesterday.year);
    const int streak = goesOn ? saturatingAdd(readInt(keys::DayCountInARow), 1) : 1;
    const int todayReward = dailyRewardFor(streak);
    // This is a preview for the popup and is not paid: on a streak of 3 today's reward is 330 and
    // tomorrow's is 420.
    const int tomorrowReward = dailyRewardFor(saturatingAdd(streak, 1));
    bool reportStreak = false;
    {
        // The date, the streak, the achievement and the coins are one payment.
        const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
        writeInt(keys::DailyRewardDay, today.day);
        writeInt(keys::DailyRewardMonth, today.month);
        writeInt(keys::DailyRewardYear, today.year);
        const std::string achievement = keyName(keys::Achievement, kDailyAchievement);
        const int collected = readInt(achievement, keys::Achievement);
        // The count stops at the goal, and from then on the streak is no longer reported either.
        if (collected < getAchievementTotal(kDailyAchievement)) {
            writeInt(achievement, collected + 1);
            reportStreak = true;
        }
        writeInt(keys::DayCountInARow, streak);
        writeInt(keys::CoinLeft, saturatingAdd(readInt(keys::CoinLeft), todayReward));
    }
    // The flush comes after the transaction's scope has ended, so the payment is complete by then,
    // and before the popup announces it.
    flushStore();
    if (reportStreak) {
        // The number sent is the current streak, not the stored count of collected rewards, and
        // the two differ once a streak has been broken.
        NativeInterface::sendAchievement(
            GameConfig::get().achievementIds[static_cast<size_t>(kDailyAchievement)].c_str(), streak);
    }
    showDailyRewardPopup(streak, todayReward, tomorrowReward);
    // onDailyRewardClosed puts this state back. The new uiState also keeps the next check from
    // passing the screen test while the popup is open.
    dailyRewardReturnState = state;
    hub->uiState = SCENE_DAILY_REWARD;
}

// The amounts shown are already settled: the coins were stored before this call, so closing the
// popup in whatever way pays nothing and loses nothing.
void Title::showDailyRewardPopup(int streak, int todayReward, int tomorrowReward)
{
    const char* const file = kDailyRewardFile;
    messagePopup = engine::ui::loadLayout(file);
    messagePopup->setPositionX(winSize.width / 2 - messagePopup->getContentSize().width / 2);
    engine::ui::doLayout(messagePopup);
    addChild(messagePopup, kPopupZ);
    engine::Node* const panel = findWidget<engine::Node>(messagePopup, "panel", file);
    onClick(findWidget<engine::ui::Button>(panel, "close", file), [this] { onDailyRewardClosed(); });
    onClick(findWidget<engine::ui::Button>(panel, "ok", file), [this] { onDailyRewardClosed(); });
    const LanguageManager* const strings = LanguageManager::getInstance();
    if (auto* const label = findWidget<engine::ui::Text>(panel, "label", file)) {
        // String 0 of the language table is used as the font name; the message itself is string
        // 37.
        label->setFontName(strings->getStringForKey(0));
        label->setString(strings->getStringForKey(kDailyMessageKey));
    }
    game::setText(findWidget<engine::ui::Text>(panel, "lblToday", file), indexed("Day %d", streak));
    game::setText(findWidget<engine::ui::Text>(panel, "lblTomorrow", file), indexed("Day %d", saturatingAdd(streak, 1)));
    auto* const todayLabel = findWidget<engine::ui::Text>(panel, "lblRewardToday", file);
    game::setText(todayLabel, std::to_string(todayReward));
    game::setText(findWidget<engine::ui::Text>(panel, "lblRewardTomorrow", file), std::to_string(tomorrowReward));
    if (todayLabel != nullptr) {
        GameManager::getInstance()->makeItSiluk(todayLabel);
    }
    if (engine::Node* const mascot = findWidget<engine::Node>(panel, "tobble", file)) {
        // Starting 10 lower and then moving up 20 and back makes the mascot swing 10 to either
        // side of its place in the layout.
        mascot->setPositionY(mascot->getPositionY() - 10);
        mascot->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(0.9f, engine::Vec2{0, 20}),
                                     engine::MoveBy::create(0.9f, engine::Vec2{0, -20}))));
    }
    if (engine::Node* const check = findWidget<engine::Node>(panel, "sptCheck", file)) {
        check->setOpacity(0);
        // The check mark starts fully transparent, waits one second, and fades in right after the
        // coin sound.
        check->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                                  engine::CallFunc::create([this] { playCoinSound(); }),
                                                  engine::FadeIn::create(0.1f)));
    }
    // The negative order draws the coins behind the popup's other content. As a child of
    // messagePopup the effect goes away with it.
    if (Firework* const coins = Firework::create("coin0.png", 4.0f, false)) {
        messagePopup->addChild(coins, -10);
    }
}

// The close and ok buttons and the back key all end here. The popup may already be gone, but the
// state is restored either way.
void Title::onDailyRewardClosed()
{
    if (messagePopup != nullptr) {
        messagePopup->removeFromParentAndCleanup(true);
        messagePopup = nullptr;
    }
    // Back to the screen the reward opened over (the bare title or the play menu).
    GameManager::getInstance()->uiState = dailyRewardReturnState;
}

void Title::playCoinSound()
{
    GameManager::getInstance()->playSoundEffect(SoundCoin);
}

} // namespace game
