#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/tilemap/PropertyMap.h"

namespace engine {

// Flip and rotation flags Tiled keeps in the top bits of a gid.
constexpr uint32_t kTmxGidMask = 0x0FFFFFFFu;

struct TmxTileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string imageSource;  // as written in the file
    std::string imagePath;    // resolved against the map's folder
    int imageWidth = 0;
    int imageHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int columns = 0;
    int tileCount = 0;
    std::map<uint32_t, PropertyMap> tileProperties;  // by local id
};

struct TmxLayer {
    std::string name;
    int width = 0;
    int height = 0;
    bool visible = true;
    float opacity = 1.0f;
    std::vector<uint32_t> gids;  // row 0 first (top of the map), flags stripped
    PropertyMap properties;
};

// Positions and sizes in map pixels as the file has them (y down from the top).
struct TmxObject {
    int id = 0;
    std::string name;
    std::string type;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    uint32_t gid = 0;
    PropertyMap properties;
};

struct TmxObjectGroup {
    std::string name;
    bool visible = true;
    std::vector<TmxObject> objects;
    PropertyMap properties;
};

// An orthogonal tile map as read from a TMX file. A default one is the empty 0 x 0 map.
class TmxMap {
public:
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<TmxTileset> tilesets;  // sorted by firstGid
    std::vector<TmxLayer> layers;      // in file order (bottom first)
    std::vector<TmxObjectGroup> objectGroups;
    PropertyMap properties;

    bool isEmpty() const { return width == 0 || height == 0; }
    // Tile set that holds the gid, or null (0 and gids past every set).
    const TmxTileset* tilesetForGid(uint32_t gid) const;
    // Per-tile properties, or null when the tile has none.
    const PropertyMap* propertiesForGid(uint32_t gid) const;
};

} // namespace engine
