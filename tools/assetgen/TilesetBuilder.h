#pragma once

#include <string>

namespace assetgen {

// Draws every tile-set sheet of assets/tilesets/*.json: a grid picture of
// equal tiles that a tile map references, written at the recipe's path.
class TilesetBuilder {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir);
};

} // namespace assetgen
