/*
 * Checks tile maps from parsing to drawing: TMX text becomes layers, tile sets and object groups,
 * cells are read and edited by gid, and a layer's drawn output is compared with the sheets its
 * tiles come from. Drawing tests capture the submitted triangles with a recording renderer, so no
 * window is needed. Rows count from the top in grids and pictures, while drawn positions count y
 * from the bottom, so several checks flip the row. A created map is held by the autorelease pool,
 * which is why tests that create one end by clearing the pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Renderer.h"
#include "engine/tilemap/TileMap.h"
#include "engine/tilemap/TmxParser.h"
#include "support/RecordingRenderer.h"

using namespace engine;

namespace {

// The build supplies the directory as a string literal; the trailing slash lets tests append bare
// file names.
const std::string kFixtures = std::string(BH_TEST_FIXTURE_DIR) + "/tilemap/";

// The grid every layer of small.tmx holds (one gid is stored with its flip bit set).
const std::vector<std::vector<uint32_t>> kExpectedGids = {
    {1, 2, 0, 3},
    {0, 5, 6, 0},
    {7, 8, 9, 1},
};

// Keeps each submitted batch for inspection. Its design size of 640 x 1136 is far larger than the
// 64 x 48 fixture layer, so an untransformed draw has every cell in view. The view tests further
// down use testsupport::RecordingRenderer instead, because they need to choose the view size.
class RecordingRenderer : public Renderer {
public:
    struct Batch {
        const Texture* texture;
        std::vector<Vertex> vertices;
    };
    std::vector<Batch> batches;

    // Resets the statistics but leaves batches alone, so a test that draws several frames must
    // clear them itself.
    void beginFrame(const Color4B&) override { resetFrameStats(); }
    void endFrame() override {}
    Size getDesignSize() const override { return Size{640, 1136}; }

protected:
    void submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode) override
    {
        // The vertices are copied, so a batch does not depend on the caller's buffer; the texture
        // is kept as a bare pointer, for comparing identity.
        batches.push_back({texture, triangles});
    }
};

class TileMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = TileMap::create(kFixtures + "small.tmx");
        ASSERT_NE(map, nullptr);
        // Takes a reference of the fixture's own, so the map does not depend on the pool during
        // the test.
        map->retain();
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then map is still null.
        if (map != nullptr) {
            map->release();
        }
        // Drops the pool's reference after the fixture's own, so nothing is carried over into the
        // next test.
        AutoreleasePool::current().clear();
    }

    // Reads a layer through its public getter into grid[row][column], the same shape as
    // kExpectedGids, so whole layers can be compared at once.
    static std::vector<std::vector<uint32_t>> readGrid(const TileLayer& layer)
    {
        std::vector<std::vector<uint32_t>> grid;
        for (int y = 0; y < static_cast<int>(layer.getLayerSize().height); ++y) {
            grid.emplace_back();
            for (int x = 0; x < static_cast<int>(layer.getLayerSize().width); ++x) {
                grid.back().push_back(layer.getTileGIDAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
            }
        }
        return grid;
    }

    TileMap* map = nullptr;
};

TEST_F(TileMapTest, EveryEncodingGivesTheSameGidsWithFlipBitsStripped)
{
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(16, 16));
    // The content size is the grid times the tile size: 4 * 16 = 64 by 3 * 16 = 48.
    EXPECT_EQ(map->getContentSize(), Size(64, 48));
    for (const char* name : {"Csv", "Base64", "Zlib", "Xml"}) {
        SCOPED_TRACE(name);
        const TileLayer* layer = map->getLayer(name);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLayerSize(), Size(4, 3));
        EXPECT_EQ(readGrid(*layer), kExpectedGids);
    }
}

TEST_F(TileMapTest, LayersAreChildrenInFileOrderWithTheirAttributes)
{
    const std::vector<std::string> names = {"Csv", "Base64", "Zlib", "Xml"};
    ASSERT_EQ(map->getLayers().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const TileLayer* layer = map->getLayers()[i];
        EXPECT_EQ(layer->getLayerName(), names[i]);
        // Local z-order follows the position in the file, so later layers sort above earlier ones.
        EXPECT_EQ(layer->getLocalZOrder(), static_cast<int>(i));
        EXPECT_EQ(layer->getParent(), map);
    }
    EXPECT_TRUE(map->getLayer("Csv")->isVisible());
    EXPECT_FALSE(map->getLayer("Zlib")->isVisible());
    EXPECT_EQ(map->getLayer("Base64")->getOpacity(), 128);
    EXPECT_TRUE(map->getLayer("Csv")->getProperties().getBool("solid"));
    EXPECT_EQ(map->getProperties().getString("music"), "battle");
    EXPECT_EQ(map->getLayer("Stage"), nullptr);
    EXPECT_EQ(map->getLayer(""), nullptr);
}

TEST_F(TileMapTest, TilePropertiesAreFoundByGidAcrossTileSets)
{
    EXPECT_TRUE(map->hasPropertiesForGID(2));
    EXPECT_TRUE(map->getPropertiesForGID(2).has("Coin"));
    // This is gid 2 with the top bit set; the lookup has to mask it off before searching the tile
    // sets.
    EXPECT_TRUE(map->getPropertiesForGID(0x80000002u).has("Coin")) << "flip bits must not hide properties";

    // Gid 9 is the first one of the second tile set, so it tests the boundary between the sets.
    const PropertyMap& marker = map->getPropertiesForGID(9);
    EXPECT_EQ(marker.getString("Mark"), "Start");
    EXPECT_TRUE(marker.has("Player"));
    EXPECT_FALSE(marker.has("Coin"));
    EXPECT_FLOAT_EQ(map->getPropertiesForGID(11).getFloat("Speed"), 2.5f);
    EXPECT_EQ(map->getPropertiesForGID(11).getString("Arrow"), "Up");

    // A tile without properties, the empty gid, and gids past every tile set.
    for (const uint32_t gid : {1u, 10u, 0u, 13u, 500u}) {
        SCOPED_TRACE(gid);
        EXPECT_FALSE(map->hasPropertiesForGID(gid));
        EXPECT_TRUE(map->getPropertiesForGID(gid).empty());
    }
}

TEST_F(TileMapTest, ObjectGroupsKeepObjectsAndProperties)
{
    const TmxObjectGroup* group = map->getObjectGroup("Object");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->objects.size(), 2u);
    const TmxObject& door = group->objects[0];
    EXPECT_EQ(door.name, "door");
    EXPECT_EQ(door.type, "spawn");
    EXPECT_EQ(door.x, 16.0f);
    EXPECT_EQ(door.y, 32.0f);
    EXPECT_EQ(door.width, 16.0f);
    EXPECT_EQ(door.height, 8.0f);
    EXPECT_EQ(door.properties.getInt("hp"), 3);
    const TmxObject& marker = group->objects[1];
    // The half shows that object positions keep their fraction and are not rounded to whole pixels
    // or cells.
    EXPECT_EQ(marker.x, 40.5f);
    EXPECT_EQ(marker.width, 0.0f);
    EXPECT_TRUE(marker.properties.empty());
    EXPECT_EQ(map->getObjectGroup("Enemies"), nullptr);
}

TEST_F(TileMapTest, SetAndRemoveChangeOnlyTheirCell)
{
    TileLayer* layer = map->getLayer("Csv");
    // The value is gid 4 with a flip bit set. The grid then holds plain 4, so the setter strips
    // flip bits just as loading does.
    layer->setTileGID(0x40000004u, Vec2(2, 0));
    layer->removeTileAt(Vec2(1, 1));
    auto expected = kExpectedGids;
    expected[0][2] = 4;
    expected[1][1] = 0;
    EXPECT_EQ(readGrid(*layer), expected);
    EXPECT_EQ(readGrid(*map->getLayer("Xml")), kExpectedGids) << "layers share no tile storage";
    // Fractional coordinates name the cell they fall in.
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3.9f, 2.5f)), 1u);
}

TEST_F(TileMapTest, OutsideTheMapReadsZeroAndWritesNothing)
{
    TileLayer* layer = map->getLayer("Csv");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Valid columns run from 0 up to but not including 4, and rows up to but not including 3. The
    // small negatives matter because a plain cast to int would turn -0.5 into column 0, and NaN
    // matters because it fails every ordered comparison and has no defined int value.
    const std::vector<Vec2> outside = {{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {-0.5f, 0}, {0, -0.01f},
                                       {4, 3}, {1e9f, 1}, {-1e9f, 1}, {nan, 0}, {0, nan}};
    for (const Vec2& coord : outside) {
        SCOPED_TRACE(testing::Message() << coord.x << "," << coord.y);
        EXPECT_EQ(layer->getTileGIDAt(coord), 0u);
        layer->setTileGID(7, coord);
        layer->removeTileAt(coord);
    }
    EXPECT_EQ(readGrid(*layer), kExpectedGids);
}

// Texel (x, y) of a picture, y from the top.
uint32_t texelAt(const Texture& texture, int x, int y)
{
    // Pixels are stored row by row. In a picture 64 wide, texel (19, 5) is at 5 * 64 + 19 = 339.
    return texture.getPixels()[static_cast<size_t>(y) * static_cast<size_t>(texture.getWidth()) + static_cast<size_t>(x)];
}

// The layer's picture holds cell (column, row) as the tile-set cell (sx, sy) of `sheet`.
void expectCellShows(const Texture& picture, int column, int row, const Texture* sheet, int sx, int sy)
{
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // A null sheet stands for an empty cell, whose texels must all be 0.
            const uint32_t expected = sheet != nullptr ? texelAt(*sheet, sx + x, sy + y) : 0u;
            // ASSERT leaves this helper at the first wrong texel, so a bad cell reports once
            // instead of up to 256 times. It does not stop the calling test.
            ASSERT_EQ(texelAt(picture, column * 16 + x, row * 16 + y), expected)
                << "cell " << column << "," << row << " texel " << x << "," << y;
        }
    }
}

TEST_F(TileMapTest, DrawsTheLayerFromOnePictureOfItsTileSetCells)
{
    RecordingRenderer renderer;
    TileLayer* layer = map->getLayer("Csv");
    // Removed before the first draw, so the picture is built with this cell already empty; it held
    // gid 3.
    layer->removeTileAt(Vec2(3, 0));
    renderer.beginFrame(Color4B{});
    layer->draw(renderer, DrawContext{});

    const Texture* const picture = layer->getCachedPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->getWidth(), 64);
    ASSERT_EQ(picture->getHeight(), 48);
    // The whole 4 x 3 layer is in view: one quad over it, from the whole picture.
    ASSERT_EQ(renderer.batches.size(), 1u);
    EXPECT_EQ(renderer.batches[0].texture, picture);
    ASSERT_EQ(renderer.batches[0].vertices.size(), 6u);
    const Vertex* quad = renderer.batches[0].vertices.data();
    // Corner 0 is the lower left and corner 2 the upper right. Positions grow upwards but picture
    // rows grow downwards, so the lower edge takes v = 1 and the upper edge v = 0.
    EXPECT_EQ(quad[0].position, Vec2(0, 0));
    EXPECT_EQ(quad[2].position, Vec2(64, 48));
    EXPECT_EQ(quad[0].uv, Vec2(0.0f, 1.0f));
    EXPECT_EQ(quad[2].uv, Vec2(1.0f, 0.0f));

    Texture* const terrain = TextureCache::getInstance()->addImage(kFixtures + "terrain.png");
    Texture* const markers = TextureCache::getInstance()->addImage(kFixtures + "markers.png");
    ASSERT_FALSE(terrain->isEmpty());
    ASSERT_FALSE(markers->isEmpty());
    // gid 1 at (0, 0): first cell of the terrain sheet; gid 9 at (2, 2): the markers sheet's
    // first cell, inside its 1-pixel margin; gid 6 at (2, 1): terrain's second row; the
    // removed cell and the empty ones are clear.
    expectCellShows(*picture, 0, 0, terrain, 0, 0);
    expectCellShows(*picture, 2, 2, markers, 1, 1);
    expectCellShows(*picture, 2, 1, terrain, 16, 16);
    expectCellShows(*picture, 3, 0, nullptr, 0, 0);
    expectCellShows(*picture, 0, 1, nullptr, 0, 0);
}

// The picture is drawn once and again only after a tile (or a tile set's picture) changes.
TEST_F(TileMapTest, ThePictureIsRedrawnAfterSetTileGIDAndRemoveTileAt)
{
    RecordingRenderer renderer;
    TileLayer* layer = map->getLayer("Csv");
    // The cache hands back the same texture the tile set draws from, which is why rewriting its
    // pixels further down reaches the layer.
    Texture* const terrain = TextureCache::getInstance()->addImage(kFixtures + "terrain.png");
    Texture* const markers = TextureCache::getInstance()->addImage(kFixtures + "markers.png");
    const auto drawFrame = [&] {
        // Without this, batches.at(0) would still be the batch of the first frame.
        renderer.batches.clear();
        renderer.beginFrame(Color4B{});
        layer->draw(renderer, DrawContext{});
    };
    drawFrame();
    drawFrame();
    // Two frames but one build: the second draw reuses the picture.
    EXPECT_EQ(layer->getCacheBuilds(), 1u);

    // Neither call alters a stored gid, so neither may mark the picture as out of date. The first
    // writes gid 2 over itself, and column 7 lies beyond the four columns.
    layer->setTileGID(layer->getTileGIDAt(Vec2(1, 0)), Vec2(1, 0));  // no change
    layer->setTileGID(5, Vec2(7, 0));                                  // outside
    drawFrame();
    EXPECT_EQ(layer->getCacheBuilds(), 1u);

    // Gid 9 belongs to the other tile set, so the rebuilt picture now mixes cells from both
    // sheets.
    layer->setTileGID(9, Vec2(0, 0));
    drawFrame();
    EXPECT_EQ(layer->getCacheBuilds(), 2u);
    expectCellShows(*layer->getCachedPicture(), 0, 0, markers, 1, 1);
    EXPECT_EQ(renderer.batches.at(0).texture, layer->getCachedPicture());

    layer->removeTileAt(Vec2(0, 0));
    drawFrame();
    EXPECT_EQ(layer->getCacheBuilds(), 3u);
    expectCellShows(*layer->getCachedPicture(), 0, 0, nullptr, 0, 0);

    // A tile set's picture rewritten (as a reloaded file is) shows at the next draw.
    std::vector<uint32_t> red(static_cast<size_t>(terrain->getWidth() * terrain->getHeight()), 0xff0000ffu);
    terrain->replacePixels(terrain->getWidth(), terrain->getHeight(), red);
    drawFrame();
    EXPECT_EQ(layer->getCacheBuilds(), 4u);
    // Cell (1, 0) starts at texel x = 16, and any texel inside it will do because the whole sheet
    // has one colour. Cell (0, 0) would not serve, as its tile was removed above.
    EXPECT_EQ(texelAt(*layer->getCachedPicture(), 16 + 3, 5), 0xff0000ffu);  // gid 2 at (1, 0)
    // The cached terrain sheet is now overwritten, so the cache is emptied to make later tests
    // load the file again.
    TextureCache::getInstance()->removeAllTextures();
}

// Only the cells in view are drawn: a layer scrolled and scaled as the battle's is covers
// the view exactly with whole cells, and a layer out of view draws nothing.
TEST(TileLayerView, DrawsOnlyTheCellsInView)
{
    TileMap* const map = TileMap::create(kFixtures + "small.tmx");
    ASSERT_NE(map, nullptr);
    map->retain();
    TileLayer* const layer = map->getLayer("Csv");
    testsupport::RecordingRenderer renderer(Size{40.0f, 30.0f});
    struct Case {
        const char* what;
        AffineTransform transform;
        // Columns and rows are half-open ranges of cells, with rows counted from the top.
        int columns[2];
        int rows[2];
    };
    // At scale 2 a cell is 32 points; the 4 x 3 layer spans 128 x 96.
    const Case cases[] = {
        {"the whole layer in view", AffineTransform{0.5f, 0, 0, 0.5f, 0, 0}, {0, 4}, {0, 3}},
        {"one cell", AffineTransform{2, 0, 0, 2, -40, -40}, {1, 3}, {0, 2}},
        {"the lower right", AffineTransform{2, 0, 0, 2, -100, 0}, {3, 4}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.beginFrame(Color4B{});
        DrawContext context;
        context.transform = c.transform;
        layer->draw(renderer, context);
        // One batch per pass relies on this renderer's beginFrame dropping the previous frame,
        // unlike the recorder at the top.
        ASSERT_EQ(renderer.batches().size(), 1u);
        const std::vector<Vertex>& quad = renderer.batches()[0].vertices;
        ASSERT_EQ(quad.size(), 6u);
        // Undoing the transform turns the recorded positions back into layer points, where cell
        // edges are multiples of 16.
        const AffineTransform toLayer = c.transform.inverted();
        const Vec2 lowerLeft = toLayer.apply(quad[0].position);
        const Vec2 upperRight = toLayer.apply(quad[2].position);
        EXPECT_NEAR(lowerLeft.x, c.columns[0] * 16.0f, 1e-3f);
        EXPECT_NEAR(upperRight.x, c.columns[1] * 16.0f, 1e-3f);
        // Rows count from the top and y from the bottom, so row r has its upper edge at (3 - r) *
        // 16. For rows {0, 2} the quad spans y from 16 to 48.
        EXPECT_NEAR(upperRight.y, (3 - c.rows[0]) * 16.0f, 1e-3f);
        EXPECT_NEAR(lowerLeft.y, (3 - c.rows[1]) * 16.0f, 1e-3f);
        EXPECT_NEAR(quad[0].uv.x, c.columns[0] / 4.0f, 1e-6f);
        // The lower edge uses the end row unflipped because v grows downwards like the rows: rows
        // {0, 2} give 2 / 3.
        EXPECT_NEAR(quad[0].uv.y, c.rows[1] / 3.0f, 1e-6f);
    }
    renderer.beginFrame(Color4B{});
    DrawContext away;
    // Moves the layer 500 points to the right of a view only 40 wide.
    away.transform = AffineTransform{1, 0, 0, 1, 500, 0};
    layer->draw(renderer, away);
    EXPECT_TRUE(renderer.batches().empty());
    map->release();
    AutoreleasePool::current().clear();
}

// Tiles larger than the grid cannot share one picture: they are drawn one by one, still
// only those in view.
TEST(TileLayerView, TilesLargerThanTheGridAreDrawnOneByOne)
{
    // The tiles are 32 x 32 on a 16 x 16 grid, so neighbours overlap and no cell owns its own
    // patch of a picture.
    const std::string xml = R"(<?xml version="1.0"?>
<map orientation="orthogonal" width="4" height="3" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="big" tilewidth="32" tileheight="32" tilecount="2" columns="2">
  <image source="terrain.png" width="64" height="32"/>
 </tileset>
 <layer name="L" width="4" height="3"><data encoding="csv">1,2,0,1,0,1,2,0,2,0,0,1</data></layer>
</map>)";
    TileMap* const map = TileMap::createWithXML(xml, kFixtures);
    ASSERT_NE(map, nullptr);
    map->retain();
    TileLayer* const layer = map->getLayer("L");
    ASSERT_NE(layer, nullptr);
    testsupport::RecordingRenderer renderer(Size{32.0f, 48.0f});
    renderer.beginFrame(Color4B{});
    layer->draw(renderer, DrawContext{});
    // A null picture shows that the layer took the tile-by-tile path.
    EXPECT_EQ(layer->getCachedPicture(), nullptr);
    // Columns 0 and 1 are in view: of their six cells, four hold a tile.
    EXPECT_EQ(renderer.triangleCount(), 4u * 2u);
    for (const Vertex& v : renderer.allVertices()) {
        // Tiles may stick out of the view by up to their own width. One drawn from the left edge
        // of column 3 would reach 48 + 32 = 80 and fail this bound.
        EXPECT_LE(v.position.x, 32.0f + 32.0f);
    }
    map->release();
    AutoreleasePool::current().clear();
}

TEST(TileMapLoad, MissingFileLogsItsNameAndGivesAnEmptyMap)
{
    ScopedLogCapture capture;
    // A failed load still returns a map, only an empty one, so callers can query it without a null
    // check. The test takes no reference, so the map must not be used after the pool is cleared.
    TileMap* map = TileMap::create("no/such/level.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("no/such/level.tmx"));
    EXPECT_EQ(map->getMapSize(), Size(0, 0));
    EXPECT_TRUE(map->getLayers().empty());
    EXPECT_EQ(map->getLayer("Stage"), nullptr);
    EXPECT_EQ(map->getObjectGroup("Object"), nullptr);
    EXPECT_FALSE(map->hasPropertiesForGID(1));
    AutoreleasePool::current().clear();
}

TEST(TileMapLoad, MalformedFileLogsOneLineAndGivesAnEmptyMap)
{
    ScopedLogCapture capture;
    TileMap* map = TileMap::create(kFixtures + "malformed.tmx");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("malformed.tmx"));
    EXPECT_TRUE(capture.contains("XML"));
    EXPECT_EQ(map->getMapSize(), Size(0, 0));
    // No layer survives a failed parse: the map has no children, not just a zero size.
    EXPECT_EQ(map->getChildrenCount(), 0u);
    AutoreleasePool::current().clear();
}

// Wraps layer XML in a valid 2 x 2 map, so a layer without its own size needs exactly four tiles.
// mapAttributes is pasted straight after a closing quote and therefore has to begin with a space.
std::string mapWithLayer(const std::string& layerXml, const std::string& mapAttributes = "")
{
    return "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"" +
           mapAttributes + "><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" columns=\"2\"/>" +
           layerXml + "</map>";
}

TEST(TmxParserTest, RejectsBrokenInputWithAReason)
{
    // Maps each input to a fragment its error message must contain. The XML is the key, so two
    // cases with identical text would collapse into one. Among the csv cases, 1,2,3 is one tile
    // short of 2 * 2, and 99999999999 does not fit in 32 bits.
    const std::map<std::string, std::string> cases = {
        {"<map>", "XML"},
        {"<tileset/>", "no <map>"},
        {"<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"/>",
         "orientation isometric"},
        {"<map width=\"0\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"/>", "map size"},
        {"<map width=\"2\" height=\"2\" tilewidth=\"16\"/>", "tile size"},
        {"<map width=\"99999\" height=\"99999\" tilewidth=\"16\" tileheight=\"16\"/>", "map size"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"csv\">1,2,3</data></layer>"), "has 3 tiles, expected 4"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"csv\">1,2,x,4</data></layer>"), "tile id"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"csv\">1,2,3,99999999999</data></layer>"), "tile id"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"base64\">AQAA*AAA</data></layer>"), "base64"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"base64\">AQAAAAIAAAA=</data></layer>"), "expected 4"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"base64\" compression=\"zlib\">AQAAAAIAAAA=</data></layer>"),
         "inflate"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"base64\" compression=\"zstd\">AAAA</data></layer>"),
         "compression zstd"},
        {mapWithLayer("<layer name=\"L\"><data encoding=\"hex\">00</data></layer>"), "encoding hex"},
        {mapWithLayer("<layer name=\"L\"/>"), "no data"},
        {mapWithLayer("<layer name=\"L\" width=\"-2\"><data encoding=\"csv\">1</data></layer>"), "bad size"},
        {mapWithLayer("<tileset firstgid=\"5\" source=\"other.tsx\"/>"), "external tile set"},
    };
    for (const auto& [xml, reason] : cases) {
        SCOPED_TRACE(xml);
        TmxMap map;
        // Leaves a stale value in the output, so the emptiness check below proves that a failed
        // parse resets the map.
        map.width = 7;
        std::string error;
        EXPECT_FALSE(TmxParser::parse(xml, "", map, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_TRUE(map.isEmpty());
        EXPECT_TRUE(map.layers.empty());
    }
}

TEST(TmxParserTest, LayerSizeDefaultsToTheMapAndGzipInflates)
{
    // 2 x 2 gids 1, 2, 3, 0x80000004 as gzip (Tiled's other compression).
    const std::string gzip = "H4sIAAAAAAACA2NkYGBgAmJmIGZhYGgAAM9XvUIQAAAA";
    TmxMap map;
    std::string error;
    ASSERT_TRUE(TmxParser::parse(mapWithLayer("<layer name=\"L\"><data encoding=\"base64\" compression=\"gzip\">" +
                                                  gzip + "</data></layer>"),
                                 "", map, error))
        << error;
    ASSERT_EQ(map.layers.size(), 1u);
    // The layer gives no width, so this 2 comes from the map element.
    EXPECT_EQ(map.layers[0].width, 2);
    // The last gid loses its flip bit and reads as 4. The outer parentheses keep the macro from
    // splitting the list at its commas.
    EXPECT_EQ(map.layers[0].gids, (std::vector<uint32_t>{1, 2, 3, 4}));
}

} // namespace
