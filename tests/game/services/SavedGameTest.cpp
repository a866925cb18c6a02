/*
 * Checks the exchange of saved progress with the host: which keys are sent, in which order and as
 * which type, and how the text that comes back is stored. A recording host takes the place of the
 * platform, so a send can be read back as a list of calls, while savedGamePairs gives the same
 * pairs without sending them. Tile pairs come first, named keys next and one commit call last.
 * Loading runs the other way: each key arrives as text through setLoadedData, which picks the
 * stored type and updates the values the hub keeps in memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using engine::HostArg;
using game::GameManager;

// After the 154 tile pairs, in the order sent.
struct NamedPair {
    const char* key;
    // True if the value goes out through the string call, as the bool keys do with "true" or
    // "false"; otherwise the int call is used.
    bool isText;
};
// Order matters: entry i is compared with the pair at position 154 + i, so a new key must be
// inserted at the place where it is sent.
constexpr NamedPair kNamedPairs[] = {
    {"CoinLeft", false},
    {"StarCount", false},
    {"TotalEnemyKill", false},
    {"Continue_Available", true},
    {"CheckPoint", false},
    {"tutorialCheckpoint", true},
    {"tutorialDone", true},
    {"TutorialGameOver", true},
    {"TutorialShoot", true},
    {"TutorialTrap", true},
    {"TutorialUpgrade", true},
    {"Achievement_Unlocked_0", true},
    {"Achievement_Unlocked_1", true},
    {"Achievement_Unlocked_2", true},
    {"Achievement_Unlocked_3", true},
    {"Achievement_Unlocked_4", true},
    {"LunetUnlocked", true},
    {"TotalClearCount", false},
    {"TotalCoinSpent", false},
    {"FravikLevel", false},
    {"TobbleLevel", false},
    {"HeroLevel_0", false},
    {"HeroLevel_1", false},
    {"HeroLevel_2", false},
    {"HeroLevel_3", false},
    {"HeroLevel_4", false},
    {"Achievement_0", false},
    {"Achievement_1", false},
    {"Achievement_2", false},
    {"Achievement_3", false},
    {"Achievement_4", false},
};

class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.open("bh-saved"));
        auto host = std::make_unique<engine::RecordingHost>();
        // Taken before the bridge becomes the owner; the pointer is dead once TearDown installs
        // null.
        host_ = host.get();
        engine::HostBridge::install(std::move(host));
        // The hub is recreated after the store and the host are in place, so it starts with this
        // test's own.
        GameManager::destroyInstanceForTests();
        hub_ = GameManager::getInstance();
    }
    void TearDown() override
    {
        engine::HostBridge::install(nullptr);
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        scratch_.close();
    }

    engine::KeyValueStore& store() { return *engine::KeyValueStore::getInstance(); }

    // What the host received, as "key=value" texts (ints bare, texts quoted), then the commit.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const engine::HostCall& call : host_->calls()) {
            if (call.method == "setIntForSavedGame") {
                // The signature names the Java parameter types, here a String and an int with no
                // result; a mismatch would keep the platform from finding the method.
                EXPECT_EQ(call.signature, "(Ljava/lang/String;I)V");
                // std::get throws if the argument has another type, so a number sent as text fails
                // here instead of being printed alike.
                out.push_back(std::get<std::string>(call.args[0]) + "=" + std::to_string(std::get<int>(call.args[1])));
            } else if (call.method == "setStringForSavedGame") {
                EXPECT_EQ(call.signature, "(Ljava/lang/String;Ljava/lang/String;)V");
                out.push_back(std::get<std::string>(call.args[0]) + "=\"" + std::get<std::string>(call.args[1]) + "\"");
            } else {
                // Other calls are kept with their signature, so the commit appears as
                // "saveGame()V".
                out.push_back(call.method + call.signature);
            }
        }
        return out;
    }

    testsupport::ScratchStore scratch_;
    engine::RecordingHost* host_ = nullptr;
    GameManager* hub_ = nullptr;
};

TEST_F(SavedGameTest, FreshInstallSendsTheTileWalkThenTheNamedKeysThenCommits)
{
    hub_->saveGameData();
    const std::vector<std::string> calls = sent();
    // 11 rows * 7 columns * 2 values = 154 tile pairs, then 31 named pairs and the commit. A wrong
    // count stops the test before the list is indexed.
    ASSERT_EQ(calls.size(), 186u);

    // Rows 23 down to 13, columns 19 to 25 in each: kind -1 and level 0 everywhere.
    size_t at = 0;
    for (int row = 23; row >= 13; --row) {
        for (int column = 19; column <= 25; ++column) {
            // Column comes before row, so the first tile is "0_19_23".
            const std::string tile = "0_" + std::to_string(column) + "_" + std::to_string(row);
            EXPECT_EQ(calls[at++], tile + "_Type=-1");
            EXPECT_EQ(calls[at++], tile + "_Level=0");
        }
    }
    ASSERT_EQ(at, 154u);
    // On an empty store not everything is zero: CheckPoint starts at 1, and the tutorial flags are
    // sent as true.
    const std::vector<std::string> expected = {
        "CoinLeft=0", "StarCount=0", "TotalEnemyKill=0", "Continue_Available=\"false\"", "CheckPoint=1",
        "tutorialCheckpoint=\"true\"", "tutorialDone=\"true\"", "TutorialGameOver=\"true\"",
        "TutorialShoot=\"true\"", "TutorialTrap=\"true\"", "TutorialUpgrade=\"true\"",
        "Achievement_Unlocked_0=\"false\"", "Achievement_Unlocked_1=\"false\"", "Achievement_Unlocked_2=\"false\"",
        "Achievement_Unlocked_3=\"false\"", "Achievement_Unlocked_4=\"false\"", "LunetUnlocked=\"false\"",
        "TotalClearCount=0", "TotalCoinSpent=0", "FravikLevel=0", "TobbleLevel=0", "HeroLevel_0=0",
        "HeroLevel_1=0", "HeroLevel_2=0", "HeroLevel_3=0", "HeroLevel_4=0", "Achievement_0=0",
        "Achievement_1=0", "Achievement_2=0", "Achievement_3=0", "Achievement_4=0", "saveGame()V",
    };
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 154, calls.end()), expected);
    // Sending writes nothing here.
    EXPECT_TRUE(store().keys().size() <= 1u);
}

TEST_F(SavedGameTest, StoredProgressIsSentAsStoredAndCoinsNever)
{
    store().setIntegerForKey("0_21_20_Type", 3);
    store().setIntegerForKey("0_21_20_Level", 7);
    store().setIntegerForKey("0_25_13_Type", 44); // out of range stays as stored; the battle checks it
    store().setIntegerForKey("0_18_20_Type", 5);  // outside the trap area: not sent
    // Stored coins are deliberately not zero, so the 0 expected below shows that the real amount
    // is held back.
    store().setIntegerForKey("CoinLeft", 999);
    store().setIntegerForKey("StarCount", 12);
    store().setBoolForKey("Continue_Available", true);
    store().setIntegerForKey("CheckPoint", 37);
    store().setBoolForKey("Achievement_Unlocked_2", true);
    store().setBoolForKey("LunetUnlocked", true);
    store().setIntegerForKey("HeroLevel_3", 5);
    store().setIntegerForKey("Achievement_4", 9);

    const std::vector<game::SavedGamePair> pairs = hub_->savedGamePairs();
    ASSERT_EQ(pairs.size(), 185u);
    // Finds a pair by key and gives its value as text whichever type it has. A key that is absent
    // gives a mark of its own, so it can't be mistaken for one sent as 0.
    const auto value = [&pairs](const std::string& key) {
        for (const game::SavedGamePair& pair : pairs) {
            if (pair.key == key) {
                return pair.isText ? pair.text : std::to_string(pair.number);
            }
        }
        return std::string("<not sent>");
    };
    EXPECT_EQ(value("0_21_20_Type"), "3");
    EXPECT_EQ(value("0_21_20_Level"), "7");
    EXPECT_EQ(value("0_25_13_Type"), "44");
    EXPECT_EQ(value("0_18_20_Type"), "<not sent>");
    EXPECT_EQ(value("CoinLeft"), "0");
    EXPECT_EQ(value("StarCount"), "12");
    EXPECT_EQ(value("Continue_Available"), "true");
    EXPECT_EQ(value("CheckPoint"), "37");
    EXPECT_EQ(value("Achievement_Unlocked_2"), "true");
    EXPECT_EQ(value("Achievement_Unlocked_3"), "false");
    EXPECT_EQ(value("LunetUnlocked"), "true");
    EXPECT_EQ(value("HeroLevel_3"), "5");
    EXPECT_EQ(value("Achievement_4"), "9");
    // Checks position and type as well as presence, which the lookups by name above would not
    // notice.
    for (size_t i = 0; i < std::size(kNamedPairs); ++i) {
        EXPECT_EQ(pairs[154 + i].key, kNamedPairs[i].key);
        EXPECT_EQ(pairs[154 + i].isText, kNamedPairs[i].isText) << kNamedPairs[i].key;
    }
}

TEST_F(SavedGameTest, WithoutTheSavedGameMethodsNothingReachesTheHost)
{
    // The host now offers just one unrelated method, so saving and loading must each notice that
    // theirs is missing and make no call.
    host_->setMethods({"showUnityAdsVideo"});
    hub_->saveGameData();
    hub_->loadGameData();
    EXPECT_TRUE(host_->calls().empty());
    // With the methods back the same hub calls out again, so the earlier answer was not
    // remembered.
    host_->setHasAllMethods();
    hub_->loadGameData();
    EXPECT_EQ(sent(), std::vector<std::string>{"loadGame()V"});
}

TEST_F(SavedGameTest, LoadedValuesAreStoredAsTheirText)
{
    struct Case {
        const char* value;
        bool isBool;
        int stored; // the bool as 0/1
    };
    // Only the exact lower-case words become bools; "True" is read as a number and gives 0.
    // Numbers are read from the front: a leading space and a sign are accepted, reading stops at
    // the first other character ("7x" gives 7), and no digits at all gives 0.
    const Case cases[] = {
        {"true", true, 1},     {"false", true, 0},  {"True", false, 0}, {"-12", false, -12},
        {"", false, 0},        {"7x", false, 7},    {"37", false, 37},  {"+3", false, 3},
        {"-", false, 0},       {"x7", false, 0},    {" 42", false, 42}, {"2147483647", false, 2147483647},
        {"-2147483648", false, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.value + "'");
        // A value no row expects, and an int, so both the number and the type found afterwards
        // must come from the load.
        store().setIntegerForKey("Loaded", 555);
        hub_->setLoadedData("Loaded", c.value);
        ASSERT_TRUE(store().typeForKey("Loaded").has_value());
        EXPECT_EQ(*store().typeForKey("Loaded") == engine::StoreType::Bool, c.isBool);
        EXPECT_EQ(store().getIntegerForKey("Loaded"), c.stored);
    }
    // A number outside int is damage: logged, and the stored value stays.
    for (const char* huge : {"99999999999", "-2147483649", "99999999999999999999999"}) {
        SCOPED_TRACE(huge);
        store().setIntegerForKey("CheckPoint", 37);
        const engine::ScopedLogCapture log;
        hub_->setLoadedData("CheckPoint", huge);
        EXPECT_EQ(store().getIntegerForKey("CheckPoint"), 37);
        EXPECT_TRUE(log.contains("out of range"));
    }
    // A missing value reads as no number.
    hub_->setLoadedData("Nothing", nullptr);
    // The default of 9 would come back if nothing had been stored, so 0 proves that the key was
    // written.
    EXPECT_EQ(store().getIntegerForKey("Nothing", 9), 0);
}

TEST_F(SavedGameTest, LoadedPairsKeepTheirKeysAndRefreshWhatTheHubMirrors)
{
    const engine::ScopedLogCapture log;
    hub_->setLoadedData("TutorialShoot", "true");
    hub_->setLoadedData("CoinLeft", "no number");
    // Quotes and SQL words in a key must be taken as plain characters: the value is found again
    // under exactly this name, and the rows stored before it are still there.
    hub_->setLoadedData("x'); DROP TABLE kv; --", "5");
    hub_->setLoadedData("StarCount", "12");
    hub_->setLoadedData("VideoPlayTime", "1797813021");
    // A null key has to be survived without disturbing the pairs already loaded.
    hub_->setLoadedData(nullptr, "1");

    EXPECT_TRUE(store().getBoolForKey("TutorialShoot"));
    EXPECT_TRUE(store().hasKey("CoinLeft"));
    EXPECT_EQ(store().getIntegerForKey("CoinLeft", 9), 0);
    EXPECT_EQ(store().getIntegerForKey("x'); DROP TABLE kv; --"), 5);
    EXPECT_TRUE(store().getBoolForKey("TutorialShoot"));
    // The hub keeps these two in memory as well, so loading must refresh them and not only the
    // store.
    EXPECT_EQ(hub_->starCount, 12);
    EXPECT_EQ(hub_->videoPlayTime, 1797813021);
    EXPECT_TRUE(log.contains("setLoadedData: TutorialShoot, true"));
    EXPECT_TRUE(log.contains("setLoadedData: CoinLeft, no number"));
}

TEST_F(SavedGameTest, CoordinateKeyTruncatesTowardZero)
{
    // The fraction is cut off, not rounded: 19.9 gives 19. Below zero this differs from rounding
    // down, as -0.5 gives 0 without a minus sign and -1.7 gives -1, not -2.
    EXPECT_EQ(GameManager::GetCoordinateKey(engine::Vec2{19.9f, 23.2f}), "19_23");
    EXPECT_EQ(GameManager::GetCoordinateKey(engine::Vec2{-0.5f, -1.7f}), "0_-1");
}

} // namespace
