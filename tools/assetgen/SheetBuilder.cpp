/*
 * Builds one sprite sheet per recipe file and, where asked, an animation set from the same file.
 * The sheet comes first, because the frame names it collects are what the animations are checked
 * against. A failure skips the rest of that recipe only.
 */
#include "SheetBuilder.h"

#include <cstdio>

#include "AnimationSetBuilder.h"
#include "AtlasBuilder.h"
#include "JsonFile.h"

namespace assetgen {

namespace {

// A plain file name: the sheet lands at the top of the runtime tree, never outside it.
bool plainName(const std::string& name)
{
    // Both slash styles are refused on any platform: "menu" passes, "../menu" does not.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

} // namespace

bool SheetBuilder::build(const std::string& sourceDir, const std::string& outDir)
{
    bool ok = true;
    for (const std::string& path : jsonFilesIn(sourceDir + "/sheets")) {
        rapidjson::Document document;
        if (!loadJson(path, document) || !document.IsObject() || !document.HasMember("sheet") ||
            !document["sheet"].IsString() || !plainName(document["sheet"].GetString())) {
            std::fprintf(stderr, "assetgen: %s: needs a plain \"sheet\" name\n", path.c_str());
            ok = false;
            continue;
        }
        // A fresh builder for each recipe keeps the frame names of one sheet out of the next.
        AtlasBuilder sheet;
        if (!sheet.buildSheet({path}, outDir, document["sheet"].GetString())) {
            ok = false;
            continue;
        }
        // The set is optional; a sheet alone is a complete result.
        if (!document.HasMember("animationSet")) {
            continue;
        }
        if (!document["animationSet"].IsString() || !plainName(document["animationSet"].GetString())) {
            std::fprintf(stderr, "assetgen: %s: \"animationSet\" must be a plain file name\n", path.c_str());
            ok = false;
            continue;
        }
        ok = AnimationSetBuilder::buildSet({path}, outDir + "/" + document["animationSet"].GetString(),
                                           sheet.frameNames()) &&
             ok;
    }
    return ok;
}

} // namespace assetgen
