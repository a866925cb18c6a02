#pragma once

namespace engine {
class ScriptRunner;
} // namespace engine

namespace game {

// Adds to a headless script:
//   serve-time DATE-TEXT       starts a loopback server answering with the header "Date: DATE-TEXT",
//                              points the network clock at it (plain http to the loopback is allowed
//                              from then on), sends the time request and waits for its answer, so the
//                              clock is ready after the line (or stays not ready for a text that is
//                              no sound date)
//   expect-clock ready|not-ready
void registerServiceScriptCommands(engine::ScriptRunner& runner);

} // namespace game
