#pragma once

#include <set>
#include <string>

namespace assetgen {

// Draws every frame of assets/atlas/*.json and packs them into one sheet:
// <out>/bhImages.png and <out>/bhImages.plist.
class AtlasBuilder {
public:
    bool build(const std::string& sourceDir, const std::string& outDir);
    // Frame names drawn by the last build (animations check against them).
    const std::set<std::string>& frameNames() const { return frameNames_; }

private:
    std::set<std::string> frameNames_;
};

} // namespace assetgen
