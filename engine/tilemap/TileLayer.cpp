/*
 * Draws a grid of tile ids and lets cells be read and changed by tile coordinate. Each draw first
 * works out which cells are in view, then takes one of two paths: a cached picture of the whole
 * layer, of which the visible part is drawn as one quad, or separate quads batched per tile set
 * when the picture cannot be used. Cell edits mark the picture dirty, and the next draw that needs
 * it rebuilds it. Ids are stored row by row from the top while layer space has y pointing up, so
 * rows are flipped wherever positions are computed.
 */
#include "engine/tilemap/TileLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Renderer.h"

namespace engine {

namespace {

// Larger layers are drawn tile by tile rather than kept as one picture.
constexpr int kMaxPictureSide = 4096;

int clampCell(float value, int limit)
{
    // Written so NaN lands at 0.
    if (!(value > 0.0f)) {
        return 0;
    }
    // The limit is compared before the cast, because converting a float too large for an int is
    // undefined.
    return value >= static_cast<float>(limit) ? limit : static_cast<int>(value);
}

} // namespace

TileLayer* TileLayer::create(const TmxLayer& layer, std::shared_ptr<const TmxMap> map,
                             std::vector<RefPtr<Texture>> textures)
{
    return createAutoreleased<TileLayer>(layer, std::move(map), std::move(textures));
}

bool TileLayer::init(const TmxLayer& layer, std::shared_ptr<const TmxMap> map, std::vector<RefPtr<Texture>> textures)
{
    // The map is required here because the sizing below and the drawing code dereference it.
    if (!Node::init() || !map) {
        return false;
    }
    layerName_ = layer.name;
    setName(layer.name);
    width_ = layer.width;
    height_ = layer.height;
    gids_ = layer.gids;
    // A short id list is padded with empty cells and a long one cut, so each index cellIndex
    // returns is valid in gids_.
    gids_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    properties_ = layer.properties;
    map_ = std::move(map);
    textures_ = std::move(textures);
    // Gives textures_ and batches_ one slot per tile set, so a tile set's index works in both;
    // textures that were not supplied become null and their tiles are skipped.
    textures_.resize(map_->tilesets.size());
    batches_.resize(map_->tilesets.size());
    setVisible(layer.visible);
    // Opacity goes from 0..1 to a byte, rounded to nearest: 0.5 gives 127.5, stored as 128.
    setOpacity(static_cast<uint8_t>(std::lround(layer.opacity * 255.0f)));
    const Size tile = getMapTileSize();
    setContentSize(Size{tile.width * static_cast<float>(width_), tile.height * static_cast<float>(height_)});
    return true;
}

Size TileLayer::getMapTileSize() const
{
    return map_ ? Size{static_cast<float>(map_->tileWidth), static_cast<float>(map_->tileHeight)} : Size{};
}

// Ids lie row after row: in a layer 10 wide, (2.7, 1) becomes column 2, row 1, index 12. The range
// is tested on the floats, so -0.5 is outside rather than cut to column 0.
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
    // Compared after masking, so writing the id a cell already holds does not cost a rebuild of
    // the picture.
    if (index >= 0 && gids_[static_cast<size_t>(index)] != (gid & kTmxGidMask)) {
        gids_[static_cast<size_t>(index)] = gid & kTmxGidMask;
        cacheDirty_ = true;
    }
}

void TileLayer::removeTileAt(const Vec2& tileCoord)
{
    // Id 0 marks an empty cell, which both drawing paths skip.
    setTileGID(0, tileCoord);
}

// Adds one tile as two triangles in the space self.transform maps to. The tile keeps its own size
// and starts at the cell's lower-left corner, so one larger than the grid reaches up and to the
// right.
void TileLayer::appendTileQuad(std::vector<Vertex>& out, int column, int row, uint32_t gid, const TmxTileset& tileset,
                               const Texture& texture, const DrawContext& self, const Color4B& tint) const
{
    // Keeps the modulo and division below from dividing by zero.
    const int columns = tileset.columns > 0 ? tileset.columns : 1;
    const int local = static_cast<int>(gid - tileset.firstGid);
    const float tw = static_cast<float>(tileset.tileWidth);
    const float th = static_cast<float>(tileset.tileHeight);
    // With margin 1, spacing 2, tiles of 32 and 4 columns, local id 5 is column 1, row 1 and
    // starts at pixel (35, 35).
    const float px = static_cast<float>(tileset.margin + (local % columns) * (tileset.tileWidth + tileset.spacing));
    const float py = static_cast<float>(tileset.margin + (local / columns) * (tileset.tileHeight + tileset.spacing));
    const float texW = static_cast<float>(texture.getWidth());
    const float texH = static_cast<float>(texture.getHeight());
    const float u0 = px / texW;
    const float u1 = (px + tw) / texW;
    const float v0 = py / texH;
    const float v1 = (py + th) / texH;

    const float x0 = static_cast<float>(column * map_->tileWidth);
    // Row 0 is the top one: in a layer 10 high with tiles of 32 its lower edge is at 288.
    const float y0 = static_cast<float>((height_ - 1 - row) * map_->tileHeight);
    // Texture v grows downwards from the top of the picture, so the bottom corners take v1 and the
    // top ones v0.
    const Vertex bl{self.transform.apply(Vec2{x0, y0}), tint, Vec2{u0, v1}};
    const Vertex br{self.transform.apply(Vec2{x0 + tw, y0}), tint, Vec2{u1, v1}};
    const Vertex tr{self.transform.apply(Vec2{x0 + tw, y0 + th}), tint, Vec2{u1, v0}};
    const Vertex tl{self.transform.apply(Vec2{x0, y0 + th}), tint, Vec2{u0, v0}};
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

bool TileLayer::cellsInView(const Renderer& renderer, const DrawContext& self, CellRange& cells) const
{
    const float tw = static_cast<float>(map_->tileWidth);
    const float th = static_cast<float>(map_->tileHeight);
    if (tw <= 0.0f || th <= 0.0f || width_ <= 0 || height_ <= 0) {
        return false;
    }
    // The screen rectangle is brought into layer space, so one division by the tile size gives
    // cells however the layer is moved or scaled.
    const Rect view = self.transform.inverted().applyToRect(Rect{Vec2{}, renderer.getDesignSize()});
    const float left = view.getMinX() / tw;
    const float right = view.getMaxX() / tw;
    // Rows count down from the top: row r spans y from (H - 1 - r) * th to (H - r) * th.
    const float fromTop = static_cast<float>(height_) - view.getMaxY() / th;
    const float toTop = static_cast<float>(height_) - view.getMinY() / th;
    // Rounding outwards keeps cells that are partly visible. With 10 rows of 32 and a view from y
    // 0 to 160, fromTop is 5 and toTop is 10, so rows 5 to 9 are drawn.
    cells = CellRange{clampCell(std::floor(left), width_), clampCell(std::ceil(right), width_),
                      clampCell(std::floor(fromTop), height_), clampCell(std::ceil(toTop), height_)};
    // A layer wholly out of view has both ends clamped to the same edge, which leaves an empty
    // range.
    return cells.firstColumn < cells.endColumn && cells.firstRow < cells.endRow;
}

// drawPicture copies one grid cell of pixels per tile, so each tile set must match the grid
// exactly. On the size limit, 128 tiles of 32 make 4096 and still fit, while 129 do not.
bool TileLayer::canUsePicture() const
{
    for (size_t set = 0; set < map_->tilesets.size(); ++set) {
        const TmxTileset& tileset = map_->tilesets[set];
        if (tileset.tileWidth != map_->tileWidth || tileset.tileHeight != map_->tileHeight) {
            return false;
        }
    }
    return map_->tileWidth > 0 && map_->tileHeight > 0 &&
           static_cast<long>(width_) * map_->tileWidth <= kMaxPictureSide &&
           static_cast<long>(height_) * map_->tileHeight <= kMaxPictureSide;
}

bool TileLayer::pictureIsStale() const
{
    // The size test comes before the loop, which indexes cachedVersions_ by tile set.
    if (cacheDirty_ || !cache_ || cachedVersions_.size() != textures_.size()) {
        return true;
    }
    for (size_t set = 0; set < textures_.size(); ++set) {
        // A missing texture counts as version 0, the same value drawPicture records for it;
        // otherwise the picture would be rebuilt on each draw.
        const unsigned version = textures_[set] ? textures_[set]->getVersion() : 0;
        if (version != cachedVersions_[set]) {
            return true;
        }
    }
    return false;
}

void TileLayer::drawPicture()
{
    const int tw = map_->tileWidth;
    const int th = map_->tileHeight;
    const int pictureWidth = width_ * tw;
    // Starts out as zeros, which is what cells without a drawable tile keep.
    std::vector<uint32_t> pixels(static_cast<size_t>(pictureWidth) * static_cast<size_t>(height_ * th), 0u);
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            const uint32_t gid = gids_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)];
            const TmxTileset* const tileset = gid == 0 ? nullptr : map_->tilesetForGid(gid);
            if (tileset == nullptr) {
                continue;
            }
            // The pointer's distance from the first tile set is its index, which is also the index
            // of its texture.
            const Texture* const texture = textures_[static_cast<size_t>(tileset - map_->tilesets.data())].get();
            if (texture == nullptr || texture->isEmpty()) {
                continue;
            }
            const int columns = tileset->columns > 0 ? tileset->columns : 1;
            const int local = static_cast<int>((gid & kTmxGidMask) - tileset->firstGid);
            const int sx = tileset->margin + (local % columns) * (tileset->tileWidth + tileset->spacing);
            const int sy = tileset->margin + (local / columns) * (tileset->tileHeight + tileset->spacing);
            // A tile id past the picture draws nothing rather than reading outside it.
            if (local < 0 || sx + tw > texture->getWidth() || sy + th > texture->getHeight()) {
                continue;
            }
            const std::vector<uint32_t>& source = texture->getPixels();
            for (int y = 0; y < th; ++y) {
                // Copies one line of the tile at a time. In a picture 320 wide with tiles of 32,
                // the first line of row 2, column 3 starts at 64 * 320 + 96 = 20576.
                const auto from = source.begin() + static_cast<std::ptrdiff_t>((sy + y) * texture->getWidth() + sx);
                std::copy(from, from + tw,
                          pixels.begin() + static_cast<std::ptrdiff_t>((row * th + y) * pictureWidth + column * tw));
            }
        }
    }
    if (!cache_) {
        cache_ = Texture::createFromPixels(pictureWidth, height_ * th, std::move(pixels));
    } else {
        // The pixels are swapped inside the existing texture, so a pointer from getCachedPicture
        // stays good across rebuilds.
        cache_->replacePixels(pictureWidth, height_ * th, std::move(pixels));
    }
    // Sampled as the tile sets are.
    const Texture* const first = textures_.empty() ? nullptr : textures_.front().get();
    // One picture can have one filter, so the first tile set decides for all; without a texture
    // there, smoothing is on.
    if (first == nullptr || first->isAntiAliased()) {
        cache_->setAntiAliasTexParameters();
    } else {
        cache_->setAliasTexParameters();
    }
    // Recorded together with clearing the dirty flag, so pictureIsStale answers false until a cell
    // or a tile-set texture changes.
    cachedVersions_.clear();
    for (const RefPtr<Texture>& texture : textures_) {
        cachedVersions_.push_back(texture ? texture->getVersion() : 0);
    }
    cacheDirty_ = false;
    ++cacheBuilds_;
}

// Needs cache_ to exist, as its size scales the texture coordinates.
void TileLayer::appendPictureQuad(int c0, int c1, int r0, int r1, const DrawContext& self, const Color4B& tint)
{
    const float tw = static_cast<float>(map_->tileWidth);
    const float th = static_cast<float>(map_->tileHeight);
    const float pictureWidth = static_cast<float>(cache_->getWidth());
    const float pictureHeight = static_cast<float>(cache_->getHeight());
    const float x0 = static_cast<float>(c0) * tw;
    const float x1 = static_cast<float>(c1) * tw;
    // The end row r1 gives the lower edge. In 10 rows of 32, rows 5 to 10 span y 0 to 160 and v
    // 0.5 to 1.
    const float y0 = static_cast<float>(height_ - r1) * th;
    const float y1 = static_cast<float>(height_ - r0) * th;
    const float u0 = x0 / pictureWidth;
    const float u1 = x1 / pictureWidth;
    const float v0 = static_cast<float>(r0) * th / pictureHeight;
    const float v1 = static_cast<float>(r1) * th / pictureHeight;
    const Vertex bl{self.transform.apply(Vec2{x0, y0}), tint, Vec2{u0, v1}};
    const Vertex br{self.transform.apply(Vec2{x1, y0}), tint, Vec2{u1, v1}};
    const Vertex tr{self.transform.apply(Vec2{x1, y1}), tint, Vec2{u1, v0}};
    const Vertex tl{self.transform.apply(Vec2{x0, y1}), tint, Vec2{u0, v0}};
    pictureQuads_.insert(pictureQuads_.end(), {bl, br, tr, bl, tr, tl});
}

void TileLayer::drawTileByTile(Renderer& renderer, const DrawContext& self, const Color4B& tint, const CellRange& cells)
{
    for (std::vector<Vertex>& batch : batches_) {
        // Clearing keeps the memory, so later frames rarely allocate.
        batch.clear();
    }
    for (int row = cells.firstRow; row < cells.endRow; ++row) {
        for (int column = cells.firstColumn; column < cells.endColumn; ++column) {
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
    // One draw call per tile set that has tiles in view. They go out in tile-set order rather than
    // cell order, so where tiles overlap the later set lies on top.
    for (size_t set = 0; set < batches_.size(); ++set) {
        if (!batches_[set].empty()) {
            renderer.drawTriangles(textures_[set].get(), batches_[set]);
        }
    }
}

void TileLayer::draw(Renderer& renderer, const DrawContext& self)
{
    if (!map_) {
        return;
    }
    CellRange cells;
    // Tested before the picture is looked at, so a layer out of view is not rebuilt however often
    // its cells change.
    if (!cellsInView(renderer, self, cells)) {
        return;
    }
    // Colour and opacity travel in the vertices, so fading or tinting the layer leaves the picture
    // as it is.
    const Color4B tint{getDisplayedColor(), getDisplayedOpacity()};
    if (!canUsePicture()) {
        drawTileByTile(renderer, self, tint, cells);
        return;
    }
    // Has to come before the quad is built, which reads the size of cache_, null until the first
    // drawPicture.
    if (pictureIsStale()) {
        drawPicture();
    }
    // The cells in view as one quad: the backend clips it to the view without moving a texel.
    pictureQuads_.clear();
    appendPictureQuad(cells.firstColumn, cells.endColumn, cells.firstRow, cells.endRow, self, tint);
    if (!pictureQuads_.empty()) {
        renderer.drawTriangles(cache_.get(), pictureQuads_);
    }
}

} // namespace engine
