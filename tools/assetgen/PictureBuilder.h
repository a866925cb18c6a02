#pragma once

#include <string>

namespace assetgen {

// Draws the separate picture files of assets/pictures/*.json (pictures the game
// loads by file name rather than from the atlas), each at its recipe's path.
class PictureBuilder {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir);
};

} // namespace assetgen
