#pragma once

#include <string>

namespace engine {
class ScriptRunner;
} // namespace engine

namespace game {

// Adds to a headless script:
//   start-battle WAVE new|continue    sets the hub's newRun and pushes the battle scene, as the title does
//   expect-battle PROPERTY OP VALUE   PROPERTY one of wave, coins, kills, monsters, heroX, heroY,
//                                     runEnded, paused, traps, tutorialBox (1 while a box is open),
//                                     uiState (the hub's), doubleSpeed (the HUD's 2x); OP one of
//                                     = < > <= >=
//   place-trap KIND COLUMN ROW        picks the kind in the trap list and touches that tile, as a player
//                                     does; fails when the list refuses the kind (a refused tile
//                                     is left to expect-battle traps)
//   leave-battle                      leaves for the title the HUD's way (toMain)
void registerBattleScriptCommands(engine::ScriptRunner& runner);

// The battle value a script names, read from the running battle layer; false with a reason
// when there is no battle or no such property.
bool readBattleProperty(const std::string& property, double& value, std::string& error);

// A finite number, or true/false (1/0) for the flags; false for anything else.
bool parseBattleValue(const std::string& text, double& out);

// actual OP expected; false with a reason for an unknown operator.
bool compareBattleValue(double actual, const std::string& op, double expected, bool& holds, std::string& error);

} // namespace game
