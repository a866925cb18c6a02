/*
 * Gives scripts two commands: one opens the fortress as a new scene, the other compares a number
 * from the open game with an expected one. A command fails by returning false and leaves the
 * reason in error. The game is read through the layer held by GameManager, so expect-fortress
 * needs a fortress to be open.
 */
#include "game/fortress/FortressScriptCommands.h"

#include <cstdio>

#include "engine/platform/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/battle/BattleScriptCommands.h"
#include "game/fortress/Fortress.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

bool enterFortress(const engine::ScriptLine& line, std::string& error)
{
    if (!line.args.empty()) {
        error = "usage: enter-fortress";
        return false;
    }
    engine::Scene* const scene = Fortress::createScene();
    if (scene == nullptr) {
        error = "the fortress could not be built";
        return false;
    }
    // Pushed and not replaced, so the scene that was running stays underneath for the fortress to
    // return to.
    engine::Director::getInstance()->pushScene(scene);
    return true;
}

bool expectFortress(const engine::ScriptLine& line, std::string& error)
{
    // Three arguments carry an operator in the middle, as in "wave >= 3"; two mean equality, as in
    // "wave 3". The value is the last one either way.
    const bool withOperator = line.args.size() == 3;
    double expected = 0.0;
    if ((line.args.size() != 2 && !withOperator) || !parseBattleValue(line.args.back(), expected)) {
        error = "usage: expect-fortress PROPERTY [=|<|>|<=|>=] VALUE";
        return false;
    }
    double actual = 0.0;
    if (!readFortressProperty(line.args[0], actual, error)) {
        return false;
    }
    const std::string op = withOperator ? line.args[1] : "=";
    bool holds = false;
    if (!compareBattleValue(actual, op, expected, holds, error)) {
        return false;
    }
    // A comparison that was made but does not hold also fails the command, with a text such as
    // "fortress wave is 2, expected >= 3".
    if (!holds) {
        char text[160];
        std::snprintf(text, sizeof text, "fortress %s is %g, expected %s %g", line.args[0].c_str(), actual,
                      op.c_str(), expected);
        error = text;
    }
    return holds;
}

} // namespace

// Turns each property into a double so that one comparison serves them all. Flags read as 1 or 0,
// so "paused 1" tests for a paused game.
bool readFortressProperty(const std::string& property, double& value, std::string& error)
{
    const Fortress* const fortress = GameManager::getInstance()->fortressLayer.get();
    if (fortress == nullptr) {
        error = "no fortress is open";
        return false;
    }
    if (property == "coins") {
        value = fortress->coinCount;
    } else if (property == "kills") {
        value = fortress->killCount;
    } else if (property == "wave") {
        value = fortress->wave;
    } else if (property == "power") {
        value = fortress->power;
    } else if (property == "monsters") {
        value = static_cast<double>(fortress->monsters.size());
    } else if (property == "bullets") {
        // Includes bullets whose flight has ended until the next gameLogic pass drops them.
        value = static_cast<double>(fortress->bullets.size());
    } else if (property == "paused") {
        value = fortress->paused ? 1.0 : 0.0;
    } else if (property == "ended") {
        value = fortress->hasEnded() ? 1.0 : 0.0;
    } else if (property == "bonusTime") {
        // Keeps its fraction, unlike the whole seconds on the label, so a range suits it better
        // than equality.
        value = fortress->bonusTime;
    } else {
        error = "unknown fortress property " + property;
        return false;
    }
    return true;
}

void registerFortressScriptCommands(engine::ScriptRunner& runner)
{
    runner.addCommand("enter-fortress", enterFortress);
    runner.addCommand("expect-fortress", expectFortress);
}

} // namespace game
