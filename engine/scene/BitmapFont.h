#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Texture.h"

namespace engine {

// One glyph of a BMFont page: rectangle in page pixels (y down), offsets from the
// pen position to the glyph's top-left corner (y down from the line's top), advance.
struct BitmapGlyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int page = 0;
};

struct BitmapFontData {
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    std::vector<std::string> pages;  // file names by page id
    std::unordered_map<uint32_t, BitmapGlyph> glyphs;
    std::unordered_map<uint64_t, int> kerning;  // (first << 32 | second) -> amount
};

// A bitmap font in the BMFont text format with its page pictures, cached by path.
class BitmapFont : public Ref {
public:
    // Null when the file is missing or malformed (one log line naming it).
    static BitmapFont* getOrLoad(const std::string& fntFile);
    static void purgeCache();
    // Reads the text form; false with a short reason.
    static bool parse(const std::string& text, BitmapFontData& out, std::string& error);

    bool init(const std::string& fullPath, BitmapFontData data);

    const std::string& getPath() const { return path_; }
    int getLineHeight() const { return data_.lineHeight; }
    int getBase() const { return data_.base; }
    // Null when the font lacks the codepoint.
    const BitmapGlyph* getGlyph(uint32_t codepoint) const;
    int getKerning(uint32_t first, uint32_t second) const;
    // Null for an unknown page; an empty texture when the picture is missing.
    Texture* getPageTexture(int page) const;
    size_t getPageCount() const { return pages_.size(); }

    BitmapFont() = default;

private:
    std::string path_;
    BitmapFontData data_;
    std::vector<RefPtr<Texture>> pages_;
};

} // namespace engine
