// The saved-game snapshot the host keeps with the platform's saved games: the
// pairs sent, and the pairs it delivers back one at a time.
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bridge/NativeInterface.h"
#include "game/services/GameManager.h"
#include "game/services/LoadedValue.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// The trap area of stage 0: columns 19..25, rows 23 down to 13.
constexpr int kFirstTrapColumn = 19;
// The loop in savedGamePairs wraps on this number, so it must agree with kTrapTiles: 7 columns x
// 11 rows = 77.
constexpr int kTrapColumns = 7;
constexpr int kTrapTiles = 77;
// One row above the area, because the walk steps down a row before it reads its first tile.
constexpr int kRowAboveTrapArea = 24;

// Sent as "true" whatever the store holds, so a restored game counts the tutorial as finished.
constexpr const char* kTutorialKeys[] = {"tutorialCheckpoint", "tutorialDone", "TutorialGameOver",
                                         "TutorialShoot",      "TutorialTrap", "TutorialUpgrade"};

engine::KeyValueStore& store()
{
    return *engine::KeyValueStore::getInstance();
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Builds the snapshot from the store and sends nothing itself; saveGameData does the sending.
// Fields kept only in memory are not consulted, so a value must have reached the store to be
// included.
std::vector<SavedGamePair> GameManager::savedGamePairs() const
{
    std::vector<SavedGamePair> pairs;
    // A pair carries either a number or a text, and isText says which; the other member keeps an
    // empty or zero filler.
    const auto addInt = [&pairs](const std::string& key, int value) { pairs.push_back({key, value, {}, false}); };
    const auto addText = [&pairs](const std::string& key, const char* text) {
        pairs.push_back({key, 0, text, true});
    };
    // Falls back to the key's declared default, so a key never written is still sent with a value.
    const auto stored = [](const KeySpec& spec) {
        return store().getIntegerForKey(spec.name, static_cast<int>(spec.defaultValue));
    };

    engine::Vec2 cursor{static_cast<float>(kFirstTrapColumn), static_cast<float>(kRowAboveTrapArea)};
    for (int i = 0; i < kTrapTiles; ++i) {
        // Starts a new row every seventh tile. Tile 0 is (19, 23), tile 6 is (25, 23), tile 7
        // wraps to (19, 22), and tile 76 ends at (25, 13).
        if (i % kTrapColumns == 0) {
            cursor = engine::Vec2{static_cast<float>(kFirstTrapColumn), cursor.y - 1};
        } else {
            cursor.x += 1;
        }
        const std::string tile = GetCoordinateKey(cursor);
        char type[64];
        char level[64];
        // The key name is itself the format; 0 is the stage and the tile key completes it. The
        // same text then serves to read the store and to label the pair.
        std::snprintf(type, sizeof type, keys::TrapType.name, 0, tile.c_str());
        std::snprintf(level, sizeof level, keys::TrapLevel.name, 0, tile.c_str());
        // The stored values as they are: the host keeps them, the battle checks them when it reads.
        addInt(type, store().getIntegerForKey(type, -1));
        // A tile never written gives type -1 and level 0, so empty tiles are sent too and can
        // overwrite a trap when the snapshot is loaded.
        addInt(level, store().getIntegerForKey(level, 0));
    }
    // Coins are never carried.
    addInt(keys::CoinLeft.name, 0);
    addInt(keys::StarCount.name, stored(keys::StarCount));
    addInt(keys::TotalEnemyKill.name, stored(keys::TotalEnemyKill));
    addText(keys::ContinueAvailable.name, boolText(store().getBoolForKey(keys::ContinueAvailable.name, false)));
    addInt(keys::CheckPoint.name, stored(keys::CheckPoint));
    for (const char* key : kTutorialKeys) {
        addText(key, "true");
    }
    for (int i = 0; i < keys::kAchievementCount; ++i) {
        const std::string key = keyName(keys::AchievementUnlocked, i);
        addText(key, boolText(store().getBoolForKey(key, false)));
    }
    addText(keys::LunetUnlocked.name, boolText(store().getBoolForKey(keys::LunetUnlocked.name, false)));
    addInt(keys::TotalClearCount.name, stored(keys::TotalClearCount));
    addInt(keys::TotalCoinSpent.name, stored(keys::TotalCoinSpent));
    addInt(keys::FravikLevel.name, stored(keys::FravikLevel));
    addInt(keys::TobbleLevel.name, stored(keys::TobbleLevel));
    for (int i = 0; i < kSelectableHeroCount; ++i) {
        const std::string key = keyName(keys::HeroLevel, i);
        addInt(key, store().getIntegerForKey(key, 0));
    }
    for (int i = 0; i < keys::kAchievementCount; ++i) {
        const std::string key = keyName(keys::Achievement, i);
        addInt(key, store().getIntegerForKey(key, 0));
    }
    return pairs;
}

// Hands over every pair first and calls saveGame last, since that call is what closes the set.
void GameManager::saveGameData()
{
    for (const SavedGamePair& pair : savedGamePairs()) {
        if (pair.isText) {
            NativeInterface::setStringForSavedGame(pair.key.c_str(), pair.text.c_str());
        } else {
            NativeInterface::setIntForSavedGame(pair.key.c_str(), pair.number);
        }
    }
    NativeInterface::saveGame();
}

// Only asks for the load; the values come in through setLoadedData, one call for each pair.
void GameManager::loadGameData()
{
    NativeInterface::loadGame();
}

// Writes one delivered pair to the store. The shape of the text, not the key, decides the stored
// type, so no list of known keys is needed here. Any non-empty key is accepted.
void GameManager::setLoadedData(const char* key, const char* value)
{
    if (key == nullptr || *key == '\0') {
        engine::logError("setLoadedData: a pair without a key is dropped");
        return;
    }
    // A null value is logged as empty text, because passing null to %s is undefined.
    engine::log("setLoadedData: %s, %s", key, value != nullptr ? value : "");
    const LoadedValue parsed = LoadedValue::parse(value);
    switch (parsed.kind) {
    case LoadedValue::Kind::Bool:
        store().setBoolForKey(key, parsed.flag);
        break;
    case LoadedValue::Kind::Int:
        store().setIntegerForKey(key, parsed.number);
        break;
    case LoadedValue::Kind::LeadingInt:
        engine::log("setLoadedData: %s is not a plain number; stored %d", key, parsed.number);
        store().setIntegerForKey(key, parsed.number);
        break;
    case LoadedValue::Kind::NotANumber:
        engine::log("setLoadedData: %s is no number; stored 0", key);
        store().setIntegerForKey(key, 0);
        break;
    case LoadedValue::Kind::OutOfRange:
        // Nothing the game saves is that large: the value is damaged, the old one stays.
        engine::logError("setLoadedData: %s is out of range; kept the stored value", key);
        // Returns before the mirrors are refreshed: the store has not changed, so they still match
        // it.
        return;
    }
    // What the hub mirrors in memory follows the store.
    if (std::string(key) == keys::StarCount.name) {
        // Without this the old count in memory would be written back over the loaded one at the
        // next star reward.
        starCount = readInt(keys::StarCount);
    } else if (std::string(key) == keys::VideoPlayTime.name) {
        const double stored = readDouble(keys::VideoPlayTime);
        // Checked before the cast, as converting a NaN or a double beyond int is undefined. A
        // stored 1e12 becomes 0 in memory while the store keeps it.
        videoPlayTime = std::isfinite(stored) && std::fabs(stored) < INT_MAX ? static_cast<int>(stored) : 0;
    }
}

// Drops any fraction, so every position with the same whole coordinates shares one key.
std::string GameManager::GetCoordinateKey(const engine::Vec2& tile)
{
    return tileKey(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

} // namespace game
