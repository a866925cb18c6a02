#pragma once

#include <string>

#include "engine/tilemap/TmxMap.h"

namespace engine {

// Reads orthogonal TMX maps: embedded tile sets, tile layers (XML, CSV,
// base64, base64 + zlib/gzip), object groups and properties.
class TmxParser {
public:
    // Tile-set image paths are resolved against baseDir ("" keeps them as written).
    // False with a short reason; out is then the empty map.
    static bool parse(const std::string& xml, const std::string& baseDir, TmxMap& out, std::string& error);
    // Reads the file through FileUtils. A missing or malformed file logs one line
    // naming it and gives the empty map.
    static TmxMap loadFile(const std::string& filename);
};

} // namespace engine
