#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextStyle {
    std::string fontPath;  // full path of a TrueType/OpenType file
    int fontSize = 12;
    Color4B color{255, 255, 255, 255};
    int outlineSize = 0;  // 0: no outline
    Color4B outlineColor{0, 0, 0, 255};
    bool shadow = false;
    Vec2 shadowOffset{2.0f, -2.0f};  // y up, as on screen
    Color4B shadowColor{0, 0, 0, 128};
    int wrapWidth = 0;  // pixels; 0 wraps only at '\n'
    TextHAlign hAlign = TextHAlign::Left;
    // When above 0 the picture has this size and the text is aligned inside it.
    int boxWidth = 0;
    int boxHeight = 0;
    TextVAlign vAlign = TextVAlign::Top;
};

// RGBA8 (memory order R, G, B, A), row 0 at the top, straight alpha.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    int lineCount = 0;
};

// Renders UTF-8 text with SDL_ttf. Each font file is opened once and stays open;
// every size and outline is drawn from that one face (a CJK collection is large).
class TextRasterizer {
public:
    static TextRasterizer& getInstance();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // False when the font cannot be opened (the result is then empty); true with an
    // empty picture for empty text.
    bool render(const std::string& text, const TextStyle& style, TextBitmap& out);
    bool canOpen(const std::string& fontPath, int fontSize);
    // Height of one line in pixels, 0 when the font cannot be opened.
    int lineHeight(const std::string& fontPath, int fontSize);
    void closeAllFonts();
    // Font files open now (tests).
    size_t openFontCount() const;

private:
    struct OpenFont {
        void* font = nullptr;  // an opaque TTF_Font*; null when opening failed (remembered too)
        int size = 0;
        int outline = 0;
    };

    TextRasterizer() = default;
    // The file's face set to this size and outline, or null.
    void* font(const std::string& path, int size, int outline);
    // Sets the face to the size and outline the next call draws with.
    static bool select(OpenFont& open, int size, int outline);

    std::map<std::string, OpenFont> fonts_;
    bool initialised_ = false;
};

} // namespace engine
