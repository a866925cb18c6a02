/*
 * Checks which table of 60 texts a LanguageManager loads for a language code, a setter, the
 * environment or an override, and what it answers for a bad table or key. The fixture points the
 * FileUtils singleton at the JSON tables in the source tree and puts the former root and search
 * paths back afterwards, because that lookup is shared by the whole process. Tests of the tables
 * build their own LanguageManager and read it by key, while the last test goes through the shared
 * instance and so destroys it first. Log captures tell a proper load from a fallback where the
 * texts alone would look the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>
#include <fstream>
#include <optional>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "game/text/LanguageManager.h"

namespace {

using game::LanguageManager;

const std::string kSourceTables = std::string(BH_TEST_FIXTURE_DIR) + "/../../assets/files";

// Reads the tables from the source tree through the "Language" search path, as the game does.
class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_ = engine::FileUtils::getInstance();
        // Root and paths must be saved before useAssetRoot(), which wipes the search paths.
        oldRoot_ = files_->getAssetRoot();
        oldPaths_ = files_->getSearchPaths();
        useAssetRoot(kSourceTables);
    }
    void TearDown() override
    {
        // Passing false leaves "Language" out, so the saved paths go back in their old order with
        // no extra entry before them.
        useAssetRoot(oldRoot_, false);
        for (const std::string& path : oldPaths_) {
            files_->addSearchPath(path);
        }
        // The override and the shared instance outlive the fixture object, so both are reset here
        // before the next test.
        LanguageManager::setLanguageOverride("");
        LanguageManager::destroyInstanceForTests();
    }
    // The reset comes before the add, so a second call within one test replaces the first root's
    // paths instead of adding to them.
    void useAssetRoot(const std::string& root, bool withLanguagePath = true)
    {
        files_->setAssetRoot(root);
        files_->resetSearchPaths();
        if (withLanguagePath) {
            files_->addSearchPath("Language");
        }
    }

    engine::FileUtils* files_ = nullptr;
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
};

// Counts the breaks plus one: "a\nb" gives 2, a text without a break gives 1, and so does an empty
// one, which is why emptiness is checked separately.
int lineCount(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(LanguageManagerTest, DeviceLanguagePicksItsTableAndFont)
{
    struct Case {
        const char* code;
        const char* font;
        bool fallsBack;
    };
    // "pt" and "nl" fall back here although setPt() and setNl() load tables of their own: the
    // constructor does not select those two.
    const Case cases[] = {
        {"en", "BM-HANNA.ttf", false},           {"fr", "NotoSans-Bold.ttf", false},
        {"it", "NotoSans-Bold.ttf", false},      {"de", "NotoSans-Bold.ttf", false},
        {"es", "NotoSans-Bold.ttf", false},      {"ru", "NotoSans-Bold.ttf", false},
        {"ko", "BM-HANNA.ttf", false},           {"ja", "NotoSansCJKjp-Bold.otf", false},
        {"pt", "BM-HANNA.ttf", true},            {"nl", "BM-HANNA.ttf", true},
        {"zh", "BM-HANNA.ttf", true},            {"", "BM-HANNA.ttf", true},
    };
    for (const Case& c : cases) {
        // Has to exist before the table is built, or a line logged while the language is chosen
        // would be missed.
        engine::ScopedLogCapture log;
        const LanguageManager table(c.code);
        EXPECT_EQ(table.getStringForKey(0), c.font) << c.code;
        // "en" and the fallback give the same font and texts, so the log line is what tells them
        // apart.
        EXPECT_EQ(log.contains("Unknown language. Use english"), c.fallsBack) << c.code;
        EXPECT_EQ(log.lines().size(), c.fallsBack ? 1u : 0u) << c.code;
        if (c.fallsBack) {
            EXPECT_EQ(table.getStringForKey(59), "Rate us please!") << c.code;
        }
    }
}

TEST_F(LanguageManagerTest, EnglishFileMatchesTheBuiltInTable)
{
    const LanguageManager english("en");
    const std::vector<std::string>& builtIn = LanguageManager::builtInEnglish();
    // An ASSERT, since the fixed indexes below would read past the end of a shorter table.
    ASSERT_EQ(builtIn.size(), 60u);
    EXPECT_EQ(builtIn[0], "BM-HANNA.ttf");
    EXPECT_EQ(builtIn[59], "Rate us please!");
    EXPECT_EQ(builtIn[36], "You\u2019ve cleared 100 waves! Your score has been posted! Now on to wave 1000\u2026");
    // The first two apostrophes are U+2019, the one in "won't" is plain ASCII. The comparison goes
    // by bytes, so evening them out would fail.
    EXPECT_EQ(builtIn[5], "It\u2019s game over but don\u2019t worry! You won't lose any traps or coins! Earn more coins "
                          "and improve your traps!");
    for (int key = 0; key < 60; ++key) {
        EXPECT_EQ(english.getStringForKey(key), builtIn[static_cast<size_t>(key)]) << key;
    }
}

// Every setter, the unselected ones included, loads its own file of 60 texts.
TEST_F(LanguageManagerTest, EveryTableHasSixtyOwnTextsAndLineBreaksOnlyWhereExpected)
{
    struct Table {
        // Labels failures and singles out "en" below; it is not passed to the manager, so "es_old"
        // need not be a language code.
        const char* name;
        void (LanguageManager::*set)();
        const char* font;
        bool multiLine;  // keys 37, 51, 52 broken into lines
    };
    const Table tables[] = {
        {"en", &LanguageManager::setEnglish, "BM-HANNA.ttf", false},
        {"fr", &LanguageManager::setFr, "NotoSans-Bold.ttf", false},
        {"it", &LanguageManager::setIt, "NotoSans-Bold.ttf", false},
        {"de", &LanguageManager::setDe, "NotoSans-Bold.ttf", false},
        {"es", &LanguageManager::setEs, "NotoSans-Bold.ttf", false},
        {"ru", &LanguageManager::setRu, "NotoSans-Bold.ttf", false},
        {"ko", &LanguageManager::setKorean, "BM-HANNA.ttf", true},
        {"ja", &LanguageManager::setJapanese, "NotoSansCJKjp-Bold.otf", true},
        {"es_old", &LanguageManager::setSpanish, "NotoSans-Bold.ttf", false},
        {"nl", &LanguageManager::setNl, "NotoSans-Bold.ttf", false},
        {"pt", &LanguageManager::setPt, "NotoSans-Bold.ttf", false},
    };
    const std::vector<std::string>& english = LanguageManager::builtInEnglish();
    for (const Table& t : tables) {
        engine::ScopedLogCapture log;
        // Starts from English and is then switched, so the empty log expected below covers the
        // constructor as well as the setter.
        LanguageManager table("en");
        (table.*t.set)();
        EXPECT_TRUE(log.lines().empty()) << t.name << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_EQ(table.getStringForKey(0), t.font) << t.name;
        // 60 is the first key past the end. It is read after the log check because such a lookup
        // writes a log line itself.
        EXPECT_EQ(table.getStringForKey(60), "") << t.name;
        // Key 0 holds the font name, checked above, so the texts start at 1.
        for (int key = 1; key < 60; ++key) {
            const std::string text = table.getStringForKey(key);
            EXPECT_FALSE(text.empty()) << t.name << " key " << key;
            const bool broken = key == 37 || key == 51 || key == 52;
            if (t.multiLine && broken) {
                EXPECT_GE(lineCount(text), 2) << t.name << " key " << key;
            } else {
                EXPECT_EQ(lineCount(text), 1) << t.name << " key " << key;
            }
            // A translated table that silently kept English would show here.
            if (std::string(t.name) != "en" && key == 1) {
                EXPECT_NE(text, english[1]) << t.name;
            }
        }
    }
}

TEST_F(LanguageManagerTest, JapaneseKeepsItsOwnFormsOfTheDailyBonusAndRatePrompt)
{
    const LanguageManager japanese("ja");
    // Stricter than the two lines the table test accepts for this key.
    EXPECT_GE(lineCount(japanese.getStringForKey(37)), 3);
    // English has "Rate us please!" at this key, so a fallback would fail here.
    EXPECT_EQ(japanese.getStringForKey(59), "Please Rate Us!");
}

// The old Spanish table is the Spanish one with its UTF-8 bytes read back as Latin-1.
TEST_F(LanguageManagerTest, OldSpanishTableIsTheSpanishTextMisEncoded)
{
    LanguageManager modern("en");
    modern.setEs();
    LanguageManager old("en");
    old.setSpanish();
    // These keys must hold at least one non-ASCII character: pure ASCII comes through the
    // re-encoding unchanged, and the EXPECT_NE below would fail.
    for (const int key : {1, 9, 37}) {
        std::string misEncoded;
        for (const char c : modern.getStringForKey(key)) {
            // Plain char may be signed, which would make bytes from 0x80 up negative and break the
            // comparison and the shift.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                misEncoded += c;
            } else {
                // Writes the byte as the two-byte UTF-8 character of the same number. For example
                // "ñ" is C3 B1: C3 becomes C3 83 and B1 becomes C2 B1, which reads as "Ã±".
                misEncoded += static_cast<char>(0xC0 | (byte >> 6));
                misEncoded += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        EXPECT_EQ(old.getStringForKey(key), misEncoded) << key;
        EXPECT_NE(old.getStringForKey(key), modern.getStringForKey(key)) << key;
    }
}

TEST_F(LanguageManagerTest, KeysOutsideTheTableAnswerEmptyWithOneLogLine)
{
    const LanguageManager table("en");
    for (const int key : {-1, 60, 1000}) {
        // A fresh capture for each key, made after the table is loaded, so the count stands for
        // the lookup alone.
        engine::ScopedLogCapture log;
        EXPECT_EQ(table.getStringForKey(key), "") << key;
        EXPECT_EQ(log.lines().size(), 1u) << key;
    }
}

TEST_F(LanguageManagerTest, MissingOrMalformedTableFallsBackToBuiltInEnglish)
{
    // The process id keeps parallel runs apart; whatever an earlier run with the same id left is
    // removed first.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bh-language-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Language");
    const auto write = [&dir](const char* name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a table is read.
        std::ofstream(dir / "Language" / name) << text;
    };
    // The font name plus 58 texts (i = 1 to 58) make 59 entries, one short of a full table.
    std::string fiftyNine = "{\"strings\": [\"NotoSans-Bold.ttf\"";
    for (int i = 1; i < 59; ++i) {
        fiftyNine += ", \"texte\"";
    }
    write("strings_fr.json", fiftyNine + "]}");
    // Ends after a comma, so this is not valid JSON.
    write("strings_de.json", "{\"strings\": [\"NotoSans-Bold.ttf\", ");
    std::string withEmpty = "{\"strings\": [\"NotoSans-Bold.ttf\"";
    // Here i runs to 59, so the count of 60 is right and the empty text at key 30 is the sole
    // defect.
    for (int i = 1; i < 60; ++i) {
        withEmpty += i == 30 ? ", \"\"" : ", \"Text\"";
    }
    write("strings_it.json", withEmpty + "]}");
    useAssetRoot(dir.string());

    // No file was written for "ru" and "en", so these two cover a missing table. Even "en" logs
    // its line, although the built-in texts are English too.
    for (const char* code : {"fr", "de", "it", "ru", "en"}) {
        engine::ScopedLogCapture log;
        const LanguageManager table(code);
        EXPECT_EQ(log.lines().size(), 1u) << code;
        EXPECT_EQ(table.getStringForKey(0), "BM-HANNA.ttf") << code;
        EXPECT_EQ(table.getStringForKey(59), "Rate us please!") << code;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(LanguageManagerTest, LocaleNamesReduceToTwoLetterCodes)
{
    // Letters are lowered ("FR_fr" gives "fr"), and names without a two-letter language, such as
    // "C" or "x", give "en". "pt" stays "pt": whether a table is selected for it is the
    // constructor's concern.
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR.UTF-8", "pt"}, {"ja_JP", "ja"}, {"de", "de"}, {"FR_fr", "fr"}, {"ko_KR.eucKR", "ko"},
        {"C", "en"},           {"POSIX", "en"}, {"", "en"},   {"C.UTF-8", "en"}, {"x", "en"},
    };
    for (const auto& [locale, code] : cases) {
        EXPECT_EQ(LanguageManager::languageFromLocale(locale), code) << locale;
    }
}

// Puts an environment variable back at the end of the scope, so a failed check cannot leak a
// locale into later tests. The name is kept as a pointer and must outlive the object, as string
// literals do.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name)) {
            // Copied, because a later setenv() may invalidate the pointer getenv() returned.
            old_ = value;
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    void set(const char* value) { setenv(name_, value, 1); }
    void unset() { unsetenv(name_); }

private:
    const char* name_;
    // Empty when the variable was not set at all, which must end in unsetenv() and not in an empty
    // value.
    std::optional<std::string> old_;
};

TEST_F(LanguageManagerTest, EnvironmentOrderIsLcAllThenLcMessagesThenLang)
{
    ScopedEnv all("LC_ALL");
    ScopedEnv messages("LC_MESSAGES");
    ScopedEnv lang("LANG");
    all.set("");
    messages.set("fr_FR.UTF-8");
    lang.set("de_DE.UTF-8");
    EXPECT_EQ(LanguageManager::deviceLanguage(), "fr");
    // LC_ALL wins although LC_MESSAGES still says French and LANG German.
    all.set("ko_KR.UTF-8");
    EXPECT_EQ(LanguageManager::deviceLanguage(), "ko");
    // With both gone LANG is next, still holding the German value from above.
    all.unset();
    messages.unset();
    EXPECT_EQ(LanguageManager::deviceLanguage(), "de");
    lang.set("C");
    EXPECT_EQ(LanguageManager::deviceLanguage(), "en");
    lang.unset();
    EXPECT_EQ(LanguageManager::deviceLanguage(), "en");
}

TEST_F(LanguageManagerTest, OverrideDecidesTheFirstInstanceOnly)
{
    ScopedEnv all("LC_ALL");
    all.set("ru_RU.UTF-8");
    // An instance left from earlier would ignore the override set next.
    LanguageManager::destroyInstanceForTests();
    // LC_ALL says Russian, so the Japanese font below proves that the override beats the
    // environment.
    LanguageManager::setLanguageOverride("ja");
    LanguageManager* first = LanguageManager::getInstance();
    EXPECT_EQ(first->getStringForKey(0), "NotoSansCJKjp-Bold.otf");
    LanguageManager::setLanguageOverride("fr");
    EXPECT_EQ(LanguageManager::getInstance(), first);
    EXPECT_EQ(LanguageManager::getInstance()->getStringForKey(0), "NotoSansCJKjp-Bold.otf");

    // Ends the life of the object behind first, which must not be used from here on. The next
    // getInstance() builds a new one, and LC_ALL's Russian shows through.
    LanguageManager::destroyInstanceForTests();
    LanguageManager::setLanguageOverride("");
    EXPECT_EQ(LanguageManager::getInstance()->getStringForKey(1), "Начать новую игру?");
}

} // namespace
