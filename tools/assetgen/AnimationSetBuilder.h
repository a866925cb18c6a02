#pragma once

#include <set>
#include <string>
#include <vector>

namespace assetgen {

// Merges assets/animations/*.json into <out>/animations.plist; every frame must be one the atlas draws.
class AnimationSetBuilder {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir, const std::set<std::string>& frames);
    // Merges the "animations" objects of the given recipe files into the plist at outPath.
    static bool buildSet(const std::vector<std::string>& recipeFiles, const std::string& outPath,
                         const std::set<std::string>& frames);
};

} // namespace assetgen
