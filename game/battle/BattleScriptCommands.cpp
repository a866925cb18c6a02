/*
 * Runs a battle from a headless script and checks its state. A command handler validates its
 * words, acts, and returns false with a message in error when it can't go on. Starting a battle
 * pushes the scene HelloWorld::scene builds, and the later battle commands reach that layer
 * through GameManager, so a battle must be running before they are used. Traps are placed by
 * touches, first on the HUD's list and then on the field. Expectations turn both the live value
 * and the script's word into a double, flags as 1 or 0, and compare them.
 */
#include "game/battle/BattleScriptCommands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Reads a whole, non-negative decimal; besides waves it also reads trap kinds, tile columns and
// rows, and star counts. The entire text must be consumed, so "12" gives 12 while "12x" and "-1"
// are refused, and out is written only on success. The top value is INT_MAX - 1, which leaves room
// to add one without overflow.
bool parseWave(const std::string& text, int& out)
{
    // With empty text strtol returns 0 and leaves end on the terminator, so without this test it
    // would pass as a valid 0.
    if (text.empty()) {
        return false;
    }
    // strtol sets errno when the number is out of range but never clears it, so a stale value
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > INT_MAX - 1) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool startBattle(const engine::ScriptLine& line, std::string& error)
{
    int wave = 0;
    if (line.args.size() != 2 || !parseWave(line.args[0], wave) ||
        (line.args[1] != "new" && line.args[1] != "continue")) {
        error = "usage: start-battle WAVE new|continue";
        return false;
    }
    // The flag is set before the scene is built, so code that reads it during the build sees the
    // script's choice.
    GameManager::getInstance()->newRun = line.args[1] == "new";
    engine::Scene* const battle = HelloWorld::scene(wave);
    if (battle == nullptr) {
        error = "the battle could not be built";
        return false;
    }
    // Pushed only once the scene exists; a level that fails to load leaves the current scene
    // running.
    engine::Director::getInstance()->pushScene(battle);
    return true;
}

// An expectation that doesn't hold is reported the same way as a malformed command: false plus a
// message. With 80 coins, "expect-battle coins >= 100" gives "battle coins is 80, expected >=
// 100".
bool expectBattle(const engine::ScriptLine& line, std::string& error)
{
    double expected = 0.0;
    if (line.args.size() != 3 || !parseBattleValue(line.args[2], expected)) {
        error = "usage: expect-battle PROPERTY =|<|>|<=|>= VALUE";
        return false;
    }
    double actual = 0.0;
    if (!readBattleProperty(line.args[0], actual, error)) {
        return false;
    }
    bool holds = false;
    if (!compareBattleValue(actual, line.args[1], expected, holds, error)) {
        return false;
    }
    if (!holds) {
        char text[160];
        // snprintf cuts the message to the buffer, so a long property name can't overrun it.
        std::snprintf(text, sizeof text, "battle %s is %g, expected %s %g", line.args[0].c_str(), actual,
                      line.args[1].c_str(), expected);
        error = text;
    }
    return holds;
}

// Scrolls the trap list until the kind's button is in its window and taps it there.
bool tapTrapButton(HudLayer& hud, int kind, std::string& error)
{
    engine::ui::ListView* const list = hud.trapList;
    engine::ui::Button* button = nullptr;
    for (engine::ui::Button* const candidate : hud.trapButtons) {
        if (candidate->getTag() == kind) {
            button = candidate;
        }
    }
    if (list == nullptr || button == nullptr) {
        error = "the trap list has no button for kind " + std::to_string(kind);
        return false;
    }
    // The item's top edge at the window's top, within the list's ends.
    const float window = list->getContentSize().height;
    // The inner container's y runs from lowest (scrolled to the top) to 0 (scrolled to the
    // bottom). With a window of 300 and content of 500, lowest is -200: a button at 450 gives
    // -150, one at 50 gives 250 and is clamped to 0. The min keeps lowest at or below 0 when the
    // content is shorter than the window, which clamp needs for a valid range.
    const float lowest = std::min(0.0f, window - list->getInnerContainerSize().height);
    const float y = std::clamp(window - button->getPositionY(), lowest, 0.0f);
    list->setInnerContainerPosition(engine::Vec2{0.0f, y});
    const engine::Size size = button->getContentSize();
    // Converted after the scroll, because the button's world position moves with the container.
    const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
    engine::EventDispatcher& input = *engine::Director::getInstance()->getEventDispatcher();
    input.dispatchTouchBegan(centre);
    input.dispatchTouchEnded(centre);
    return true;
}

// Picks the kind in the trap list and touches the tile's centre on the field, as a player would.
bool placeTrap(const engine::ScriptLine& line, std::string& error)
{
    int kind = 0;
    int column = 0;
    int row = 0;
    if (line.args.size() != 3 || !parseWave(line.args[0], kind) || !parseWave(line.args[1], column) ||
        !parseWave(line.args[2], row)) {
        error = "usage: place-trap KIND COLUMN ROW";
        return false;
    }
    HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    HudLayer* const hud = battle != nullptr ? battle->hud.get() : nullptr;
    if (battle == nullptr || hud == nullptr || !battle->tileMap || !battle->guideLayer) {
        error = "no battle is running";
        return false;
    }
    if (!tapTrapButton(*hud, kind, error)) {
        return false;
    }
    // The tap itself returns nothing, so the guide layer's visibility serves as the sign that the
    // list accepted the kind.
    if (!battle->guideLayer->isVisible()) {
        error = "the trap list refused the kind (unknown, or too few coins)";
        return false;
    }
    const engine::Vec2 tile{static_cast<float>(column), static_cast<float>(row)};
    const float scale = battle->getScale();
    const float rows = battle->tileMap->getMapSize().height;
    // Tiles are 16 units wide and rows count down from the top while y grows upward. Column 3, row
    // 2 of a 20-row map gives x = 48 + 8 = 56 and y = 18 * 16 - 8 = 280.
    const engine::Vec2 centre{tile.x * 16.0f + 8.0f, (rows - tile.y) * 16.0f - 8.0f};
    // Layer to screen: scale first, then offset. At scale 2 and position (-10, -20) the point (56,
    // 280) becomes (102, 540).
    const engine::Vec2 screen = centre * scale + battle->getPosition();
    // A refused tile is an outcome to check (expect-battle traps), not a script error.
    battle->touchBegan(screen);
    battle->touchEnded(screen);
    return true;
}

// The player's stars, in the store and in the hub's memory, as a fortress or a reward would leave them.
bool setStars(const engine::ScriptLine& line, std::string& error)
{
    int stars = 0;
    if (line.args.size() != 1 || !parseWave(line.args[0], stars)) {
        error = "usage: set-stars COUNT";
        return false;
    }
    GameManager::getInstance()->SetStarCount(stars);
    writeInt(keys::StarCount, stars);
    return true;
}

bool leaveBattle(const engine::ScriptLine& line, std::string& error)
{
    const HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    HudLayer* const hud = battle != nullptr ? battle->hud.get() : nullptr;
    if (!line.args.empty() || hud == nullptr) {
        // Surplus arguments get the usage message even when no battle is running.
        error = line.args.empty() ? "no battle is running" : "usage: leave-battle";
        return false;
    }
    hud->toMain();
    return true;
}

} // namespace

bool readBattleProperty(const std::string& property, double& value, std::string& error)
{
    const HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    if (battle == nullptr) {
        error = "no battle is running";
        return false;
    }
    // May be null; only heroX and heroY need a hero, so the other properties can still be read
    // without one.
    const Hero* const hero = battle->hero.get();
    if (property == "wave") {
        value = battle->waveCounter;
    } else if (property == "coins") {
        value = battle->coins;
    } else if (property == "kills") {
        value = battle->killCount;
    } else if (property == "monsters") {
        value = static_cast<double>(battle->enemies.size());
    } else if (property == "heroX" || property == "heroY") {
        if (hero == nullptr) {
            error = "the battle has no hero";
            return false;
        }
        value = property == "heroX" ? hero->getPositionX() : hero->getPositionY();
    } else if (property == "runEnded") {
        value = battle->runEnded ? 1.0 : 0.0;
    } else if (property == "paused") {
        value = battle->paused ? 1.0 : 0.0;
    } else if (property == "traps") {
        value = static_cast<double>(battle->traps.size());
    } else if (property == "tutorialBox") {
        value = battle->tutorialBox ? 1.0 : 0.0;
    } else if (property == "uiState") {
        value = GameManager::getInstance()->uiState;
    } else if (property == "doubleSpeed") {
        const HudLayer* const hudLayer = battle->hud.get();
        // Without a HUD this reads as 0 instead of failing.
        value = hudLayer != nullptr && hudLayer->doubleSpeed ? 1.0 : 0.0;
    } else {
        error = "unknown battle property " + property;
        return false;
    }
    return true;
}

bool parseBattleValue(const std::string& text, double& out)
{
    if (text == "true") {
        out = 1.0;
        return true;
    }
    if (text == "false") {
        out = 0.0;
        return true;
    }
    // As in parseWave, empty text would otherwise be accepted as 0.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; isfinite refuses them.
    // By now out has been overwritten, so callers must go by the return value.
    return *end == '\0' && std::isfinite(out);
}

bool compareBattleValue(double actual, const std::string& op, double expected, bool& holds, std::string& error)
{
    // Positions are floats: equal within a hundredth of a unit.
    constexpr double kTolerance = 0.01;
    // The same tolerance widens <= and >=, so values that pass = pass those too. Strict < and >
    // have none: 99.995 against 100 satisfies both = and <.
    if (op == "=") {
        holds = std::fabs(actual - expected) <= kTolerance;
    } else if (op == "<") {
        holds = actual < expected;
    } else if (op == ">") {
        holds = actual > expected;
    } else if (op == "<=") {
        holds = actual <= expected + kTolerance;
    } else if (op == ">=") {
        holds = actual >= expected - kTolerance;
    } else {
        error = "unknown operator " + op;
        return false;
    }
    return true;
}

// The names here are what a script line starts with; a handler's args begin with the word after
// the name. A new command needs a function of the same signature and a line here.
void registerBattleScriptCommands(engine::ScriptRunner& runner)
{
    runner.addCommand("start-battle", startBattle);
    runner.addCommand("expect-battle", expectBattle);
    runner.addCommand("place-trap", placeTrap);
    runner.addCommand("leave-battle", leaveBattle);
    runner.addCommand("set-stars", setStars);
}

} // namespace game
