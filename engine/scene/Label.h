#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/platform/TextRasterizer.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Texture.h"

namespace engine {

// A text node: TrueType (rasterised with SDL_ttf into one texture) or a bitmap
// font (one quad per glyph). Content size is the laid-out text, or the
// dimensions where they are set. Rendering happens when text or style change,
// never while drawing. A missing or bad font logs one line; the label stays empty.
class Label : public Node {
public:
    static Label* create();
    // Anchored at the centre, like sprites.
    bool init() override;
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size{}, TextHAlign hAlign = TextHAlign::Left,
                                TextVAlign vAlign = TextVAlign::Top);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlign hAlign = TextHAlign::Left, float maxLineWidth = 0.0f);
    // fontName is tried as a file (also with ".ttf"); otherwise the default font is used.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize);

    // Used when a system font name does not name a file; a Debian font when unset.
    static void setDefaultFontFile(const std::string& path);
    static std::string getDefaultFontFile();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setTTFFont(const std::string& fontFile);
    void setBMFont(const std::string& fntFile);
    void setFontSize(float size);
    void setSystemFontSize(float size) { setFontSize(size); }
    float getFontSize() const { return fontSize_; }

    // Wrap width in points; 0 wraps only at '\n'.
    void setMaxLineWidth(float width);
    void setWidth(float width) { setMaxLineWidth(width); }
    float getMaxLineWidth() const { return maxLineWidth_; }
    // 0 in a side means "fit the text" on that side. A width also wraps.
    void setDimensions(float width, float height);
    void setDimensions(const Size& size) { setDimensions(size.width, size.height); }
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlign hAlign);
    void setAlignment(TextHAlign hAlign, TextVAlign vAlign);
    void setHorizontalAlignment(TextHAlign hAlign) { setAlignment(hAlign, vAlign_); }
    void setVerticalAlignment(TextVAlign vAlign) { setAlignment(hAlign_, vAlign); }
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    TextVAlign getVerticalAlignment() const { return vAlign_; }

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void enableOutline(const Color4B& color, int size = 1);
    void enableShadow(const Color4B& color = Color4B{0, 0, 0, 128}, const Size& offset = Size{2, -2});
    void disableEffects();
    // Bitmap fonts: distance between lines; 0 uses the font's.
    void setLineHeight(float height);
    float getLineHeight() const;

    bool isBitmapFont() const { return mode_ == Mode::Bitmap; }
    int getStringNumLines() const { return lineCount_; }
    // TrueType picture (null for bitmap fonts and empty text).
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const DrawContext& self) override;
    const char* getDescription() const override { return "Label"; }

    Label() = default;

private:
    enum class Mode { None, TrueType, Bitmap };
    struct GlyphQuad {
        Rect rect;  // label space
        Rect uv;    // 0..1, v down
        int page = 0;
    };

    void refresh();
    void renderTrueType();
    void layoutBitmap();
    // Resolves and checks the TrueType font, logging once when it is unusable.
    void resolveTrueTypeFont();
    Color4B tint(const Color4B& textColor) const;

    Mode mode_ = Mode::None;
    std::string text_;
    std::string fontFile_;
    std::string fontPath_;  // "" when the font is unusable
    float fontSize_ = 12.0f;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    Color4B textColor_{255, 255, 255, 255};
    int outlineSize_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Size shadowOffset_{2, -2};
    float lineHeight_ = 0.0f;
    int lineCount_ = 0;

    RefPtr<Texture> texture_;
    RefPtr<BitmapFont> bmFont_;
    std::vector<GlyphQuad> glyphs_;
    // Scratch for draw(): one triangle list per page, reused between frames.
    std::vector<std::vector<Vertex>> pageBatches_;
};

} // namespace engine
