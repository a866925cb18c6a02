/*
 * Measures a tile map in three stages: loading it from disk, reading every cell of one layer, and
 * drawing that layer. All three use one generated level, which levelPath writes to the temporary
 * directory on its first call. Drawing goes to a renderer that only counts vertices, so the time
 * covers building the geometry and no rasterising.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/ImageCodec.h"
#include "engine/scene/Renderer.h"
#include "engine/tilemap/TileMap.h"

namespace {

// Cells per side. The 60s written out in the map text below must agree with it.
constexpr int kSide = 60;

class CountingRenderer : public engine::Renderer {
public:
    // Running total over all frames; beginFrame resets the frame statistics but leaves this alone.
    size_t vertices = 0;
    void beginFrame(const engine::Color4B&) override { resetFrameStats(); }
    void endFrame() override {}
    engine::Size getDesignSize() const override { return engine::Size{640, 1136}; }

protected:
    void submit(const engine::Texture*, const std::vector<engine::Vertex>& triangles, engine::BlendMode) override
    {
        vertices += triangles.size();
    }
};

// A 60 x 60 level like the game's: three CSV layers over one 16 x 16 tile sheet.
const std::string& levelPath()
{
    // A static initialiser, so the sheet and map are written once per process and later calls only
    // return the path.
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bh-tilemap-bench";
        std::filesystem::create_directories(dir);
        engine::Image sheet;
        sheet.width = 16 * 16;
        sheet.height = 16 * 16;
        sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 0xFF808080u);
        std::string error;
        engine::encodePngFile((dir / "sheet.png").string(), sheet, error);

        std::string xml = "<?xml version=\"1.0\"?>\n<map version=\"1.2\" orientation=\"orthogonal\" width=\"60\" "
                          "height=\"60\" tilewidth=\"16\" tileheight=\"16\">\n"
                          " <tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"256\" "
                          "columns=\"16\">\n  <image source=\"sheet.png\" width=\"256\" height=\"256\"/>\n";
        // Every seventh tile gets a property: ids 0, 7 and on to 252, 37 tiles in all.
        for (int id = 0; id < 256; id += 7) {
            xml += "  <tile id=\"" + std::to_string(id) + "\"><properties><property name=\"Coin\" value=\"\"/>"
                   "</properties></tile>\n";
        }
        xml += " </tileset>\n";
        for (const char* name : {"Stage", "Unit", "Guide"}) {
            xml += std::string(" <layer name=\"") + name + "\" width=\"60\" height=\"60\">\n  <data encoding=\"csv\">\n";
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    // Zero means an empty cell, and the first test makes exactly 12 of the 60
                    // cells in each row empty. The rest run from 1 to 256, the ids the tile set
                    // covers: (0, 0) is empty and (1, 0) gets 1 + 7 = 8.
                    const int gid = (x * 31 + y * 17) % 5 == 0 ? 0 : 1 + (x * 7 + y * 13) % 256;
                    xml += std::to_string(gid);
                    // Rows are not broken up, so the comma is left out only after the very last
                    // cell of the layer.
                    xml += (x == kSide - 1 && y == kSide - 1) ? "\n" : ",";
                }
            }
            xml += "  </data>\n </layer>\n";
        }
        xml += "</map>\n";
        const std::filesystem::path file = dir / "level60.tmx";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(file) << xml;
        return file.string();
    }();
    return path;
}

void BM_LoadMap60x60(benchmark::State& state)
{
    // Fetched before the loop, so that generating the files is not timed as loading.
    const std::string& path = levelPath();
    for (auto _ : state) {
        engine::TileMap* map = engine::TileMap::create(path);
        benchmark::DoNotOptimize(map->getLayer("Stage"));
        // Clearing the pool on each pass releases the map just loaded, so maps do not pile up and
        // their release is part of the measured time.
        engine::AutoreleasePool::current().clear();
    }
}
BENCHMARK(BM_LoadMap60x60)->Unit(benchmark::kMillisecond);

void BM_ReadEveryTile60x60(benchmark::State& state)
{
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(levelPath());
    // The layer belongs to the map, so this reference is good only while the RefPtr above holds
    // it.
    const engine::TileLayer& stage = *map->getLayer("Stage");
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                sum += stage.getTileGIDAt(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
            }
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_ReadEveryTile60x60);

void BM_DrawLayer60x60(benchmark::State& state)
{
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(levelPath());
    engine::TileLayer& stage = *map->getLayer("Stage");
    CountingRenderer renderer;
    for (auto _ : state) {
        // Resets the frame statistics, so each pass counts as a frame of its own.
        renderer.beginFrame(engine::Color4B{});
        stage.draw(renderer, engine::DrawContext{});
    }
    benchmark::DoNotOptimize(renderer.vertices);
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_DrawLayer60x60)->Unit(benchmark::kMicrosecond);

} // namespace
