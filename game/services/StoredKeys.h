#pragma once

#include <array>
#include <string>

namespace game {

enum class KeyType { Bool, Int, Float, Double };

// One persisted key: its name (or printf format with one %d / %s), type,
// the default every reader passes and, for values that select or index
// something, the range a read is clamped to.
struct KeySpec {
    const char* name;
    KeyType type;
    double defaultValue;
    bool clamped = false;
    double minValue = 0.0;
    double maxValue = 0.0;
};

namespace keys {

// Coins, stars and run totals.
inline constexpr KeySpec CoinLeft{"CoinLeft", KeyType::Int, 0};
inline constexpr KeySpec StarCount{"StarCount", KeyType::Int, 0};
inline constexpr KeySpec StarToSeeVideoAds{"StarToSeeVideoAds", KeyType::Int, 10};
// The game-clear panel reads it with kTotalCoinSpentClearDefault instead.
inline constexpr KeySpec TotalCoinSpent{"TotalCoinSpent", KeyType::Int, 0};
inline constexpr int kTotalCoinSpentClearDefault = 1000;
inline constexpr KeySpec TotalEnemyKill{"TotalEnemyKill", KeyType::Int, 0};
inline constexpr KeySpec TotalClearCount{"TotalClearCount", KeyType::Int, 0};
inline constexpr KeySpec ClearCountReadyToAdd{"ClearCountReadyToAdd", KeyType::Bool, 0};
inline constexpr KeySpec HighScore{"HighScore", KeyType::Int, 0};
inline constexpr KeySpec NotEnoughCoinCount{"NotEnoughCoinCount", KeyType::Int, 0};

// Run state.
inline constexpr KeySpec CheckPoint{"CheckPoint", KeyType::Int, 1, true, 1, 1001};
inline constexpr KeySpec ContinueAvailable{"Continue_Available", KeyType::Bool, 0};
inline constexpr KeySpec ContinuedGame{"ContinuedGame", KeyType::Bool, 0};
inline constexpr KeySpec AntiairUsed{"Antiair_used", KeyType::Bool, 0};
inline constexpr KeySpec TrapUsed{"Trap_used", KeyType::Bool, 0};
inline constexpr KeySpec ShadowKillCount{"ShadowKillCount", KeyType::Int, 0};
// "%d_%s_Type": stage number (always 0) and tile key "%d_%d".
inline constexpr KeySpec TrapType{"%d_%s_Type", KeyType::Int, -1, true, -1, 12};
inline constexpr KeySpec TrapLevel{"%d_%s_Level", KeyType::Int, 0, true, 0, 999};
inline constexpr KeySpec ReviveItem{"ReviveItem%d", KeyType::Int, 0, true, 0, 9999};
inline constexpr int kReviveItemCount = 23;

// Heroes, friends and achievements.
inline constexpr KeySpec SelectedHero{"SelectedHero", KeyType::Int, 0, true, 0, 4};
inline constexpr KeySpec FravikLevel{"FravikLevel", KeyType::Int, 0, true, 0, 9999};
inline constexpr KeySpec TobbleLevel{"TobbleLevel", KeyType::Int, 0, true, 0, 9999};
inline constexpr KeySpec FravikUnlocked{"FravikUnlocked", KeyType::Bool, 0};
inline constexpr KeySpec LunetUnlocked{"LunetUnlocked", KeyType::Bool, 0};
inline constexpr KeySpec HeroLevel{"HeroLevel_%d", KeyType::Int, 0, true, 0, 9999};
inline constexpr KeySpec Achievement{"Achievement_%d", KeyType::Int, 0};
inline constexpr KeySpec AchievementUnlocked{"Achievement_Unlocked_%d", KeyType::Bool, 0};
inline constexpr int kAchievementCount = 5;
inline constexpr int kFriendCount = 5;

// Tutorials and prompts.
inline constexpr KeySpec TutorialShoot{"TutorialShoot", KeyType::Bool, 0};
inline constexpr KeySpec TutorialTrap{"TutorialTrap", KeyType::Bool, 0};
inline constexpr KeySpec TutorialUpgrade{"TutorialUpgrade", KeyType::Bool, 0};
inline constexpr KeySpec TutorialGameOver{"TutorialGameOver", KeyType::Bool, 0};
inline constexpr KeySpec TutorialCheckpoint{"tutorialCheckpoint", KeyType::Bool, 0};
inline constexpr KeySpec TutorialDone{"tutorialDone", KeyType::Bool, 0};
inline constexpr KeySpec FirstRun{"FirstRun", KeyType::Bool, 1};
inline constexpr KeySpec RateUsPlease{"rateUsPlease", KeyType::Bool, 0};
inline constexpr KeySpec NewTrapIndex{"NewTrapIndex%d", KeyType::Bool, 0};

// Times, dates and settings.
inline constexpr KeySpec VideoPlayTime{"VideoPlayTime", KeyType::Double, 0};
inline constexpr KeySpec LastVideoTime{"LastVideoTime", KeyType::Double, 0};
inline constexpr KeySpec LastFortressTime{"LastFortressTime", KeyType::Double, 0};
inline constexpr KeySpec DailyRewardDay{"DailyRewardDay", KeyType::Int, 0};
inline constexpr KeySpec DailyRewardMonth{"DailyRewardMonth", KeyType::Int, 0};
inline constexpr KeySpec DailyRewardYear{"DailyRewardYear", KeyType::Int, 0};
inline constexpr KeySpec DayCountInARow{"DayCountInARow", KeyType::Int, 1};
inline constexpr KeySpec FortressLevel{"FortressLevel", KeyType::Int, 0, true, 0, 9999};
inline constexpr KeySpec MusicVolumn{"MusicVolumn", KeyType::Float, 0.3};
inline constexpr KeySpec SoundVolumn{"SoundVolumn", KeyType::Float, 1.0};

// Written, never read by live code.
inline constexpr KeySpec AchievementGoal{"Achievement_goal%d", KeyType::Int, 0};
inline constexpr KeySpec AchievementCurrent{"Achievement_current%d", KeyType::Int, 0};
inline constexpr KeySpec GExp{"GExp", KeyType::Int, 0};
inline constexpr KeySpec SecondRunKey{"SecondRunKey", KeyType::Bool, 0};
// Named only by operations nothing reaches.
inline constexpr KeySpec PotionCount{"Potion_Count", KeyType::Int, 3};

// Every plain (unformatted) key, for tests and the store dump.
inline constexpr std::array kPlainKeys = {
    CoinLeft,         StarCount,       StarToSeeVideoAds, TotalCoinSpent,   TotalEnemyKill,
    TotalClearCount,  ClearCountReadyToAdd, HighScore,   NotEnoughCoinCount, CheckPoint,
    ContinueAvailable, ContinuedGame,  AntiairUsed,      TrapUsed,          ShadowKillCount,
    SelectedHero,     FravikLevel,     TobbleLevel,      FravikUnlocked,    LunetUnlocked,
    TutorialShoot,    TutorialTrap,    TutorialUpgrade,  TutorialGameOver,  TutorialCheckpoint,
    TutorialDone,     FirstRun,        RateUsPlease,     VideoPlayTime,     LastVideoTime,
    LastFortressTime, DailyRewardDay,  DailyRewardMonth, DailyRewardYear,   DayCountInARow,
    FortressLevel,    MusicVolumn,     SoundVolumn,      SecondRunKey,      GExp,
};

} // namespace keys

// Key name of a formatted spec with an integer ("HeroLevel_%d", 2 -> "HeroLevel_2").
std::string keyName(const KeySpec& spec, int index);
// Tile key "%d_%d" of a column and row.
std::string tileKey(int column, int row);
// Stored trap record key ("%d_%s_Type" / "%d_%s_Level") of stage 0 and a tile.
std::string trapRecordKey(const KeySpec& spec, int column, int row);

// Typed reads and writes through the engine store. Reads of clamped specs are
// clamped to their range (values that select or index something).
bool readBool(const KeySpec& spec);
int readInt(const KeySpec& spec);
int readInt(const KeySpec& spec, int defaultValue);
float readFloat(const KeySpec& spec);
double readDouble(const KeySpec& spec);
bool readBool(const std::string& name, const KeySpec& spec);
int readInt(const std::string& name, const KeySpec& spec);

void writeBool(const KeySpec& spec, bool value);
void writeInt(const KeySpec& spec, int value);
void writeFloat(const KeySpec& spec, float value);
void writeDouble(const KeySpec& spec, double value);
void writeBool(const std::string& name, bool value);
void writeInt(const std::string& name, int value);
void flushStore();

// Saturating integer arithmetic for coins, scores and counters.
int saturatingAdd(int a, int b);

} // namespace game
