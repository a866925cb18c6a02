/*
 * Turns UTF-8 text into an RGBA picture: the text is split at newlines, wrapped and measured, the
 * canvas is sized from the result, and each line is composited as shadow, stroke and fill, in that
 * order. Every step draws on one shared TTF_Font per file, whose size and outline are those of the
 * last font() call. So a step that measures or draws has to select its outline just before it does
 * so. Faces stay in fonts_ until closeAllFonts, which also drops the record of files that failed
 * to open.
 */
#include "engine/platform/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Keeps a runaway string from asking for a giant texture.
constexpr int kMaxSide = 8192;

TTF_Font* asFont(void* font)
{
    return static_cast<TTF_Font*>(font);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// é counts once. TTF_MeasureUTF8 reports its count in characters, which is why byte lengths cannot
// be compared with it.
size_t countCodepoints(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Byte offset of the n-th codepoint (text.size() when there are fewer).
size_t byteOffsetOfCodepoint(const std::string& text, size_t n)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == n) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

// Appends at least one line even for an empty paragraph, so blank lines in the text keep their
// height. A width of 0 or less means no wrapping.
void wrapParagraph(TTF_Font* font, std::string rest, int width, std::vector<std::string>& lines)
{
    if (width <= 0) {
        lines.push_back(rest);
        return;
    }
    do {
        int extent = 0;
        int count = 0;
        // When measuring fails or everything left fits, the remainder becomes the last line.
        if (TTF_MeasureUTF8(font, rest.c_str(), width, &extent, &count) != 0 ||
            static_cast<size_t>(count) >= countCodepoints(rest)) {
            lines.push_back(rest);
            return;
        }
        // At least one codepoint is taken even when none fits the width; otherwise the rest would
        // never shrink and the loop would not end.
        const size_t fit = byteOffsetOfCodepoint(rest, static_cast<size_t>(std::max(count, 1)));
        // Prefer breaking at the last space that fits; text without spaces (CJK) breaks anywhere.
        const size_t space = rest.rfind(' ', fit);
        size_t end = fit;
        size_t next = fit;
        // The search includes the byte at fit, so a word that ends exactly at the limit stays
        // whole: "ab cd" with 2 characters fitting gives "ab" and "cd". A space at position 0 is
        // ignored because breaking there would add an empty line.
        if (space != std::string::npos && space > 0) {
            end = space;
            next = space + 1;
        }
        lines.push_back(rest.substr(0, end));
        rest.erase(0, next);
        const size_t firstNonSpace = rest.find_first_not_of(' ');
        // Spaces at a break are swallowed; a rest made only of spaces becomes empty and ends the
        // loop without another line.
        rest.erase(0, firstNonSpace == std::string::npos ? rest.size() : firstNonSpace);
    } while (!rest.empty());
}

// Renders one line in white and lays its coverage, tinted, over the canvas at (x, y).
void compositeLine(TTF_Font* font, const std::string& line, const Color4B& color, int x, int y, TextBitmap& canvas)
{
    if (line.empty() || color.a == 0) {
        return;
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) {
        return;
    }
    // RGBA32 names a byte order, not a packed value, so the alpha is at offset 3 of each pixel on
    // either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return;
    }
    const float tint = static_cast<float>(color.a) / 255.0f;
    for (int row = 0; row < rgba->h; ++row) {
        const int cy = y + row;
        // Text larger than the canvas is cut at its edges here and in the column check below,
        // which also keeps the pixel index in range.
        if (cy < 0 || cy >= canvas.height) {
            continue;
        }
        const auto* source = reinterpret_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch;
        for (int column = 0; column < rgba->w; ++column) {
            const int cx = x + column;
            if (cx < 0 || cx >= canvas.width) {
                continue;
            }
            const float sa = static_cast<float>(source[column * 4 + 3]) / 255.0f * tint;
            if (sa <= 0.0f) {
                continue;
            }
            uint32_t& pixel = canvas.pixels[static_cast<size_t>(cy) * static_cast<size_t>(canvas.width) +
                                             static_cast<size_t>(cx)];
            auto* dest = reinterpret_cast<uint8_t*>(&pixel);
            const float da = static_cast<float>(dest[3]) / 255.0f;
            // Source-over blending with straight alpha: the mixed colour is divided by the
            // resulting alpha, which is above 0 because sa is. Full coverage of white with color.a
            // 128 over opaque black gives 128 per channel and alpha 255.
            const float outA = sa + da * (1.0f - sa);
            const uint8_t src[3] = {color.r, color.g, color.b};
            for (int c = 0; c < 3; ++c) {
                const float value = (static_cast<float>(src[c]) * sa + static_cast<float>(dest[c]) * da * (1.0f - sa)) / outA;
                dest[c] = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
            dest[3] = static_cast<uint8_t>(std::lround(outA * 255.0f));
        }
    }
    SDL_FreeSurface(rgba);
}

// Measures with whatever outline the face has at the moment; render selects outline 0 first, so
// the stroke is added separately.
int lineWidth(TTF_Font* font, const std::string& line)
{
    int width = 0;
    int height = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &width, &height) != 0) {
        return 0;
    }
    return width;
}

// Relies on the enum order: 0 is left or top, 1 centre, 2 right or bottom. With space 100 and used
// 40 the offsets are 0, 30 and 60; content larger than the space starts at 0.
int alignOffset(int space, int used, int align)
{
    const int free = std::max(0, space - used);
    return align == 0 ? 0 : (align == 1 ? free / 2 : free);
}

} // namespace

TextRasterizer& TextRasterizer::getInstance()
{
    static TextRasterizer instance;
    return instance;
}

TextRasterizer::~TextRasterizer()
{
    // Faces have to be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    closeAllFonts();
    if (initialised_) {
        TTF_Quit();
    }
}

// Pointers obtained from font() are dangling after this. SDL_ttf itself stays initialised, so the
// next font() call can open files again.
void TextRasterizer::closeAllFonts()
{
    for (auto& entry : fonts_) {
        if (entry.second.font != nullptr) {
            TTF_CloseFont(asFont(entry.second.font));
        }
    }
    fonts_.clear();
}

size_t TextRasterizer::openFontCount() const
{
    return static_cast<size_t>(
        std::count_if(fonts_.begin(), fonts_.end(), [](const auto& entry) { return entry.second.font != nullptr; }));
}

// Touches the face only where a value differs. The size is recorded after the call succeeds, so a
// failed change is attempted again next time.
bool TextRasterizer::select(OpenFont& open, int size, int outline)
{
    TTF_Font* const face = asFont(open.font);
    if (open.size != size) {
        if (TTF_SetFontSize(face, size) != 0) {
            logError("text: cannot set font size %d: %s", size, TTF_GetError());
            return false;
        }
        open.size = size;
    }
    if (open.outline != outline) {
        TTF_SetFontOutline(face, outline);
        open.outline = outline;
    }
    return true;
}

void* TextRasterizer::font(const std::string& path, int size, int outline)
{
    if (path.empty() || size <= 0) {
        return nullptr;
    }
    auto it = fonts_.find(path);
    if (it == fonts_.end()) {
        if (!initialised_) {
            if (TTF_Init() != 0) {
                logError("text: SDL_ttf init failed: %s", TTF_GetError());
                return nullptr;
            }
            initialised_ = true;
        }
        // The entry is stored even when the open returns null, so a bad path is tried only once. A
        // failed TTF_Init returns earlier and is not remembered.
        it = fonts_.emplace(path, OpenFont{TTF_OpenFont(path.c_str(), size), size, 0}).first;
    }
    OpenFont& open = it->second;
    if (open.font == nullptr || !select(open, size, outline)) {
        return nullptr;
    }
    return open.font;
}

bool TextRasterizer::canOpen(const std::string& fontPath, int fontSize)
{
    return font(fontPath, fontSize, 0) != nullptr;
}

int TextRasterizer::lineHeight(const std::string& fontPath, int fontSize)
{
    TTF_Font* fill = asFont(font(fontPath, fontSize, 0));
    return fill == nullptr ? 0 : TTF_FontLineSkip(fill);
}

bool TextRasterizer::render(const std::string& text, const TextStyle& style, TextBitmap& out)
{
    out = TextBitmap{};
    // One face serves the fill and the stroke: each use sets the outline it draws with.
    TTF_Font* const fill = asFont(font(style.fontPath, style.fontSize, 0));
    if (fill == nullptr) {
        return false;
    }
    const int outline = std::max(0, style.outlineSize);
    const bool stroked = outline > 0 && font(style.fontPath, style.fontSize, outline) != nullptr;
    const auto as = [&](bool stroke) { return asFont(font(style.fontPath, style.fontSize, stroke ? outline : 0)); };
    // The stroke check above can leave the shared face outlined, and the wrapping and widths below
    // need the plain face.
    as(false);

    std::vector<std::string> lines;
    size_t start = 0;
    // The comparison includes text.size() so that text ending in a newline yields a final empty
    // line: "a\n" gives two lines. Without a newline left, end is the text size and start passes
    // it.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        wrapParagraph(fill, text.substr(start, end - start), style.wrapWidth > 0 ? style.wrapWidth - 2 * outline : 0,
                      lines);
        start = end + 1;
    }
    // The loop adds one blank line even for empty text; dropping it leaves the size to the box
    // alone.
    if (text.empty()) {
        lines.clear();
    }

    const int lineSkip = TTF_FontLineSkip(fill);
    std::vector<int> widths;
    int widest = 0;
    for (const std::string& line : lines) {
        widths.push_back(lineWidth(fill, line));
        widest = std::max(widest, widths.back());
    }
    const int shadowX = style.shadow ? static_cast<int>(std::lround(style.shadowOffset.x)) : 0;
    const int shadowY = style.shadow ? static_cast<int>(std::lround(-style.shadowOffset.y)) : 0;  // y down here
    // The block holds the stroke on both sides and the shadow's shift: a widest line of 100 with
    // outline 2 and shadow 3 needs 107 pixels.
    const int blockW = lines.empty() ? 0 : widest + 2 * outline + std::abs(shadowX);
    const int blockH = lines.empty() ? 0 : static_cast<int>(lines.size()) * lineSkip + 2 * outline + std::abs(shadowY);

    out.width = std::min(kMaxSide, style.boxWidth > 0 ? style.boxWidth : blockW);
    out.height = std::min(kMaxSide, style.boxHeight > 0 ? style.boxHeight : blockH);
    out.lineCount = static_cast<int>(lines.size());
    if (out.width <= 0 || out.height <= 0) {
        out.width = out.height = 0;
        return true;
    }
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0u);

    const int hAlign = static_cast<int>(style.hAlign);
    const int top = alignOffset(out.height, blockH, static_cast<int>(style.vAlign));
    // A shadow going left or up moves the fill right or down instead, so neither starts before the
    // block's edge: shadowX -3 puts the fill at 3 and the shadow at 0.
    const int fillDx = std::max(0, -shadowX);
    const int fillDy = std::max(0, -shadowY);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int x = alignOffset(out.width, widths[i] + 2 * outline + std::abs(shadowX), hAlign);
        const int y = top + static_cast<int>(i) * lineSkip;
        if (style.shadow) {
            // An outlined rendering already includes its margin and is placed at the block's
            // corner; a plain one has to be moved in by the outline to line up with it.
            compositeLine(as(stroked), lines[i], style.shadowColor, x + std::max(0, shadowX) + (stroked ? 0 : outline),
                          y + std::max(0, shadowY) + (stroked ? 0 : outline), out);
        }
        if (stroked) {
            compositeLine(as(true), lines[i], style.outlineColor, x + fillDx, y + fillDy, out);
        }
        compositeLine(as(false), lines[i], style.color, x + fillDx + outline, y + fillDy + outline, out);
    }
    return true;
}

} // namespace engine
