#pragma once

namespace engine {
class ScriptRunner;
}

namespace engine::ui {

// Adds `click NAME/PATH`: taps the widget's world centre through the event
// dispatcher, so the normal hit rules decide who gets it. Fails when no such
// widget is in the running scene or it is not visible.
void registerUiScriptCommands(ScriptRunner& runner);

} // namespace engine::ui
