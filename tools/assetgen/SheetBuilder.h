#pragma once

#include <string>

namespace assetgen {

// Draws the extra sprite sheets of assets/sheets/*.json, one sheet per file: the file's "sheet"
// stem names <stem>.png and <stem>.plist; an "animationSet" file name with an "animations"
// object adds an animation set over that sheet's own frames.
class SheetBuilder {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir);
};

} // namespace assetgen
