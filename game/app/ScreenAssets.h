#pragma once

#include <string>
#include <vector>

namespace game {

// A layout file a screen loads and the widget paths its code looks up in it (the rule of
// findLayoutNode: "panel/btnOk", or a bare name).
struct LayoutNeed {
    std::string file;
    std::vector<std::string> widgets;
};

// What one subsystem names, by the names it uses; gameAssetManifest() merges every
// subsystem's list (a name listed twice is checked once).
struct ScreenAssets {
    std::vector<std::string> frames;      // atlas frames
    std::vector<std::string> animations;  // animations run by name
    std::vector<std::string> sounds;
    std::vector<std::string> fonts;
    std::vector<std::string> files;       // picture files and other plain files found by name
    std::vector<LayoutNeed> layouts;
};

// Each in its subsystem's folder (game/hud/HudAssets.cpp, ...), kept next to the code that names them.
ScreenAssets hudAssets();
ScreenAssets frontendAssets();
ScreenAssets fortressAssets();

} // namespace game
