/*
 * Exercises a typed key-value store kept in one SQLite file with a write-ahead journal:
 * conversions, persistence, crash survival, recovery from unusable files and the script commands
 * built on it. Each test gets its own temporary folder and one unopened store, which it opens on
 * that folder. The corrupt-file tests first plant a bad file under the store's name, then open the
 * store over it. The script tests run text through a fresh runner that shares the fixture's store.
 * Log captures check how often, and with what words, the store reports a problem.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreScriptCommands.h"

#include <rapidjson/document.h>

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::StoreType;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "bh-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The store is closed before its folder goes, so it has no files open there. The
        // error_code form keeps a failed clean-up from throwing.
        store_.close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The journal sits beside this file under the same name plus "-wal".
    std::string file() const { return (fs::path(dir_) / "store.sqlite").string(); }

    // Replaces whatever the file held before; the tests use this to overwrite a good store with
    // garbage.
    void writeFile(const std::string& path, const std::string& bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // A missing file reads as an empty string, the same as an empty one.
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> corruptFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (name.rfind("store.sqlite.corrupt-", 0) == 0) {
                names.push_back(name);
            }
        }
        // Sorting puts a moved database before its own "-wal" companion, because the shorter name
        // is a prefix of the longer. Callers rely on that when they take the first entry.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Makes a real SQLite file holding whatever SQL gives it.
    void makeDatabase(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    std::string dir_;
    KeyValueStore store_;
};

// Compares representations, because == calls 0.0 and -0.0 equal and would hide a lost sign.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(KeyValueStoreTest, MissingKeysAnswerDefaults)
{
    ASSERT_TRUE(store_.open(dir_));
    EXPECT_FALSE(store_.hasKey("none"));
    EXPECT_FALSE(store_.typeForKey("none").has_value());
    EXPECT_FALSE(store_.getBoolForKey("none"));
    EXPECT_EQ(store_.getIntegerForKey("none"), 0);
    EXPECT_EQ(store_.getFloatForKey("none"), 0.0f);
    EXPECT_EQ(store_.getDoubleForKey("none"), 0.0);
    // The second argument replaces the built-in default of false or zero.
    EXPECT_TRUE(store_.getBoolForKey("none", true));
    EXPECT_EQ(store_.getIntegerForKey("none", -42), -42);
    EXPECT_EQ(store_.getFloatForKey("none", 1.5f), 1.5f);
    EXPECT_EQ(store_.getDoubleForKey("none", -2.25), -2.25);
}

TEST_F(KeyValueStoreTest, BeforeOpenGettersAnswerDefaultsAndSettersWarnOnce)
{
    engine::ScopedLogCapture capture;
    store_.setIntegerForKey("Coins", 5);
    store_.setBoolForKey("Music", true);
    EXPECT_EQ(store_.getIntegerForKey("Coins", 9), 9);
    EXPECT_FALSE(store_.hasKey("Coins"));
    store_.flush();
    // Two sets, two reads and a flush leave a single line: the second set adds none, and neither
    // do the reads or the flush.
    ASSERT_EQ(capture.lines().size(), 1u);

    // Nothing set while closed reaches the file.
    ASSERT_TRUE(store_.open(dir_));
    EXPECT_FALSE(store_.hasKey("Coins"));
    store_.close();
    store_.setIntegerForKey("Coins", 5);
    // The same capture is still running, so the total goes from 1 to 2. Closing the store has made
    // the warning due again.
    EXPECT_EQ(capture.lines().size(), 2u) << "a new closed period warns again";
}

// One stored value and what each of the four getters must make of it. The setter writes under the
// key "k", which all cases share.
struct CrossTypeCase {
    const char* name;
    std::function<void(KeyValueStore&)> set;
    StoreType type;
    bool asBool;
    int asInteger;
    float asFloat;
    double asDouble;
};

TEST_F(KeyValueStoreTest, ValuesConvertNumericallyAcrossTypes)
{
    // INT_MAX needs 31 significant bits and a float has 24, so 2147483647 reads as 2147483648.0f.
    // Fractions are cut toward zero, so -2.9f gives -2, yet -0.5 is true as a bool because only
    // zero is false. Out-of-range values stop at the limit: 1e300 reads as INT_MAX and as FLT_MAX,
    // not as infinity.
    const CrossTypeCase cases[] = {
        {"bool true", [](KeyValueStore& s) { s.setBoolForKey("k", true); }, StoreType::Bool, true, 1, 1.0f, 1.0},
        {"bool false", [](KeyValueStore& s) { s.setBoolForKey("k", false); }, StoreType::Bool, false, 0, 0.0f, 0.0},
        {"int", [](KeyValueStore& s) { s.setIntegerForKey("k", -7); }, StoreType::Integer, true, -7, -7.0f, -7.0},
        {"int zero", [](KeyValueStore& s) { s.setIntegerForKey("k", 0); }, StoreType::Integer, false, 0, 0.0f, 0.0},
        {"int max", [](KeyValueStore& s) { s.setIntegerForKey("k", INT_MAX); }, StoreType::Integer, true, INT_MAX,
         2147483648.0f, 2147483647.0},
        {"int min", [](KeyValueStore& s) { s.setIntegerForKey("k", INT_MIN); }, StoreType::Integer, true, INT_MIN,
         -2147483648.0f, -2147483648.0},
        {"float", [](KeyValueStore& s) { s.setFloatForKey("k", 2.75f); }, StoreType::Float, true, 2, 2.75f, 2.75},
        {"negative float truncates toward zero", [](KeyValueStore& s) { s.setFloatForKey("k", -2.9f); },
         StoreType::Float, true, -2, -2.9f, static_cast<double>(-2.9f)},
        {"small double is true but int zero", [](KeyValueStore& s) { s.setDoubleForKey("k", -0.5); },
         StoreType::Double, true, 0, -0.5f, -0.5},
        {"double narrows to nearest float", [](KeyValueStore& s) { s.setDoubleForKey("k", 0.1); }, StoreType::Double,
         true, 0, 0.1f, 0.1},
        {"whole double reads as exact int", [](KeyValueStore& s) { s.setDoubleForKey("k", -123456789.0); },
         StoreType::Double, true, -123456789, -123456789.0f, -123456789.0},
        {"huge double clamps to int range", [](KeyValueStore& s) { s.setDoubleForKey("k", 1e300); },
         StoreType::Double, true, INT_MAX, FLT_MAX, 1e300},
        {"huge negative double clamps", [](KeyValueStore& s) { s.setDoubleForKey("k", -1e300); }, StoreType::Double,
         true, INT_MIN, -FLT_MAX, -1e300},
    };
    ASSERT_TRUE(store_.open(dir_));
    for (const CrossTypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(store_);
        EXPECT_EQ(store_.typeForKey("k"), c.type);
        // The default passed is the opposite of the expected value, so a getter that fell back to
        // it would fail. The 99 below does the same for the numbers.
        EXPECT_EQ(store_.getBoolForKey("k", !c.asBool), c.asBool);
        EXPECT_EQ(store_.getIntegerForKey("k", 99), c.asInteger);
        EXPECT_EQ(store_.getFloatForKey("k", 99.0f), c.asFloat);
        EXPECT_EQ(store_.getDoubleForKey("k", 99.0), c.asDouble);
    }
}

TEST_F(KeyValueStoreTest, FloatsAndDoublesRoundTripBitForBitAcrossReopen)
{
    // 16777217 is 2^24 + 1, one more than a float can hold exactly, so the literal itself is
    // already 16777216.0f. The store has to return that value, not the digits written here.
    const float floats[] = {0.1f, 1.0f / 3.0f, -0.0f, FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), 16777217.0f};
    // 9007199254740993 is 2^53 + 1 and likewise becomes 9007199254740992 before it is stored.
    const double doubles[] = {0.1, std::numbers::pi, -0.0, DBL_MAX, std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::infinity(), 9007199254740993.0};
    ASSERT_TRUE(store_.open(dir_));
    for (size_t i = 0; i < std::size(floats); ++i) {
        store_.setFloatForKey("f" + std::to_string(i), floats[i]);
    }
    for (size_t i = 0; i < std::size(doubles); ++i) {
        store_.setDoubleForKey("d" + std::to_string(i), doubles[i]);
    }
    // NaN needs care of its own, since SQLite turns a NaN bound as a real number into NULL. It is
    // later checked with isnan, because its exact bits are not promised.
    store_.setDoubleForKey("nan", std::nan(""));
    store_.setFloatForKey("nanf", std::nanf(""));

    // The first pass reads in the session that wrote the values, the second after a close and
    // reopen, which shows that they came back from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same session" : "after reopen");
        for (size_t i = 0; i < std::size(floats); ++i) {
            EXPECT_TRUE(sameBits(store_.getFloatForKey("f" + std::to_string(i)), floats[i])) << floats[i];
        }
        for (size_t i = 0; i < std::size(doubles); ++i) {
            EXPECT_TRUE(sameBits(store_.getDoubleForKey("d" + std::to_string(i)), doubles[i])) << doubles[i];
        }
        EXPECT_TRUE(std::isnan(store_.getDoubleForKey("nan")));
        EXPECT_TRUE(std::isnan(store_.getFloatForKey("nanf")));
        // The key exists, so the default of 5 is not used; NaN as an integer is 0.
        EXPECT_EQ(store_.getIntegerForKey("nan", 5), 0);
        store_.close();
        ASSERT_TRUE(store_.open(dir_));
    }
}

TEST_F(KeyValueStoreTest, KeysAreDataNotSql)
{
    // The embedded nul needs the explicit length of 10, or the string would end after "nul". The
    // plain "nul" key is there to collide with it if the store cut keys at the zero byte: they
    // hold 5 and 6.
    const std::string keys[] = {
        "a'); DROP TABLE kv;--",
        "x\" OR 1=1 --",
        "",
        "한글 キー",
        std::string("nul\0inside", 10),
        "nul",
        std::string(10000, 'k'),
        "%s%n%d",
    };
    ASSERT_TRUE(store_.open(dir_));
    for (size_t i = 0; i < std::size(keys); ++i) {
        // Counting from 1 keeps every stored value apart from the 0 that a missing key returns.
        store_.setIntegerForKey(keys[i], static_cast<int>(i) + 1);
    }
    store_.close();
    ASSERT_TRUE(store_.open(dir_));
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(store_.hasKey(keys[i]));
        EXPECT_EQ(store_.getIntegerForKey(keys[i]), static_cast<int>(i) + 1);
    }
    // The first key begins with a and a quote; it must not have been cut there.
    EXPECT_FALSE(store_.hasKey("a"));
}

TEST_F(KeyValueStoreTest, SettingAnotherTypeReplacesTheValue)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setIntegerForKey("Level", 12);
    store_.setFloatForKey("Level", 0.5f);
    EXPECT_EQ(store_.typeForKey("Level"), StoreType::Float);
    EXPECT_EQ(store_.getFloatForKey("Level"), 0.5f);
    // This is 0.5 cut to 0. The earlier integer 12 is gone and not kept beside the float.
    EXPECT_EQ(store_.getIntegerForKey("Level"), 0);
}

TEST_F(KeyValueStoreTest, ValuesPersistAcrossInstances)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setBoolForKey("Music", true);
    store_.setIntegerForKey("CoinLeft", 1234567);
    store_.setFloatForKey("Volume", 0.35f);
    store_.setDoubleForKey("LastVideoTime", 1798243200.5);
    store_.close();

    // Opened only after store_ is closed, because an open store keeps a second one out.
    KeyValueStore other;
    ASSERT_TRUE(other.open(dir_));
    EXPECT_EQ(other.path(), file());
    EXPECT_TRUE(other.getBoolForKey("Music"));
    EXPECT_EQ(other.getIntegerForKey("CoinLeft"), 1234567);
    EXPECT_EQ(other.getFloatForKey("Volume"), 0.35f);
    EXPECT_EQ(other.getDoubleForKey("LastVideoTime"), 1798243200.5);
    EXPECT_TRUE(corruptFiles().empty());
}

TEST_F(KeyValueStoreTest, EverySetSurvivesAKilledProcessWithoutFlush)
{
    constexpr int kValues = 200;
    // Carries one byte from the child once all its sets are done, so the parent does not kill it
    // too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        KeyValueStore store;
        if (!store.open(dir_)) {
            _exit(3);
        }
        for (int i = 0; i < kValues; ++i) {
            store.setIntegerForKey("int" + std::to_string(i), i * 7);
        }
        store.setBoolForKey("bool", true);
        store.setFloatForKey("float", 0.1f);
        store.setDoubleForKey("double", 0.2);
        const char done = 'x';
        if (write(ready[1], &done, 1) != 1) {
            _exit(4);
        }
        // The child stays alive with its store open, so that neither close nor a destructor runs
        // before the kill.
        for (;;) {
            pause();
        }
    }
    // The parent must drop its copy of the write end. Otherwise the read below would block forever
    // if the child died early, instead of returning 0.
    close(ready[1]);
    char done = 0;
    const ssize_t got = read(ready[0], &done, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Checked only after the kill and the wait, so a failure here leaves no child behind.
    ASSERT_EQ(got, 1) << "child failed before setting values";
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(store_.open(dir_));
    for (int i = 0; i < kValues; ++i) {
        // The default is -1 because the first value is 0 * 7 = 0, which a missing key would also
        // return without it.
        ASSERT_EQ(store_.getIntegerForKey("int" + std::to_string(i), -1), i * 7) << i;
    }
    EXPECT_TRUE(store_.getBoolForKey("bool"));
    EXPECT_EQ(store_.getFloatForKey("float"), 0.1f);
    EXPECT_EQ(store_.getDoubleForKey("double"), 0.2);
}

TEST_F(KeyValueStoreTest, FlushFoldsTheJournalIntoTheFile)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setIntegerForKey("CoinLeft", 77);
    // The set is already committed at this point, but to the journal.
    EXPECT_GT(fs::file_size(file() + "-wal"), 0u);
    store_.flush();
    // The journal is cut to zero length and not deleted; file_size would throw on a missing file.
    EXPECT_EQ(fs::file_size(file() + "-wal"), 0u);

    // The main file alone now holds the value.
    const std::string copyDir = dir_ + "/copy";
    fs::create_directory(copyDir);
    // The journal is left out on purpose, so the value can only come from the main file.
    fs::copy_file(file(), copyDir + "/store.sqlite");
    KeyValueStore copy;
    ASSERT_TRUE(copy.open(copyDir));
    EXPECT_EQ(copy.getIntegerForKey("CoinLeft"), 77);
}

struct CorruptCase {
    const char* name;
    std::function<void(KeyValueStoreTest&)> make;
};

// Each helper plants one kind of unusable file under the store's name. They are public because the
// test takes pointers to them, which C++ does not allow for protected members of a base class.
class KeyValueStoreCorruptTest : public KeyValueStoreTest {
public:
    void makeGarbage() { writeFile(file(), "this is not a database, just some bytes in the way\n"); }
    void makeGarbageWithJournal()
    {
        makeGarbage();
        writeFile(file() + "-wal", "stale journal");
    }
    // A real database with the expected table name, but without the type column that
    // makeDamagedPages creates.
    void makeWrongColumns() { makeDatabase("CREATE TABLE kv (key TEXT PRIMARY KEY, value)"); }
    // A real database with no kv table at all.
    void makeForeignTable() { makeDatabase("CREATE TABLE scores (name TEXT, points INTEGER)"); }
    void makeDamagedPages()
    {
        makeDatabase("CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                     "INSERT INTO kv VALUES ('a', 1, 1);");
        // Keep the valid header, wreck every page after the first.
        std::string bytes = readFile(file());
        // The first page, 4096 bytes at SQLite's default size, holds the header and the schema.
        // The table and its key index have their root pages after it, so the file looks right
        // until the rows are read.
        for (size_t i = 4096; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(0xA5);
        }
        bytes.append(4096, static_cast<char>(0x5A));
        writeFile(file(), bytes);
    }
};

TEST_F(KeyValueStoreCorruptTest, UnusableFileIsMovedAsideAndAFreshStoreStarts)
{
    const std::vector<std::pair<const char*, void (KeyValueStoreCorruptTest::*)()>> cases = {
        {"garbage", &KeyValueStoreCorruptTest::makeGarbage},
        {"garbage with journal", &KeyValueStoreCorruptTest::makeGarbageWithJournal},
        {"wrong columns", &KeyValueStoreCorruptTest::makeWrongColumns},
        {"foreign table", &KeyValueStoreCorruptTest::makeForeignTable},
        {"damaged pages", &KeyValueStoreCorruptTest::makeDamagedPages},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Empties the folder between cases, so the moved files found later come from this case
        // only.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            fs::remove_all(entry.path());
        }
        (this->*make)();
        // Taken before the open, which renames the file and puts a new one in its place.
        const std::string original = readFile(file());
        const bool hadJournal = fs::exists(file() + "-wal");

        engine::ScopedLogCapture capture;
        ASSERT_TRUE(store_.open(dir_));
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("moved aside"));

        const std::vector<std::string> moved = corruptFiles();
        ASSERT_FALSE(moved.empty());
        // A plain comparison instead of EXPECT_EQ keeps binary contents out of the failure
        // message.
        EXPECT_TRUE(readFile(dir_ + "/" + moved.front()) == original) << "the old file is kept as it was";
        if (hadJournal) {
            // The journal moves along under the matching name. Left where it was, it would sit
            // beside the fresh database as if it belonged to it.
            EXPECT_EQ(readFile(dir_ + "/" + moved.front() + "-wal"), "stale journal");
        }

        // The damaged-pages case did store a row under "a"; recovery starts empty and does not
        // salvage it.
        EXPECT_FALSE(store_.hasKey("a"));
        store_.setIntegerForKey("a", 3);
        store_.close();
        ASSERT_TRUE(store_.open(dir_));
        EXPECT_EQ(store_.getIntegerForKey("a"), 3);
        // store_ is reused by the next case, which needs the folder free of open files.
        store_.close();
    }
}

TEST_F(KeyValueStoreCorruptTest, SecondRecoveryInTheSameSecondKeepsBothFiles)
{
    makeGarbage();
    ASSERT_TRUE(store_.open(dir_));
    store_.close();
    // Overwrites the fresh store that the first recovery made, so the next open has to recover
    // again.
    writeFile(file(), "second garbage");
    ASSERT_TRUE(store_.open(dir_));
    const std::vector<std::string> moved = corruptFiles();
    // Names may share a second; neither recovery overwrote the other.
    std::vector<std::string> contents;
    for (const std::string& name : moved) {
        // Companion files of a moved database are skipped, which leaves one entry per recovery.
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) {
            contents.push_back(readFile(dir_ + "/" + name));
        }
    }
    // Sorted by content, because the order of the names says nothing firm about which came first.
    // "second" sorts before "this".
    std::sort(contents.begin(), contents.end());
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0], "second garbage");
    EXPECT_EQ(contents[1].rfind("this is not a database", 0), 0u);
}

TEST_F(KeyValueStoreTest, StoreHeldByAnotherProcessIsLeftAlone)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setIntegerForKey("CoinLeft", 40);
    store_.getIntegerForKey("CoinLeft");

    // A second store object in this process stands in for the other process.
    KeyValueStore second;
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(second.open(dir_));
    EXPECT_TRUE(capture.contains("in use"));
    // A busy file is not a broken one: moving it aside would take the data from under its current
    // owner.
    EXPECT_TRUE(corruptFiles().empty());
    EXPECT_EQ(store_.getIntegerForKey("CoinLeft"), 40);
    store_.close();
    ASSERT_TRUE(second.open(dir_));
    EXPECT_EQ(second.getIntegerForKey("CoinLeft"), 40);
}

TEST_F(KeyValueStoreTest, UnopenableDirectoryLogsAndAnswersDefaults)
{
    writeFile(dir_ + "/plain-file", "x");
    // One folder whose parent does not exist, and one path that is a file and not a folder.
    const std::string places[] = {dir_ + "/missing/deeper", dir_ + "/plain-file"};
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        engine::ScopedLogCapture capture;
        EXPECT_FALSE(store_.open(place));
        EXPECT_FALSE(store_.isOpen());
        EXPECT_EQ(capture.lines().size(), 1u);
        store_.setIntegerForKey("CoinLeft", 5);
        EXPECT_EQ(store_.getIntegerForKey("CoinLeft", 8), 8);
        // One line from the failed open and one from the set. The second place logs both again
        // without a close in between, so a failed open also makes the closed-store warning due
        // again.
        EXPECT_EQ(capture.lines().size(), 2u);
    }
    // A failed open does not create the folders it lacked.
    EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

class StoreScriptCommandsTest : public KeyValueStoreTest {
protected:
    // Runs a script and returns the runner's result, which the tests expect to be 0 on success and
    // 1 on failure. Each call builds a new runner, so only store_ carries anything from one script
    // to the next.
    int run(const std::string& text)
    {
        engine::ScriptRunner runner;
        engine::registerStoreScriptCommands(runner, store_);
        runner.loadText(text, "store.script");
        return runner.run();
    }
};

TEST_F(StoreScriptCommandsTest, SetValuesKeepTheirTypeAndExpectComparesByIt)
{
    ASSERT_TRUE(store_.open(dir_));
    // The expected text is read in the stored type. For Volume that matters: 0.1f widened to
    // double is about 0.100000001, which would not equal the double 0.1.
    EXPECT_EQ(run("set-store Music bool true\n"
                  "set-store CoinLeft int -12\n"
                  "set-store Volume float 0.1\n"
                  "set-store LastVideoTime double 1798243200.25\n"
                  "expect-store Music 1\n"
                  "expect-store CoinLeft -12\n"
                  "expect-store Volume 0.1\n"
                  "expect-store LastVideoTime 1798243200.25\n"),
              0);
    EXPECT_EQ(store_.typeForKey("Music"), StoreType::Bool);
    EXPECT_EQ(store_.typeForKey("CoinLeft"), StoreType::Integer);
    EXPECT_EQ(store_.typeForKey("Volume"), StoreType::Float);
    EXPECT_EQ(store_.getFloatForKey("Volume"), 0.1f);
    EXPECT_EQ(store_.getDoubleForKey("LastVideoTime"), 1798243200.25);
}

TEST_F(StoreScriptCommandsTest, BadLinesFailTheScriptWithAReason)
{
    // 3000000000 is above 2147483647 and is refused, not clamped as an oversized stored double is
    // when read. The double 0.1 is reported with 17 significant digits, enough to tell any two
    // doubles apart, hence 0.10000000000000001.
    const struct {
        const char* script;
        const char* reason;
    } cases[] = {
        {"expect-store Missing 1", "nothing is stored under Missing"},
        {"set-store A int 5\nexpect-store A 6", "A is int 5, expected 6"},
        {"set-store A double 0.1\nexpect-store A 0.1000001", "A is double 0.10000000000000001, expected 0.1000001"},
        {"set-store A bool true\nexpect-store A false", "A is bool true, expected false"},
        {"set-store A float 1\nexpect-store A one", "A holds a float and one is not one"},
        {"set-store A bool maybe", "a bool is"},
        {"set-store A int 3000000000", "not a 32-bit integer"},
        {"set-store A int 12abc", "not a 32-bit integer"},
        {"set-store A double", "expects KEY"},
        {"set-store A text hi", "the type is"},
        {"expect-store A", "expects KEY VALUE"},
    };
    ASSERT_TRUE(store_.open(dir_));
    // The store stays open across the cases, so a value set under A remains until another case
    // replaces it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        engine::ScopedLogCapture capture;
        EXPECT_EQ(run(c.script), 1);
        EXPECT_TRUE(capture.contains(c.reason)) << (capture.lines().empty() ? "" : capture.lines().back());
    }

    store_.close();
    engine::ScopedLogCapture capture;
    // A direct set on a closed store only logs a warning; through a script it must also fail the
    // run.
    EXPECT_EQ(run("set-store A int 1"), 1);
    EXPECT_TRUE(capture.contains("not open"));
}

TEST_F(StoreScriptCommandsTest, DumpListsEveryValueByKey)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setBoolForKey("Music", false);
    store_.setIntegerForKey("quote\"key", 7);
    store_.setDoubleForKey("Time", 0.5);
    // JSON has no NaN or infinity: they are written as strings.
    store_.setFloatForKey("Speed", std::numeric_limits<float>::quiet_NaN());
    store_.setDoubleForKey("Far", std::numeric_limits<double>::infinity());
    store_.setFloatForKey("Deep", -std::numeric_limits<float>::infinity());
    // No script is loaded: registering the commands is enough to add the "store" section to the
    // dump.
    engine::ScriptRunner runner;
    engine::registerStoreScriptCommands(runner, store_);
    rapidjson::Document dump;
    // Parse copies the strings it keeps, so the temporary text may go away after this line.
    dump.Parse(runner.dumpJson().c_str());
    ASSERT_FALSE(dump.HasParseError());
    ASSERT_TRUE(dump.HasMember("store"));
    const rapidjson::Value& values = dump["store"];
    // One member for each of the six values set above.
    ASSERT_EQ(values.MemberCount(), 6u);
    EXPECT_STREQ(values["Speed"].GetString(), "NaN");
    EXPECT_STREQ(values["Far"].GetString(), "Infinity");
    EXPECT_STREQ(values["Deep"].GetString(), "-Infinity");
    EXPECT_TRUE(values["Music"].IsBool());
    EXPECT_FALSE(values["Music"].GetBool());
    // The quote in the key has to be escaped in the text for the parser to give the same key back.
    EXPECT_EQ(values["quote\"key"].GetInt(), 7);
    EXPECT_EQ(values["Time"].GetDouble(), 0.5);
}

} // namespace
