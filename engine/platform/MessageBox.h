#pragma once

#include <string>

namespace engine {

// The platform's own message box with a title and a text: logged always, and shown as a system
// dialog when a window is up (headless runs only log it).
void showMessageBox(const std::string& title, const std::string& text);

} // namespace engine
