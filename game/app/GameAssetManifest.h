#pragma once

#include <array>
#include <string>

#include "engine/assets/AssetValidator.h"
#include "game/app/ScreenAssets.h"

namespace game {

// Folders under the asset root where the game finds its files by bare name, in lookup order.
inline constexpr std::array<const char*, 5> kGameSearchPaths = {"Language", "fonts", "res", "sounds", "Logo"};

// Adds kGameSearchPaths to FileUtils (a repeat keeps its place, so calling it twice is harmless).
void addGameSearchPaths();

// Every asset the game code names, by the names it uses, with the checks the engine's
// validator cannot make on its own (animations by name, the level's layers, the string
// tables' shape, the game config). Resolve it with kGameSearchPaths in place.
engine::AssetManifest gameAssetManifest();

// --validate-data: validates gameAssetManifest() and then empties the frame, animation and
// texture caches it filled. Returns the number of problems (each logged).
int validateGameAssets();

// Adds `from` to `into`; names already listed are left out (a layout listed twice keeps one
// entry with both widget lists), so a missing asset two subsystems name counts once.
void mergeScreenAssets(ScreenAssets& into, const ScreenAssets& from);

// The extra checks gameAssetManifest() is made of, one per file or name.
// An animation the code runs by name; looked up in the AnimationCache once the sets are loaded.
engine::AssetCheck animationCheck(const std::string& name);
// A string table: a JSON object whose "strings" holds 60 non-empty strings, key 0 naming a
// font FileUtils can find.
engine::AssetCheck stringTableCheck(const std::string& file);
// A TMX level: parses, is not empty, has the layers Stage, Unit and Guide, and its tile-set
// pictures exist.
engine::AssetCheck levelMapCheck(const std::string& file);
// A layout a screen loads: the file parses and holds every listed widget path (one problem per
// missing widget, naming the file and the path).
engine::AssetMultiCheck layoutNeedCheck(const LayoutNeed& need);

} // namespace game
