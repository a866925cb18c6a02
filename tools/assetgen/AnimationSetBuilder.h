#pragma once

#include <set>
#include <string>

namespace assetgen {

// Merges assets/animations/*.json into <out>/animations.plist; every frame must be one the atlas draws.
class AnimationSetBuilder {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir, const std::set<std::string>& frames);
};

} // namespace assetgen
