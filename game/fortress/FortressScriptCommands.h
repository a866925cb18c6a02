#pragma once

#include <string>

namespace engine {
class ScriptRunner;
} // namespace engine

namespace game {

// Adds to a headless script:
//   enter-fortress                       pushes the fortress scene over the running one, as the
//                                        title's fortress button does (no cool-down check)
//   expect-fortress PROPERTY [OP] VALUE  PROPERTY one of coins, kills, wave, power, monsters,
//                                        bullets, paused, ended, bonusTime; OP one of = < > <= >=
//                                        (= when left out)
void registerFortressScriptCommands(engine::ScriptRunner& runner);

// The fortress value a script names, read from the registered fortress; false with a reason
// when there is none or no such property.
bool readFortressProperty(const std::string& property, double& value, std::string& error);

} // namespace game
