#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace assetgen {

// Parses a recipe; false with one line on stderr naming the file and the offset of the fault.
bool loadJson(const std::string& path, rapidjson::Document& document);
// The *.json files of a folder, sorted so the output never depends on directory order.
std::vector<std::string> jsonFilesIn(const std::string& folder);

} // namespace assetgen
