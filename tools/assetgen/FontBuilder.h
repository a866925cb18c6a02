#pragma once

#include <string>

namespace assetgen {

// From assets/fonts/fonts.json: copies Debian fonts into <out>/fonts/ under the names the
// game uses, and renders bitmap fonts (BMFont text form + one page PNG) with SDL_ttf.
class FontBuilder {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir);
};

} // namespace assetgen
