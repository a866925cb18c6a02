/*
 * Creates the shared game manager on first request and loads its stored video time and star count.
 * initGameManager is a separate step that applies the stored volumes, writes the achievement goals
 * and clears the trap counts. Screens are held through weak pointers, so calls passed on to them
 * first check that the screen still exists. A general text splitter and a screen position helper
 * sit beside this.
 */
#include "game/services/GameManager.h"

#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "game/battle/HelloWorld.h"
#include "game/frontend/SettingLayer.h"
#include "game/hud/HudLayer.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

GameManager* instance = nullptr;

// Stored doubles may be anything; truncate toward zero inside the int range.
int truncateToInt(double value)
{
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it. Otherwise 12.9 gives 12, -12.9 gives -12 and 3e9 gives INT_MAX.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The id is stored with its goal because the list is not contiguous: it goes from 6 to 9.
struct AchievementGoal {
    int id;
    int goal;
};

// Written at start-up only; the goals the game plays by live with the title and the battle.
constexpr AchievementGoal kAchievementGoals[] = {
    {0, 20}, {1, 1}, {2, 1}, {3, 10000}, {4, 5000}, {5, 20}, {6, 10}, {9, 1},
};

} // namespace

GameManager* GameManager::getInstance()
{
    if (instance == nullptr) {
        // The pointer is still null while the constructor runs, so code there must not call
        // getInstance, or it would construct another manager. By the time init runs the pointer is
        // set.
        instance = new GameManager();
        instance->init();
    }
    return instance;
}

void GameManager::destroyInstanceForTests()
{
    if (instance != nullptr) {
        GameManager* const old = instance;
        // Cleared before the release, so a getInstance call during destruction cannot return the
        // dying object.
        instance = nullptr;
        old->release();
    }
}

GameManager::GameManager()
{
    videoPlayTime = truncateToInt(readDouble(keys::VideoPlayTime));
    engine::log("loaded videoPlayTime: %ld", static_cast<long>(videoPlayTime));
    starCount = readInt(keys::StarCount);
    engine::log("GameManager almost created");
    engine::log("GameManager created");
}

GameManager::~GameManager() = default;

void GameManager::initGameManager()
{
    setMusicVolumn(readFloat(keys::MusicVolumn));
    setSoundVolumn(readFloat(keys::SoundVolumn));
    initAchievement();
    // Calling this again during a run would wipe the traps counted so far.
    trapCounts.assign(kTrapKindCount, 0);
}

void GameManager::initAchievement()
{
    for (const AchievementGoal& entry : kAchievementGoals) {
        setAchievementGoal(entry.id, entry.goal);
    }
}

void GameManager::setAchievementGoal(int id, int goal)
{
    writeInt(keyName(keys::AchievementGoal, id), goal);
    saveCoin();
}

void GameManager::setHudLayer(HudLayer* layer)
{
    hudLayer = layer;
}

void GameManager::setCurrentStageLayer(HelloWorld* layer)
{
    currentStageLayer = layer;
}

void GameManager::exitGame()
{
    engine::Director::getInstance()->end();
}

// Empty pieces are kept: "a,,b" gives three, and empty text gives one empty piece.
std::vector<std::string> GameManager::split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> parts;
    // An empty delimiter would never move on.
    if (delimiter.empty()) {
        parts.push_back(text);
        return parts;
    }
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(delimiter, start);
        if (pos == std::string::npos) {
            break;
        }
        if (delimiter == ",") {
            // A comma inside one quoted stretch does not split.
            const size_t q1 = text.find('"', start);
            // For a,"b,c",d the second piece starts at the quote, so the comma after b is skipped
            // and the search resumes at the closing quote. The piece is "b,c" with its quotes
            // still on. An unclosed quote is ignored and the first comma splits.
            if (q1 != std::string::npos && q1 < pos) {
                const size_t q2 = text.find('"', q1 + 1);
                if (q2 != std::string::npos) {
                    pos = text.find(delimiter, q2);
                    if (pos == std::string::npos) {
                        // No comma follows the closing quote, so the rest becomes the last piece.
                        break;
                    }
                }
            }
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

void GameManager::onPlayServiceLogin(bool connected)
{
    // Does nothing when no settings screen is alive; playServiceConnected is not changed here.
    if (SettingLayer* const setting = settingLayer.get()) {
        setting->onPlayServiceLogin(connected);
    }
}

engine::Vec2 GameManager::getGemCountPosition() const
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Follows the window size: 960 by 640 gives (670, 610).
    return engine::Vec2{win.width / 2 + 190, win.height - 30};
}

} // namespace game
