// Builds the runtime asset tree from the sources in assets/: atlas, animations, extra sheets, fonts, sounds,
// plain files, picture files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "AnimationSetBuilder.h"
#include "AtlasBuilder.h"
#include "FontBuilder.h"
#include "OutputFiles.h"
#include "PictureBuilder.h"
#include "SheetBuilder.h"
#include "SoundSynth.h"
#include "TilesetBuilder.h"

namespace {

// assets/files/** lands at the same relative path in the runtime tree.
bool copyPlainFiles(const std::string& sourceDir, const std::string& outDir)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(sourceDir) / "files";
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        return true;
    }
    bool ok = true;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::string bytes;
        const fs::path relative = fs::relative(entry.path(), root, error);
        ok = assetgen::readWhole(entry.path().string(), bytes) &&
             assetgen::writeIfChanged((fs::path(outDir) / relative).string(), bytes) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::string sourceDir;
    std::string outDir;
    std::string stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--source") == 0) sourceDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) outDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--stamp") == 0) stamp = argv[i + 1];
    }
    if (sourceDir.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: assetgen --source ASSETS_DIR --out RUNTIME_DIR [--stamp FILE]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(outDir, error);

    assetgen::AtlasBuilder atlas;
    bool ok = atlas.build(sourceDir, outDir);
    ok = assetgen::AnimationSetBuilder::build(sourceDir, outDir, atlas.frameNames()) && ok;
    ok = assetgen::SheetBuilder::build(sourceDir, outDir) && ok;
    ok = assetgen::FontBuilder::build(sourceDir, outDir) && ok;
    ok = assetgen::SoundSynth::build(sourceDir, outDir) && ok;
    ok = copyPlainFiles(sourceDir, outDir) && ok;
    ok = assetgen::PictureBuilder::build(sourceDir, outDir) && ok;
    // After the plain files: a sheet lands beside the tile map that names it.
    ok = assetgen::TilesetBuilder::build(sourceDir, outDir) && ok;
    if (!ok) {
        std::fprintf(stderr, "assetgen: failed; see the lines above\n");
        return 1;
    }
    if (!stamp.empty()) {
        // The stamp always changes so the build knows this run finished.
        FILE* file = std::fopen(stamp.c_str(), "w");
        if (file != nullptr) std::fclose(file);
    }
    std::printf("assetgen: %zu frames into %s\n", atlas.frameNames().size(), outDir.c_str());
    return 0;
}
