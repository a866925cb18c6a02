#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Texture.h"
#include "engine/tilemap/TmxMap.h"

namespace engine {

// One tile layer of a TileMap. Tile coordinates: column from 0 at the left,
// row 0 at the top. In layer space tile (x, y) has its lower-left corner at
// (x * tw, (H - 1 - y) * th). Cells outside the layer read 0; writes there do nothing.
//
// The layer is drawn once into a picture of its own (again after a tile changes)
// and only the cells in view are drawn from it, as one quad.
class TileLayer : public Node {
public:
    // map supplies the tile sets; textures holds one per tile set (may be empty ones).
    static TileLayer* create(const TmxLayer& layer, std::shared_ptr<const TmxMap> map,
                             std::vector<RefPtr<Texture>> textures);
    bool init(const TmxLayer& layer, std::shared_ptr<const TmxMap> map, std::vector<RefPtr<Texture>> textures);

    const std::string& getLayerName() const { return layerName_; }
    // Width and height in tiles.
    Size getLayerSize() const { return Size{static_cast<float>(width_), static_cast<float>(height_)}; }
    Size getMapTileSize() const;
    const PropertyMap& getProperties() const { return properties_; }

    uint32_t getTileGIDAt(const Vec2& tileCoord) const;
    // Flip flags in gid are dropped.
    void setTileGID(uint32_t gid, const Vec2& tileCoord);
    void removeTileAt(const Vec2& tileCoord);

    void draw(Renderer& renderer, const DrawContext& self) override;
    const char* getDescription() const override { return "TileLayer"; }

    // The layer's own picture (null until first drawn, or when the layer is drawn tile by tile)
    // and how often it was drawn; for tests.
    const Texture* getCachedPicture() const { return cache_.get(); }
    unsigned getCacheBuilds() const { return cacheBuilds_; }

    TileLayer() = default;

private:
    // Index of the cell, or -1 outside the layer (fractions round down).
    long cellIndex(const Vec2& tileCoord) const;
    void appendTileQuad(std::vector<Vertex>& out, int column, int row, uint32_t gid, const TmxTileset& tileset,
                        const Texture& texture, const DrawContext& self, const Color4B& tint) const;
    // Cells [firstColumn, endColumn) x [firstRow, endRow) at least partly in view; false when none.
    struct CellRange {
        int firstColumn = 0;
        int endColumn = 0;
        int firstRow = 0;
        int endRow = 0;
    };
    bool cellsInView(const Renderer& renderer, const DrawContext& self, CellRange& cells) const;
    // True when every tile set fits the grid and the picture stays a sensible size.
    bool canUsePicture() const;
    bool pictureIsStale() const;
    void drawPicture();
    // Cell rectangle [c0, c1) x [r0, r1) of the picture as a quad.
    void appendPictureQuad(int c0, int c1, int r0, int r1, const DrawContext& self, const Color4B& tint);
    void drawTileByTile(Renderer& renderer, const DrawContext& self, const Color4B& tint, const CellRange& cells);

    std::string layerName_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> gids_;
    PropertyMap properties_;
    std::shared_ptr<const TmxMap> map_;
    std::vector<RefPtr<Texture>> textures_;
    // Scratch for draw(): one triangle list per tile set, reused between frames.
    std::vector<std::vector<Vertex>> batches_;
    RefPtr<Texture> cache_;
    // Tile-set picture versions the cache was drawn from.
    std::vector<unsigned> cachedVersions_;
    bool cacheDirty_ = true;
    unsigned cacheBuilds_ = 0;
    std::vector<Vertex> pictureQuads_;
};

} // namespace engine
