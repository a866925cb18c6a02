#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// An extra check the game adds for a loader the engine does not know: returns "" when the
// file is fine, else what is wrong with it.
struct AssetCheck {
    std::string filename;
    std::function<std::string(const std::string& fullPath)> check;
};

// Same for a file with several independent faults (a layout missing three widgets): each
// string returned is its own problem.
struct AssetMultiCheck {
    std::string filename;
    std::function<std::vector<std::string>(const std::string& fullPath)> check;
};

// Everything the game names, by the names it uses (resolved through FileUtils).
struct AssetManifest {
    std::vector<std::string> spriteSheets;
    std::vector<std::string> animationSets;
    std::vector<std::string> fonts;        // .ttf / .otf / .ttc outlines and .fnt bitmap fonts
    std::vector<std::string> sounds;       // .wav / .mp3
    std::vector<std::string> layouts;      // JSON
    std::vector<std::string> tileMaps;     // TMX (XML)
    std::vector<std::string> stringTables;
    std::vector<std::string> requiredFrames;
    std::vector<AssetCheck> extraChecks;
    std::vector<AssetMultiCheck> multiChecks;  // run after extraChecks
};

// What the asset pipeline writes today.
AssetManifest defaultEngineManifest();

// Loads every listed asset through the engine's loaders (sheets and animations land in
// their caches), logs one line per problem naming the file, and returns the count.
int validateAssets(const AssetManifest& manifest);

} // namespace engine
