#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// An http:// or https:// address (scheme in any case) with something after
// the slashes and no spaces or control characters.
bool isBrowsableUrl(const std::string& url);

// Starts argv[0] (looked up in PATH) with that argument vector, never through
// a shell; the child is reaped off the calling thread. False when it did not start.
bool spawnDetached(const std::vector<std::string>& argv);

// What actually hands an accepted address to the desktop (xdg-open by default).
using UrlLauncher = std::function<bool(const std::string& url)>;

// Opens the address in the user's browser. A refused address logs one line and returns false.
bool openUrlInBrowser(const std::string& url);
bool openUrlInBrowser(const std::string& url, const UrlLauncher& launch);

} // namespace engine
