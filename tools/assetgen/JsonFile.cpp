/*
 * Finds and parses the JSON recipes for the builders. A successful load guarantees an object at
 * the root, so callers can ask for members at once.
 */
#include "JsonFile.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "OutputFiles.h"

namespace assetgen {

bool loadJson(const std::string& path, rapidjson::Document& document)
{
    std::string text;
    if (!readWhole(path, text)) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", path.c_str());
        return false;
    }
    document.Parse(text.c_str(), text.size());
    // RapidJSON member lookups need an object, so an array or a bare value at the root is refused
    // too.
    if (document.HasParseError() || !document.IsObject()) {
        std::fprintf(stderr, "assetgen: %s: %s at offset %zu\n", path.c_str(),
                     document.HasParseError() ? rapidjson::GetParseError_En(document.GetParseError()) : "not an object",
                     document.GetErrorOffset());
        return false;
    }
    return true;
}

std::vector<std::string> jsonFilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // Subfolders are not searched. A folder that cannot be opened yields an empty list, not an
    // exception, so it looks the same as one without recipes.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace assetgen
