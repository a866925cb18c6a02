/*
 * Checks how key descriptions turn into stored names and how values come back through them: an
 * absent key gives a default, and a stored number outside the key's range is pulled to the nearest
 * bound when it is read. The fixture opens a scratch store before each of its tests and closes it
 * afterwards, so the free read and write functions have somewhere to work. The saturating addition
 * needs no store and is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/storage/KeyValueStore.h"
#include "game/services/StoredKeys.h"
#include "tests/support/ScratchStore.h"

namespace {

class StoredKeysTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store_.open("bh-keys")); }
    void TearDown() override { store_.close(); }

    testsupport::ScratchStore store_;
};

TEST_F(StoredKeysTest, FreshInstallReadsTheDocumentedDefaults)
{
    using namespace game;
    EXPECT_EQ(readInt(keys::CheckPoint), 1);
    EXPECT_EQ(readInt(keys::DayCountInARow), 1);
    EXPECT_TRUE(readBool(keys::FirstRun));
    EXPECT_EQ(readInt(keys::StarToSeeVideoAds), 10);
    EXPECT_FLOAT_EQ(readFloat(keys::MusicVolumn), 0.3f);
    EXPECT_FLOAT_EQ(readFloat(keys::SoundVolumn), 1.0f);
    EXPECT_EQ(readInt(trapRecordKey(keys::TrapType, 20, 15), keys::TrapType), -1);
    // Nothing is stored yet, so the default given at the call wins here, while the next read falls
    // back to the key's own 0.
    EXPECT_EQ(readInt(keys::TotalCoinSpent, keys::kTotalCoinSpentClearDefault), 1000);
    EXPECT_EQ(readInt(keys::TotalCoinSpent), 0);
    // A plain key with a non-zero default has to be named in the skip list below, or this loop
    // fails on it.
    for (const KeySpec& spec : keys::kPlainKeys) {
        const std::string name = spec.name;
        if (name == "CheckPoint" || name == "DayCountInARow" || name == "FirstRun" || name == "StarToSeeVideoAds" ||
            name == "MusicVolumn" || name == "SoundVolumn") {
            continue;
        }
        EXPECT_EQ(spec.defaultValue, 0.0) << name;
    }
}

TEST_F(StoredKeysTest, FormattedKeysSpellTheStoredNames)
{
    using namespace game;
    EXPECT_EQ(trapRecordKey(keys::TrapType, 20, 15), "0_20_15_Type");
    EXPECT_EQ(trapRecordKey(keys::TrapLevel, 20, 15), "0_20_15_Level");
    EXPECT_EQ(keyName(keys::HeroLevel, 2), "HeroLevel_2");
    EXPECT_EQ(keyName(keys::ReviveItem, 22), "ReviveItem22");
    EXPECT_EQ(keyName(keys::AchievementUnlocked, 4), "Achievement_Unlocked_4");
    EXPECT_EQ(tileKey(-1, 7), "-1_7");
}

TEST_F(StoredKeysTest, ReadsOfSelectingValuesAreClamped)
{
    using namespace game;
    struct Case {
        const KeySpec& spec;
        int stored;
        int expected;
    };
    const Case cases[] = {
        {keys::SelectedHero, 7, 4},      {keys::SelectedHero, -3, 0},      {keys::CheckPoint, 0, 1},
        {keys::CheckPoint, 5000, 1001},  {keys::FortressLevel, INT_MAX, 9999}, {keys::CoinLeft, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        writeInt(c.spec, c.stored);
        EXPECT_EQ(readInt(c.spec), c.expected) << c.spec.name << " stored " << c.stored;
    }
    // The range comes from the KeySpec passed beside the formatted name, which is how a stored 40
    // reads back as 12.
    writeInt(trapRecordKey(keys::TrapType, 1, 2), 40);
    EXPECT_EQ(readInt(trapRecordKey(keys::TrapType, 1, 2), keys::TrapType), 12);
}

TEST(SaturatingAdd, StopsAtTheIntLimits)
{
    EXPECT_EQ(game::saturatingAdd(INT_MAX - 1, 5), INT_MAX);
    EXPECT_EQ(game::saturatingAdd(INT_MIN + 1, -5), INT_MIN);
    EXPECT_EQ(game::saturatingAdd(40, -2), 38);
}

} // namespace
