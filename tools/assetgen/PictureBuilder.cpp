/*
 * Turns picture recipes into separate PNG files. Each entry is checked for name and size, drawn on
 * its own canvas by the atlas's drawFrame and saved under the output folder. A bad recipe file or
 * picture makes the result false, but the rest are still built.
 */
#include "PictureBuilder.h"

#include <cstdio>

#include "AtlasBuilder.h"
#include "Canvas.h"
#include "JsonFile.h"
#include "OutputFiles.h"

namespace assetgen {

namespace {

constexpr int kMaxSide = 2048;

// {"file": "res/x.png", "size": [w, h], "shapes": [...]}: the atlas's shapes, in picture pixels.
bool buildPicture(const std::string& path, const rapidjson::Value& picture, const std::string& outDir)
{
    // The order matters: RapidJSON requires a member to exist and have the right type before it is
    // read, so each test guards the next.
    if (!picture.IsObject() || !picture.HasMember("file") || !picture["file"].IsString() ||
        !picture.HasMember("size") || !picture["size"].IsArray() || picture["size"].Size() != 2 ||
        !picture["size"][0].IsInt() || !picture["size"][1].IsInt()) {
        std::fprintf(stderr, "assetgen: %s: every picture needs \"file\", \"size\" [w, h] and \"shapes\"\n",
                     path.c_str());
        return false;
    }
    const std::string file = picture["file"].GetString();
    const int width = picture["size"][0].GetInt();
    const int height = picture["size"][1].GetInt();
    // Checked before the canvas is allocated; the largest picture takes 2048 * 2048 * 4 bytes, 16
    // MiB.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        std::fprintf(stderr, "assetgen: %s: picture \"%s\" has a size outside 1..%d\n", path.c_str(), file.c_str(),
                     kMaxSide);
        return false;
    }
    Canvas canvas(width, height);
    std::string problem;
    // Faults in "shapes" are found here, and drawFrame supplies the reason.
    if (!drawFrame(picture, canvas, problem)) {
        std::fprintf(stderr, "assetgen: %s: picture \"%s\": %s\n", path.c_str(), file.c_str(), problem.c_str());
        return false;
    }
    return savePng(canvas, outDir + "/" + file);
}

} // namespace

bool PictureBuilder::build(const std::string& sourceDir, const std::string& outDir)
{
    bool ok = true;
    for (const std::string& path : jsonFilesIn(sourceDir + "/pictures")) {
        rapidjson::Document recipe;
        if (!loadJson(path, recipe) || !recipe.IsObject() || !recipe.HasMember("pictures") ||
            !recipe["pictures"].IsArray()) {
            std::fprintf(stderr, "assetgen: %s: needs a \"pictures\" array\n", path.c_str());
            ok = false;
            continue;
        }
        for (const auto& picture : recipe["pictures"].GetArray()) {
            // Calling first and combining afterwards keeps one failure from skipping the remaining
            // pictures.
            ok = buildPicture(path, picture, outDir) && ok;
        }
    }
    return ok;
}

} // namespace assetgen
