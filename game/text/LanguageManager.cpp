/*
 * Picks one language for the program and serves its strings by number. The first getInstance call
 * takes the override or, without one, the locale from the environment, and the constructor turns
 * that code into the name of a JSON file. loadTable either fills strings with the full set of
 * entries or puts the built-in English there, so a half-read table is never served. An override
 * has to be set before that first call, since later calls return the same object.
 */
#include "game/text/LanguageManager.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstdlib>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace game {

std::unique_ptr<LanguageManager> LanguageManager::_instance;

namespace {

// A function-local static is built on first use, so the override can be set even while other
// statics are still being initialised. Empty means no override.
std::string& languageOverride()
{
    static std::string code;
    return code;
}

} // namespace

LanguageManager* LanguageManager::getInstance()
{
    if (_instance == nullptr) {
        const std::string code = languageOverride().empty() ? deviceLanguage() : languageOverride();
        _instance.reset(new LanguageManager(code));
    }
    return _instance.get();
}

// Pointers from getInstance dangle after this. The override stays, so the next instance uses it
// again.
void LanguageManager::destroyInstanceForTests()
{
    _instance.reset();
}

// Without effect on an instance that already exists. The code goes to the constructor unchanged,
// so only the exact lower-case codes tested there match; FR would give English, while an empty one
// returns the choice to the device.
void LanguageManager::setLanguageOverride(const std::string& code)
{
    languageOverride() = code;
}

std::string LanguageManager::languageFromLocale(const std::string& locale)
{
    // POSIX has to be caught here, since the loop below would read it as po. The rfind from
    // position 0 tests only the start, which covers names like C.UTF-8.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) {
        return "en";
    }
    std::string code;
    for (const char c : locale) {
        // Stops at the first non-letter or once two letters are taken, so de_AT gives de. The cast
        // matters because isalpha is undefined for a negative char.
        if (!std::isalpha(static_cast<unsigned char>(c)) || code.size() == 2) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code.size() == 2 ? code : "en";
}

std::string LanguageManager::deviceLanguage()
{
    // The first of these that is set decides, as the C library does for messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset. With LC_ALL empty, LC_MESSAGES unset and
        // LANG=fr_FR.UTF-8 the answer is fr; with LC_ALL=C it is en and LANG is not read.
        if (value != nullptr && value[0] != '\0') {
            return languageFromLocale(value);
        }
    }
    return "en";
}

LanguageManager::LanguageManager(const std::string& languageCode)
{
    if (languageCode == "en") {
        setEnglish();
    } else if (languageCode == "fr") {
        setFr();
    } else if (languageCode == "it") {
        setIt();
    } else if (languageCode == "de") {
        setDe();
    } else if (languageCode == "es") {
        setEs();
    } else if (languageCode == "ru") {
        setRu();
    } else if (languageCode == "ko") {
        setKorean();
    } else if (languageCode == "ja") {
        setJapanese();
    } else {
        engine::log("Unknown language. Use english");
        setEnglish();
    }
}

std::string LanguageManager::getStringForKey(int key) const
{
    // Tested before the cast, since a negative key would turn into a huge index.
    if (key < 0 || key >= static_cast<int>(strings.size())) {
        engine::logError("no string for key %d", key);
        return "";
    }
    return strings[static_cast<size_t>(key)];
}

// Each of these set methods replaces the whole table of a live object. getStringForKey gives out
// copies, so text fetched before the switch keeps its old language.
void LanguageManager::setEnglish() { loadTable("strings_en.json"); }
void LanguageManager::setFr() { loadTable("strings_fr.json"); }
void LanguageManager::setIt() { loadTable("strings_it.json"); }
void LanguageManager::setDe() { loadTable("strings_de.json"); }
void LanguageManager::setEs() { loadTable("strings_es.json"); }
void LanguageManager::setRu() { loadTable("strings_ru.json"); }
void LanguageManager::setKorean() { loadTable("strings_ko.json"); }
void LanguageManager::setJapanese() { loadTable("strings_ja.json"); }
void LanguageManager::setSpanish() { loadTable("strings_es_old.json"); }
void LanguageManager::setNl() { loadTable("strings_nl.json"); }
void LanguageManager::setPt() { loadTable("strings_pt.json"); }

void LanguageManager::loadTable(const char* file)
{
    strings.clear();
    const engine::FileUtils& files = *engine::FileUtils::getInstance();
    std::string text;
    // Found through the "Language" search path; the prefixed name serves before it is added.
    if (!files.readFile(file, text) && !files.readFile(std::string("Language/") + file, text)) {
        engine::logError("string table %s is missing; using the built-in English", file);
        strings = builtInEnglish();
        return;
    }
    rapidjson::Document document;
    // Iterative: a table nested a million deep must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // The order of the tests matters: rapidjson asserts when a member is looked up in something
    // that is not an object, or when a missing member is read. The size must match exactly,
    // because a key is just a position in the array.
    const bool wellFormed = !document.HasParseError() && document.IsObject() && document.HasMember("strings") &&
                            document["strings"].IsArray() && document["strings"].Size() == kStringKeyCount;
    if (wellFormed) {
        for (const auto& entry : document["strings"].GetArray()) {
            // Stopping early leaves the count short, which the check after the loop catches: an
            // empty entry 12 leaves 12 strings instead of 60, and the whole table is dropped.
            if (!entry.IsString() || entry.GetStringLength() == 0) {
                break;
            }
            strings.emplace_back(entry.GetString(), entry.GetStringLength());
        }
    }
    if (strings.size() != static_cast<size_t>(kStringKeyCount)) {
        engine::logError("string table %s is malformed; using the built-in English", file);
        strings = builtInEnglish();
    }
}

// Built once and then shared; loadTable copies it into strings. A text's place is its key, so a
// new one must go at the same place in every JSON file, and kStringKeyCount must grow with it.
const std::vector<std::string>& LanguageManager::builtInEnglish()
{
    // Last resort so no label is ever blank; the same text as strings_en.json.
    static const std::vector<std::string> table = {
        "BM-HANNA.ttf",
        "Do you want to start a new game?",
        "Touch and hold the screen to shoot pans. Earn coins by defeating enemies!",
        "Tap the trap button on the right and place the trap on a blinking rectangle.",
        "Tap on an installed trap to see its upgrade button.",
        "It’s game over but don’t worry! You won't lose any traps or coins! Earn more coins and improve your traps!",
        "Checkpoint! You can restart from this point when you are defeated.",
        "There is nothing left to teach you. Organise your defenses and clear wave 100! Good luck, kid!",
        "NORMAL: Nothing special",
        "SLIM: Faster than average",
        "HARD: Resistant to spikes",
        "STURDY: Tougher than average",
        "HEAVY: Slow but steady",
        "FLAME: Won’t burn",
        "LIGHT: Fast but weak",
        "ICE: Can’t be frozen",
        "SKY: Ground traps don’t work",
        "BOSS: Really tough!",
        "Ice extinguishes fire.",
        "Fire melts ice.",
        "Flying enemies can’t be attacked by ground traps.",
        "A hand can't push big enemies down.",
        "Fast enemies take less damage from Burners and Spikes.",
        "Enemies receive double damage when they are on fire!",
        "It’s difficult to freeze fast and heavy enemies.",
        "Do you know how many enemies you’ve defeated? Check it out in the Ranking menu!",
        "The less you spend, the higher your ranking!",
        "When you upgrade a Wall, it gets stronger and its energy gets replenished.",
        "You get 1 star whenever you kill 20 enemies.",
        "The difficulty is increased in fast mode.",
        "Great! Let's post this on Facebook!",
        "Everybody should see this!",
        "This is meant for Facebook. You shouldn’t keep this to yourself.",
        "I couldn't help but post about this.",
        "It would be a crime not to post this.",
        "Share your experience with your friends!",
        "You’ve cleared 100 waves! Your score has been posted! Now on to wave 1000…",
        "Daily bonus! Come back tomorrow for more coins!",
        "Burner: Deals fire damage to monsters that step on it.",
        "Freezer: Slows monsters down.",
        "Wall: Stops monsters for a while.",
        "Flask: A 1-time bomb. It’ll deal damage immediately.",
        "Boulder: Slows monsters down and deals damage to them.",
        "Bomb: A 1-time bomb. It’ll detonate a second after being touched.",
        "Fire: Massive fire damage to monsters that pass through.",
        "Spike: Damages monsters that step on it.",
        "Spike Drop: Drops spikes from the ceiling.",
        "Snowball: Shoots snowballs at monsters and slows them down.",
        "Big Hand: Push monsters one floor down.",
        "Spike Wall: It’s slow but it deals huge damage to monsters.",
        "Anti-aircraft Gun: Only attacks flying monsters.",
        "Start a new game 5x after reaching Wave 50",
        "Reach wave 70 without an Anti-aircraft Gun",
        "Reach wave 50 without a trap",
        "Kill 100,000 enemies",
        "Get the day 15 reward",
        "Coins won’t be saved. Spend them before you save.",
        "If you delete the game, all your data will be lost. Think twice before deleting the game!",
        "If you load data, you’ll lose all your coins. Continue?",
        "Rate us please!",
    };
    return table;
}

} // namespace game
