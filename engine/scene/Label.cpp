/*
 * Shows text in one of two ways: TrueType text is rasterised into a single texture, while
 * bitmap-font text becomes a list of glyph quads cut from the font's page textures. Setters skip
 * unchanged values and otherwise call refresh() when the change matters to the current mode.
 * refresh() rebuilds the texture or the quads and sets the content size from the result. draw()
 * does no layout; it only transforms, tints and submits what the last refresh left behind.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

std::string& defaultFontOverride()
{
    // Created on first use, so it works from other static initialisers too. It is returned by
    // reference because setDefaultFontFile() writes through it.
    static std::string path;
    return path;
}

bool fileExists(const std::string& path)
{
    struct stat info {};
    // S_ISREG turns down directories, which stat() would also find.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Decodes UTF-8; a malformed byte becomes U+FFFD so layout never stalls.
std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[k])); };
        const uint32_t lead = byte(i);
        // The lead byte's high bits give the number of continuation bytes, and its low bits start
        // the codepoint. For C3 A9: 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is 233, U+00E9.
        int extra = 0;
        uint32_t codepoint = 0;
        if (lead < 0x80) {
            codepoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            codepoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            codepoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            codepoint = lead & 0x07;
        } else {
            // A stray continuation byte or an impossible lead byte costs one replacement character
            // and one step.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the string becomes a single replacement character, and
        // checking here keeps byte() within the text.
        if (i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const uint32_t next = byte(i + static_cast<size_t>(k));
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Moves past the lead byte only, so a good character right after it survives: C3 41
            // decodes to U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(codepoint);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

float alignOffset(float space, float used, int align)
{
    // Content larger than the space gets offset 0 instead of a negative one. With 101 of space and
    // 50 used, free is 51: centre gives 25, rounded down to a whole unit, and end gives 51.
    const float free = std::max(0.0f, space - used);
    return align == 0 ? 0.0f : (align == 1 ? std::floor(free * 0.5f) : free);
}

} // namespace

Label* Label::create()
{
    return createAutoreleased<Label>();
}

bool Label::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2{0.5f, 0.5f});
    return true;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlign hAlign, TextVAlign vAlign)
{
    Label* label = create();
    if (label == nullptr) {
        return nullptr;
    }
    // Fields are set directly because each setter would rasterise the text again. The font has to
    // be resolved before the single refresh().
    label->mode_ = Mode::TrueType;
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    label->resolveTrueTypeFont();
    label->refresh();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlign hAlign,
                               float maxLineWidth)
{
    Label* label = create();
    if (label == nullptr) {
        return nullptr;
    }
    label->text_ = text;
    label->hAlign_ = hAlign;
    label->maxLineWidth_ = std::max(0.0f, maxLineWidth);
    // Comes last because it lays out the text, using the alignment and line width set above.
    label->setBMFont(fntFile);
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize)
{
    FileUtils* files = FileUtils::getInstance();
    // The name is tried as given, then with ".ttf" added, then the default font is used. An empty
    // name goes straight to the default.
    std::string file = fontName.empty() ? std::string() : files->fullPathForFilename(fontName);
    if (file.empty() && !fontName.empty()) {
        file = files->fullPathForFilename(fontName + ".ttf");
    }
    if (file.empty()) {
        file = getDefaultFontFile();
    }
    return createWithTTF(text, file, fontSize);
}

void Label::setDefaultFontFile(const std::string& path)
{
    // The path is not checked here. It is read when a default font is next asked for, so existing
    // labels keep the font they have.
    defaultFontOverride() = path;
}

std::string Label::getDefaultFontFile()
{
    if (!defaultFontOverride().empty()) {
        return defaultFontOverride();
    }
    // CJK first: it covers Latin too, and the game's strings include Korean and Japanese.
    static const char* const kCandidates[] = {
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* candidate : kCandidates) {
        if (fileExists(candidate)) {
            return candidate;
        }
    }
    // With no candidate installed the first path is still returned, and resolveTrueTypeFont() then
    // logs the failure.
    return kCandidates[0];
}

void Label::resolveTrueTypeFont()
{
    // Cleared first so that each early return leaves it empty, which renderTrueType() and
    // getLineHeight() take to mean no usable font.
    fontPath_.clear();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile_);
    // A name that the asset search does not find may still be a direct path to a file.
    if (path.empty() && !fileExists(fontFile_)) {
        logError("label font %s: file not found", fontFile_.c_str());
        return;
    }
    const std::string resolved = path.empty() ? fontFile_ : path;
    // Rounded the same way as in renderTrueType(), so the size tested here is the size rendered:
    // 23.5 becomes 24.
    const int size = static_cast<int>(std::lround(fontSize_));
    if (!TextRasterizer::getInstance().canOpen(resolved, size)) {
        logError("label font %s: cannot open it at size %d", fontFile_.c_str(), size);
        return;
    }
    fontPath_ = resolved;
}

void Label::setString(const std::string& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    refresh();
}

void Label::setTTFFont(const std::string& fontFile)
{
    // fontFile_ holds the name for either mode, so an equal name only means no change when the
    // mode matches too.
    if (mode_ == Mode::TrueType && fontFile == fontFile_) {
        return;
    }
    mode_ = Mode::TrueType;
    // Lets go of the bitmap font and its quads, which the new mode does not use.
    bmFont_ = nullptr;
    glyphs_.clear();
    fontFile_ = fontFile;
    resolveTrueTypeFont();
    refresh();
}

void Label::setBMFont(const std::string& fntFile)
{
    if (mode_ == Mode::Bitmap && fntFile == fontFile_) {
        return;
    }
    mode_ = Mode::Bitmap;
    texture_ = nullptr;
    fontFile_ = fntFile;
    // If this yields null, layoutBitmap() produces no glyphs and sizes the label to its
    // dimensions.
    bmFont_ = BitmapFont::getOrLoad(fntFile);
    refresh();
}

void Label::setFontSize(float size)
{
    if (size == fontSize_) {
        return;
    }
    fontSize_ = size;
    if (mode_ == Mode::TrueType) {
        // Whether a font opens is tested per size, so a new size needs a new test. In bitmap mode
        // the size is only remembered, for a later switch to TrueType.
        resolveTrueTypeFont();
        refresh();
    }
}

void Label::setMaxLineWidth(float width)
{
    // Clamped before the comparison, so a negative width counts as 0, which means no wrapping.
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) {
        return;
    }
    maxLineWidth_ = width;
    refresh();
}

void Label::setDimensions(float width, float height)
{
    // A zero side means no fixed size in that direction: the text decides it.
    const Size size{std::max(0.0f, width), std::max(0.0f, height)};
    if (size == dimensions_) {
        return;
    }
    dimensions_ = size;
    refresh();
}

void Label::setAlignment(TextHAlign hAlign)
{
    setAlignment(hAlign, vAlign_);
}

void Label::setAlignment(TextHAlign hAlign, TextVAlign vAlign)
{
    if (hAlign == hAlign_ && vAlign == vAlign_) {
        return;
    }
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    refresh();
}

void Label::setTextColor(const Color4B& color)
{
    if (color == textColor_) {
        return;
    }
    textColor_ = color;
    // Bitmap glyphs are tinted at draw time; TrueType pixels carry the colour.
    if (mode_ == Mode::TrueType) {
        refresh();
    }
}

void Label::enableOutline(const Color4B& color, int size)
{
    size = std::max(0, size);
    if (color == outlineColor_ && size == outlineSize_) {
        return;
    }
    outlineColor_ = color;
    outlineSize_ = size;
    // In bitmap mode the outline is only stored; it shows once the label switches to TrueType. The
    // shadow setter works likewise.
    if (mode_ == Mode::TrueType) {
        refresh();
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset)
{
    // shadow_ is part of the test so that asking for the same shadow after disableEffects() turns
    // it on again.
    if (shadow_ && color == shadowColor_ && offset == shadowOffset_) {
        return;
    }
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    if (mode_ == Mode::TrueType) {
        refresh();
    }
}

void Label::disableEffects()
{
    if (!shadow_ && outlineSize_ == 0) {
        return;
    }
    shadow_ = false;
    outlineSize_ = 0;
    if (mode_ == Mode::TrueType) {
        refresh();
    }
}

void Label::setLineHeight(float height)
{
    height = std::max(0.0f, height);
    if (height == lineHeight_) {
        return;
    }
    lineHeight_ = height;
    // Only the bitmap layout reads lineHeight_. Zero hands the choice back to the font.
    if (mode_ == Mode::Bitmap) {
        refresh();
    }
}

float Label::getLineHeight() const
{
    // An explicit height wins, then the current font's own value; with no usable font the result
    // is 0.
    if (lineHeight_ > 0.0f) {
        return lineHeight_;
    }
    if (mode_ == Mode::Bitmap && bmFont_) {
        return static_cast<float>(bmFont_->getLineHeight());
    }
    if (mode_ == Mode::TrueType && !fontPath_.empty()) {
        return static_cast<float>(
            TextRasterizer::getInstance().lineHeight(fontPath_, static_cast<int>(std::lround(fontSize_))));
    }
    return 0.0f;
}

void Label::refresh()
{
    if (mode_ == Mode::TrueType) {
        renderTrueType();
    } else if (mode_ == Mode::Bitmap) {
        layoutBitmap();
    }
}

void Label::renderTrueType()
{
    TextBitmap bitmap;
    if (!fontPath_.empty()) {
        TextStyle style;
        style.fontPath = fontPath_;
        style.fontSize = static_cast<int>(std::lround(fontSize_));
        style.color = textColor_;
        style.outlineSize = outlineSize_;
        style.outlineColor = outlineColor_;
        style.shadow = shadow_;
        style.shadowColor = shadowColor_;
        style.shadowOffset = Vec2{shadowOffset_.width, shadowOffset_.height};
        // A fixed box width takes priority over the maximum line width. layoutBitmap() follows the
        // same rule.
        const float wrap = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;
        style.wrapWidth = static_cast<int>(std::lround(wrap));
        style.hAlign = hAlign_;
        style.vAlign = vAlign_;
        style.boxWidth = static_cast<int>(std::lround(dimensions_.width));
        style.boxHeight = static_cast<int>(std::lround(dimensions_.height));
        TextRasterizer::getInstance().render(text_, style, bitmap);
    }
    lineCount_ = bitmap.lineCount;
    // With nothing to show, the old texture is dropped so draw() does not show stale text, while
    // the label keeps its box size.
    if (bitmap.width == 0 || bitmap.height == 0) {
        texture_ = nullptr;
        setContentSize(dimensions_);
        return;
    }
    setContentSize(Size{static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)});
    if (texture_) {
        // Refills the texture object already in use, so changing text does not create a new one
        // each time.
        texture_->replacePixels(bitmap.width, bitmap.height, std::move(bitmap.pixels));
    } else {
        texture_ = Texture::createFromPixels(bitmap.width, bitmap.height, std::move(bitmap.pixels));
    }
}

void Label::layoutBitmap()
{
    glyphs_.clear();
    lineCount_ = 0;
    if (!bmFont_) {
        setContentSize(dimensions_);
        return;
    }
    const BitmapFont& font = *bmFont_;
    const float lineHeight = lineHeight_ > 0.0f ? lineHeight_ : static_cast<float>(font.getLineHeight());
    const float wrap = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;

    // Break into lines of codepoints the font has: at '\n', and at the wrap width
    // (after the last space that fits, or before the glyph that overflows).
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0.0f);
    size_t lastSpace = 0;  // index + 1 in the current line, 0 = none
    uint32_t previous = 0;
    // Measures a line afresh, since a break changes which glyphs are neighbours and so the
    // kerning. Lines hold only codepoints the font has, so the glyph pointer is not null.
    const auto lineWidth = [&](const std::vector<uint32_t>& line) {
        float pen = 0.0f;
        uint32_t prev = 0;
        for (const uint32_t c : line) {
            const BitmapGlyph* glyph = font.getGlyph(c);
            pen += static_cast<float>(glyph->xAdvance + (prev != 0 ? font.getKerning(prev, c) : 0));
            prev = c;
        }
        return pen;
    };
    for (const uint32_t c : decodeUtf8(text_)) {
        // Each newline opens a line even if nothing follows, so "a\n" counts as two lines.
        if (c == '\n') {
            lines.emplace_back();
            widths.push_back(0.0f);
            lastSpace = 0;
            previous = 0;
            continue;
        }
        const BitmapGlyph* glyph = font.getGlyph(c);
        if (glyph == nullptr) {
            // previous is left alone, so the glyphs on either side of the skipped one are kerned
            // as neighbours.
            continue;  // the font lacks it
        }
        const float advance = static_cast<float>(glyph->xAdvance + (previous != 0 ? font.getKerning(previous, c) : 0));
        std::vector<uint32_t>& line = lines.back();
        // An empty line accepts any glyph, so one wider than the limit gets a line of its own
        // instead of breaking forever. Spaces do not cause a break and may hang past the edge.
        if (wrap > 0.0f && !line.empty() && c != ' ' && widths.back() + advance > wrap) {
            std::vector<uint32_t> carried;
            // Take wrap 50, glyphs 10 wide and "ab cdef". At 'e' the line "ab cd" is 50 wide and
            // lastSpace is 3, so "cd" is carried over and the line shrinks to "ab", losing the
            // space. The new line ends up as "cdef". Without a space nothing is carried and the
            // glyph alone starts the new line.
            if (lastSpace > 0) {
                carried.assign(line.begin() + static_cast<long>(lastSpace), line.end());
                line.resize(lastSpace - 1);
            }
            // Measured before push_back(), which may move the stored lines and leave the reference
            // `line` invalid.
            widths.back() = lineWidth(line);
            lines.push_back(std::move(carried));
            widths.push_back(lineWidth(lines.back()));
            // The break was at the last space, so the carried part contains none.
            lastSpace = 0;
            previous = lines.back().empty() ? 0 : lines.back().back();
            // The advance is worked out again because the left neighbour may be gone; a glyph that
            // starts a line has no kerning.
            const float next = static_cast<float>(glyph->xAdvance + (previous != 0 ? font.getKerning(previous, c) : 0));
            lines.back().push_back(c);
            widths.back() += next;
            previous = c;
            continue;
        }
        if (c == ' ') {
            lastSpace = line.size() + 1;
        }
        line.push_back(c);
        widths.back() += advance;
        previous = c;
    }
    // The loop starts with one line in place, so empty text must remove it to report zero lines
    // and zero height.
    if (text_.empty()) {
        lines.clear();
        widths.clear();
    }
    lineCount_ = static_cast<int>(lines.size());

    float widest = 0.0f;
    for (const float w : widths) {
        widest = std::max(widest, w);
    }
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Each side is decided on its own, so a label can have a fixed width and a height that follows
    // its text.
    const Size size{dimensions_.width > 0.0f ? dimensions_.width : widest,
                    dimensions_.height > 0.0f ? dimensions_.height : blockHeight};
    setContentSize(size);

    // y runs upwards, so lines are placed down from the top. In a box 100 high, two lines of 30
    // centred vertically leave an offset of 20: their tops are at 80 and 50.
    const float top = size.height - alignOffset(size.height, blockHeight, static_cast<int>(vAlign_));
    for (size_t i = 0; i < lines.size(); ++i) {
        float pen = alignOffset(size.width, widths[i], static_cast<int>(hAlign_));
        const float lineTop = top - lineHeight * static_cast<float>(i);
        uint32_t prev = 0;
        for (const uint32_t c : lines[i]) {
            const BitmapGlyph& glyph = *font.getGlyph(c);
            // Kerning shifts the glyph before it is placed; its own advance follows after, for the
            // next one.
            pen += static_cast<float>(prev != 0 ? font.getKerning(prev, c) : 0);
            prev = c;
            const Texture* page = font.getPageTexture(glyph.page);
            // Glyphs without pixels, such as a usual space, still move the pen but need no quad.
            if (glyph.width > 0 && glyph.height > 0 && page != nullptr && !page->isEmpty()) {
                GlyphQuad quad;
                const float x = pen + static_cast<float>(glyph.xOffset);
                // yOffset counts down from the line top, while the rect wants its bottom edge.
                // With lineTop 80, offset 4 and height 20, the quad runs from 56 up to 76.
                const float y = lineTop - static_cast<float>(glyph.yOffset + glyph.height);
                quad.rect = Rect{x, y, static_cast<float>(glyph.width), static_cast<float>(glyph.height)};
                const float pw = static_cast<float>(page->getWidth());
                const float ph = static_cast<float>(page->getHeight());
                // Pixel positions on the page are divided by its size to give texture coordinates
                // from 0 to 1.
                quad.uv = Rect{static_cast<float>(glyph.x) / pw, static_cast<float>(glyph.y) / ph,
                               static_cast<float>(glyph.width) / pw, static_cast<float>(glyph.height) / ph};
                quad.page = glyph.page;
                glyphs_.push_back(quad);
            }
            pen += static_cast<float>(glyph.xAdvance);
        }
    }
    // One batch per page, so draw() can use a quad's page number as the index.
    pageBatches_.resize(font.getPageCount());
}

Color4B Label::tint(const Color4B& textColor) const
{
    const Color3B color = getDisplayedColor();
    // Adding 127 rounds to the nearest value: 150 times 129 over 255 is 75.88 and gives 76. White
    // text therefore takes the node's colour unchanged.
    const auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    return Color4B{mul(color.r, textColor.r), mul(color.g, textColor.g), mul(color.b, textColor.b),
                   mul(getDisplayedOpacity(), textColor.a)};
}

void Label::draw(Renderer& renderer, const DrawContext& self)
{
    if (mode_ == Mode::TrueType && texture_) {
        // White, because the text colour is already in the pixels; only the node's own colour and
        // opacity are applied.
        const Color4B color = tint(Color4B{255, 255, 255, 255});
        const float w = static_cast<float>(texture_->getWidth());
        const float h = static_cast<float>(texture_->getHeight());
        const Vertex corners[4] = {
            {self.transform.apply(Vec2{0, 0}), color, Vec2{0, 1}},
            {self.transform.apply(Vec2{w, 0}), color, Vec2{1, 1}},
            {self.transform.apply(Vec2{w, h}), color, Vec2{1, 0}},
            {self.transform.apply(Vec2{0, h}), color, Vec2{0, 0}},
        };
        renderer.drawQuad(texture_.get(), corners);
        return;
    }
    if (mode_ != Mode::Bitmap || !bmFont_ || glyphs_.empty()) {
        return;
    }
    const Color4B color = tint(textColor_);
    for (std::vector<Vertex>& batch : pageBatches_) {
        // clear() keeps the allocated memory, so later draws of similar text can reuse it.
        batch.clear();
    }
    for (const GlyphQuad& quad : glyphs_) {
        const Rect& r = quad.rect;
        const Rect& uv = quad.uv;
        // As with the TrueType quad, v is flipped: the bottom edge takes the larger value.
        const Vertex bl{self.transform.apply(Vec2{r.getMinX(), r.getMinY()}), color, Vec2{uv.getMinX(), uv.getMaxY()}};
        const Vertex br{self.transform.apply(Vec2{r.getMaxX(), r.getMinY()}), color, Vec2{uv.getMaxX(), uv.getMaxY()}};
        const Vertex tr{self.transform.apply(Vec2{r.getMaxX(), r.getMaxY()}), color, Vec2{uv.getMaxX(), uv.getMinY()}};
        const Vertex tl{self.transform.apply(Vec2{r.getMinX(), r.getMaxY()}), color, Vec2{uv.getMinX(), uv.getMinY()}};
        // Two triangles share the diagonal from bottom left to top right.
        pageBatches_[static_cast<size_t>(quad.page)].insert(pageBatches_[static_cast<size_t>(quad.page)].end(),
                                                           {bl, br, tr, bl, tr, tl});
    }
    for (size_t page = 0; page < pageBatches_.size(); ++page) {
        // Glyphs are grouped so that each page costs one draw call, and pages this text does not
        // use cost none.
        if (!pageBatches_[page].empty()) {
            renderer.drawTriangles(bmFont_->getPageTexture(static_cast<int>(page)), pageBatches_[page]);
        }
    }
}

} // namespace engine
