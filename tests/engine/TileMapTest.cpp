#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Renderer.h"
#include "engine/tilemap/TileMap.h"
#include "engine/tilemap/TmxParser.h"

using namespace engine;

namespace {

const std::string kFixtures = std::string(BH_TEST_FIXTURE_DIR) + "/tilemap/";

// The grid every layer of small.tmx holds (one gid is stored with its flip bit set).
const std::vector<std::vector<uint32_t>> kExpectedGids = {
    {1, 2, 0, 3},
    {0, 5, 6, 0},
    {7, 8, 9, 1},
};

class RecordingRenderer : public Renderer {
public:
    struct Batch {
        const Texture* texture;
        std::vector<Vertex> vertices;
    };
    std::vector<Batch> batches;

    void beginFrame(const Color4B&) override { resetFrameStats(); }
    void endFrame() override {}
    Size getDesignSize() const override { return Size{640, 1136}; }

protected:
    void submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode) override
    {
        batches.push_back({texture, triangles});
    }
};

class TileMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = TileMap::create(kFixtures + "small.tmx");
        ASSERT_NE(map, nullptr);
        map->retain();
    }
    void TearDown() override
    {
        if (map != nullptr) {
            map->release();
        }
        AutoreleasePool::current().clear();
    }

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
    EXPECT_TRUE(map->getPropertiesForGID(0x80000002u).has("Coin")) << "flip bits must not hide properties";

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
    EXPECT_EQ(marker.x, 40.5f);
    EXPECT_EQ(marker.width, 0.0f);
    EXPECT_TRUE(marker.properties.empty());
    EXPECT_EQ(map->getObjectGroup("Enemies"), nullptr);
}

TEST_F(TileMapTest, SetAndRemoveChangeOnlyTheirCell)
{
    TileLayer* layer = map->getLayer("Csv");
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

TEST_F(TileMapTest, DrawsNonEmptyTilesFromTheTileSetGrid)
{
    RecordingRenderer renderer;
    renderer.beginFrame(Color4B{});
    TileLayer* layer = map->getLayer("Csv");
    layer->removeTileAt(Vec2(3, 0));  // gid 3 gone: 8 tiles left
    layer->draw(renderer, DrawContext{});

    size_t vertices = 0;
    const Vertex* markerTile = nullptr;
    const Vertex* topLeftTile = nullptr;
    for (const auto& batch : renderer.batches) {
        ASSERT_NE(batch.texture, nullptr);
        vertices += batch.vertices.size();
        for (size_t i = 0; i + 5 < batch.vertices.size(); i += 6) {
            const Vec2 lowerLeft = batch.vertices[i].position;
            if (lowerLeft == Vec2(32, 0)) markerTile = &batch.vertices[i];
            if (lowerLeft == Vec2(0, 32)) topLeftTile = &batch.vertices[i];
        }
    }
    EXPECT_EQ(vertices, 8u * 6u);
    // gid 1 at (0, 0): top row of the map, first cell of the terrain sheet (64 x 32).
    ASSERT_NE(topLeftTile, nullptr);
    EXPECT_FLOAT_EQ(topLeftTile[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(topLeftTile[0].uv.y, 0.5f);
    EXPECT_EQ(topLeftTile[2].position, Vec2(16, 48));
    // gid 9 at (2, 2): first cell of the markers sheet, inside its 1-pixel margin.
    ASSERT_NE(markerTile, nullptr);
    EXPECT_FLOAT_EQ(markerTile[0].uv.x, 1.0f / 36.0f);
    EXPECT_FLOAT_EQ(markerTile[2].uv.y, 1.0f / 36.0f);
    EXPECT_FLOAT_EQ(markerTile[2].uv.x, 17.0f / 36.0f);
}

TEST(TileMapLoad, MissingFileLogsItsNameAndGivesAnEmptyMap)
{
    ScopedLogCapture capture;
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
    EXPECT_EQ(map->getChildrenCount(), 0u);
    AutoreleasePool::current().clear();
}

std::string mapWithLayer(const std::string& layerXml, const std::string& mapAttributes = "")
{
    return "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"" +
           mapAttributes + "><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" columns=\"2\"/>" +
           layerXml + "</map>";
}

TEST(TmxParserTest, RejectsBrokenInputWithAReason)
{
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
    EXPECT_EQ(map.layers[0].width, 2);
    EXPECT_EQ(map.layers[0].gids, (std::vector<uint32_t>{1, 2, 3, 4}));
}

} // namespace
