#include "engine/tilemap/TileLayer.h"

#include <cmath>

#include "engine/scene/Renderer.h"

namespace engine {

TileLayer* TileLayer::create(const TmxLayer& layer, std::shared_ptr<const TmxMap> map,
                             std::vector<RefPtr<Texture>> textures)
{
    return createAutoreleased<TileLayer>(layer, std::move(map), std::move(textures));
}

bool TileLayer::init(const TmxLayer& layer, std::shared_ptr<const TmxMap> map, std::vector<RefPtr<Texture>> textures)
{
    if (!Node::init() || !map) {
        return false;
    }
    layerName_ = layer.name;
    setName(layer.name);
    width_ = layer.width;
    height_ = layer.height;
    gids_ = layer.gids;
    gids_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    properties_ = layer.properties;
    map_ = std::move(map);
    textures_ = std::move(textures);
    textures_.resize(map_->tilesets.size());
    batches_.resize(map_->tilesets.size());
    setVisible(layer.visible);
    setOpacity(static_cast<uint8_t>(std::lround(layer.opacity * 255.0f)));
    const Size tile = getMapTileSize();
    setContentSize(Size{tile.width * static_cast<float>(width_), tile.height * static_cast<float>(height_)});
    return true;
}

Size TileLayer::getMapTileSize() const
{
    return map_ ? Size{static_cast<float>(map_->tileWidth), static_cast<float>(map_->tileHeight)} : Size{};
}

long TileLayer::cellIndex(const Vec2& tileCoord) const
{
    // Written so NaN falls outside too.
    if (!(tileCoord.x >= 0.0f && tileCoord.x < static_cast<float>(width_) && tileCoord.y >= 0.0f &&
          tileCoord.y < static_cast<float>(height_))) {
        return -1;
    }
    const long column = static_cast<long>(tileCoord.x);
    const long row = static_cast<long>(tileCoord.y);
    return row * width_ + column;
}

uint32_t TileLayer::getTileGIDAt(const Vec2& tileCoord) const
{
    const long index = cellIndex(tileCoord);
    return index < 0 ? 0 : gids_[static_cast<size_t>(index)];
}

void TileLayer::setTileGID(uint32_t gid, const Vec2& tileCoord)
{
    const long index = cellIndex(tileCoord);
    if (index >= 0) {
        gids_[static_cast<size_t>(index)] = gid & kTmxGidMask;
    }
}

void TileLayer::removeTileAt(const Vec2& tileCoord)
{
    setTileGID(0, tileCoord);
}

void TileLayer::appendTileQuad(std::vector<Vertex>& out, int column, int row, uint32_t gid, const TmxTileset& tileset,
                               const Texture& texture, const DrawContext& self, const Color4B& tint) const
{
    const int columns = tileset.columns > 0 ? tileset.columns : 1;
    const int local = static_cast<int>(gid - tileset.firstGid);
    const float tw = static_cast<float>(tileset.tileWidth);
    const float th = static_cast<float>(tileset.tileHeight);
    const float px = static_cast<float>(tileset.margin + (local % columns) * (tileset.tileWidth + tileset.spacing));
    const float py = static_cast<float>(tileset.margin + (local / columns) * (tileset.tileHeight + tileset.spacing));
    const float texW = static_cast<float>(texture.getWidth());
    const float texH = static_cast<float>(texture.getHeight());
    const float u0 = px / texW;
    const float u1 = (px + tw) / texW;
    const float v0 = py / texH;
    const float v1 = (py + th) / texH;

    const float x0 = static_cast<float>(column * map_->tileWidth);
    const float y0 = static_cast<float>((height_ - 1 - row) * map_->tileHeight);
    const Vertex bl{self.transform.apply(Vec2{x0, y0}), tint, Vec2{u0, v1}};
    const Vertex br{self.transform.apply(Vec2{x0 + tw, y0}), tint, Vec2{u1, v1}};
    const Vertex tr{self.transform.apply(Vec2{x0 + tw, y0 + th}), tint, Vec2{u1, v0}};
    const Vertex tl{self.transform.apply(Vec2{x0, y0 + th}), tint, Vec2{u0, v0}};
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

void TileLayer::draw(Renderer& renderer, const DrawContext& self)
{
    if (!map_) {
        return;
    }
    const Color4B tint{getDisplayedColor(), getDisplayedOpacity()};
    for (std::vector<Vertex>& batch : batches_) {
        batch.clear();
    }
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            const uint32_t gid = gids_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)];
            const TmxTileset* tileset = gid == 0 ? nullptr : map_->tilesetForGid(gid);
            if (tileset == nullptr) {
                continue;
            }
            const size_t set = static_cast<size_t>(tileset - map_->tilesets.data());
            const Texture* texture = textures_[set].get();
            if (texture == nullptr || texture->isEmpty()) {
                continue;
            }
            appendTileQuad(batches_[set], column, row, gid, *tileset, *texture, self, tint);
        }
    }
    for (size_t set = 0; set < batches_.size(); ++set) {
        if (!batches_[set].empty()) {
            renderer.drawTriangles(textures_[set].get(), batches_[set]);
        }
    }
}

} // namespace engine
