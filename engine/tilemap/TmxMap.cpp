/*
 * Resolves a gid to its tile set and its properties, ignoring flag bits; the search relies on
 * tilesets being sorted by firstGid.
 */
#include "engine/tilemap/TmxMap.h"

namespace engine {

const TmxTileset* TmxMap::tilesetForGid(uint32_t gid) const
{
    gid &= kTmxGidMask;
    if (gid == 0) {
        return nullptr;
    }
    const TmxTileset* found = nullptr;
    for (const TmxTileset& tileset : tilesets) {
        if (tileset.firstGid > gid) {
            break;
        }
        found = &tileset;
    }
    // A tileCount of 0 means no upper bound. With firstGid 101 and 50 tiles, gid 150 is the last
    // one held and 151 gives null.
    if (found != nullptr && found->tileCount > 0 && gid - found->firstGid >= static_cast<uint32_t>(found->tileCount)) {
        return nullptr;
    }
    return found;
}

const PropertyMap* TmxMap::propertiesForGid(uint32_t gid) const
{
    gid &= kTmxGidMask;
    const TmxTileset* tileset = tilesetForGid(gid);
    if (tileset == nullptr) {
        return nullptr;
    }
    const auto it = tileset->tileProperties.find(gid - tileset->firstGid);
    return it == tileset->tileProperties.end() ? nullptr : &it->second;
}

} // namespace engine
