#pragma once

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// Draws the "shapes" array of a recipe entry onto the canvas; false with a reason when malformed.
bool drawFrame(const rapidjson::Value& frame, Canvas& canvas, std::string& problem);

// Draws every frame of assets/atlas/*.json and packs them into one sheet:
// <out>/bhImages.png and <out>/bhImages.plist.
class AtlasBuilder {
public:
    bool build(const std::string& sourceDir, const std::string& outDir);
    // Packs the "frames" of the given recipe files into <out>/<stem>.png and <out>/<stem>.plist
    // (the main atlas, or an extra sheet a screen loads on its own).
    bool buildSheet(const std::vector<std::string>& recipeFiles, const std::string& outDir, const std::string& stem);
    // Frame names drawn by the last build (animations check against them).
    const std::set<std::string>& frameNames() const { return frameNames_; }

private:
    std::set<std::string> frameNames_;
};

} // namespace assetgen
