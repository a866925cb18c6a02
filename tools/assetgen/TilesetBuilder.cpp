/*
 * Turns each tile-set recipe into one PNG: the recipe is parsed, its dimensions are checked, every
 * tile entry is drawn on a small canvas of its own, and that canvas is copied into the grid cells
 * it lists. The sheet is saved only after all entries pass, so a bad recipe stops before its save
 * step. Failure in one recipe does not keep the others from being built.
 */
#include "TilesetBuilder.h"

#include <cstdio>
#include <vector>

#include "AtlasBuilder.h"
#include "Canvas.h"
#include "JsonFile.h"
#include "OutputFiles.h"

namespace assetgen {

namespace {

int intField(const rapidjson::Value& object, const char* key)
{
    // A missing or non-integer field reads as 0, which the caller's lower bounds of 1 then reject.
    return object.HasMember(key) && object[key].IsInt() ? object[key].GetInt() : 0;
}

// One sheet: tiles of tileSize px, `columns` to a row, `count` in all; each
// entry of "tiles" draws its shapes (in tile pixels) into every listed local id.
bool buildSheet(const std::string& path, const rapidjson::Document& recipe, const std::string& outDir)
{
    const int tileSize = intField(recipe, "tileSize");
    const int columns = intField(recipe, "columns");
    const int count = intField(recipe, "count");
    const bool hasFile = recipe.HasMember("file") && recipe["file"].IsString();
    if (!hasFile || tileSize < 1 || tileSize > 256 || columns < 1 || count < 1 || count > 65536 ||
        !recipe.HasMember("tiles") || !recipe["tiles"].IsArray()) {
        std::fprintf(stderr, "assetgen: %s: needs \"file\", \"tileSize\", \"columns\", \"count\" and \"tiles\"\n",
                     path.c_str());
        return false;
    }
    // Rounds up so a partly filled last row still gets space: 10 tiles in 4 columns give 13 / 4 =
    // 3 rows.
    const int rows = (count + columns - 1) / columns;
    Canvas sheet(columns * tileSize, rows * tileSize);
    // Tracks claimed ids across all entries, so a repeat within one "ids" array is refused too.
    // Ids that no entry lists are not reported.
    std::vector<bool> drawn(static_cast<size_t>(count), false);
    for (const auto& entry : recipe["tiles"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("ids") || !entry["ids"].IsArray()) {
            std::fprintf(stderr, "assetgen: %s: every tile entry needs an \"ids\" array\n", path.c_str());
            return false;
        }
        Canvas tile(tileSize, tileSize);
        std::string problem;
        if (!drawFrame(entry, tile, problem)) {
            std::fprintf(stderr, "assetgen: %s: %s\n", path.c_str(), problem.c_str());
            return false;
        }
        for (const auto& id : entry["ids"].GetArray()) {
            if (!id.IsInt() || id.GetInt() < 0 || id.GetInt() >= count) {
                std::fprintf(stderr, "assetgen: %s: a tile id is outside 0..%d\n", path.c_str(), count - 1);
                return false;
            }
            const int local = id.GetInt();
            if (drawn[static_cast<size_t>(local)]) {
                std::fprintf(stderr, "assetgen: %s: tile %d is drawn twice\n", path.c_str(), local);
                return false;
            }
            drawn[static_cast<size_t>(local)] = true;
            // Ids run left to right, then down: with 4 columns of 16 px tiles, id 6 lands at x 32,
            // y 16.
            sheet.blit(tile, (local % columns) * tileSize, (local / columns) * tileSize);
        }
    }
    return savePng(sheet, outDir + "/" + recipe["file"].GetString());
}

} // namespace

bool TilesetBuilder::build(const std::string& sourceDir, const std::string& outDir)
{
    bool ok = true;
    for (const std::string& path : jsonFilesIn(sourceDir + "/tilesets")) {
        rapidjson::Document recipe;
        // ok comes last so that an earlier failure cannot short-circuit the work on this recipe.
        ok = loadJson(path, recipe) && recipe.IsObject() && buildSheet(path, recipe, outDir) && ok;
    }
    return ok;
}

} // namespace assetgen
