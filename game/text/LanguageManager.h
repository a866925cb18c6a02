#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {

inline constexpr int kStringKeyCount = 60;

// The 60 localised strings of the device language (key 0 is the font file of
// the table). Chosen once, when the instance is first made; lives until exit.
class LanguageManager {
public:
    static LanguageManager* getInstance();
    // Drops the instance so the next getInstance chooses again (tests only).
    static void destroyInstanceForTests();
    // Two-letter code used instead of the environment by the first getInstance (--lang).
    static void setLanguageOverride(const std::string& code);

    // Two-letter code of the device language: LC_ALL, then LC_MESSAGES, then LANG.
    static std::string deviceLanguage();
    // "pt_BR.UTF-8" -> "pt"; "C", "POSIX" and "" -> "en".
    static std::string languageFromLocale(const std::string& locale);

    // Fills the table of that language; an unknown one logs and takes English.
    explicit LanguageManager(const std::string& languageCode);

    // A copy of the string of that key; "" (and one log line) outside 0..59.
    std::string getStringForKey(int key) const;

    void setEnglish();
    void setFr();
    void setIt();
    void setDe();
    void setEs();
    void setRu();
    void setKorean();
    void setJapanese();
    // Tables the language choice never selects.
    void setSpanish();
    void setNl();
    void setPt();

    // The English table built into the program, used when a data file is unusable.
    static const std::vector<std::string>& builtInEnglish();

private:
    // Loads Language/<file>; falls back to the built-in English table on any problem.
    void loadTable(const char* file);

    std::vector<std::string> strings;

    static std::unique_ptr<LanguageManager> _instance;
};

} // namespace game
