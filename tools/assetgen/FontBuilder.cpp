/*
 * Produces the game's fonts from one JSON list, in two ways. Entries under "copies" are font files
 * copied byte for byte; entries under "bitmapFonts" are rendered glyph by glyph, packed onto one
 * page picture and described in a text file. Both kinds take their source from the first listed
 * path that exists. A failing entry is reported through the result while the entries after it
 * still run, but a failed SDL_ttf start ends the build.
 */
#include "FontBuilder.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "Canvas.h"
#include "JsonFile.h"
#include "OutputFiles.h"
#include "ShelfPacker.h"

namespace assetgen {

namespace {

// The first candidate path that exists; "" when none does.
std::string firstExisting(const rapidjson::Value& entry)
{
    if (!entry.HasMember("from") || !entry["from"].IsArray()) {
        return "";
    }
    for (const auto& candidate : entry["from"].GetArray()) {
        // With an error code, an unreadable path simply counts as absent instead of throwing.
        std::error_code error;
        if (candidate.IsString() && std::filesystem::is_regular_file(candidate.GetString(), error)) {
            return candidate.GetString();
        }
    }
    return "";
}

// Renders one character into a canvas of its own, or returns null when SDL_ttf or the conversion
// fails. The alpha of color is ignored: the glyph's coverage supplies it.
std::unique_ptr<Canvas> glyphCanvas(TTF_Font* font, Uint32 code, const Rgba& color)
{
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, code, SDL_Color{color.r, color.g, color.b, 255});
    if (rendered == nullptr) {
        return nullptr;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A in memory on either byte order, which is
    // how the loop below reads them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return nullptr;
    }
    auto canvas = std::make_unique<Canvas>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are pitch bytes apart, which may be more than w * 4, so the row start must not be
        // computed from the width.
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            // On an empty canvas blending stores the colour and alpha unchanged; fully transparent
            // pixels stay all zero.
            canvas->blendPixel(x, y, Rgba{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return canvas;
}

bool renderBitmapFont(const rapidjson::Value& entry, const std::string& outDir)
{
    const std::string name = entry.HasMember("name") && entry["name"].IsString() ? entry["name"].GetString() : "";
    const std::string source = firstExisting(entry);
    const int size = entry.HasMember("size") && entry["size"].IsInt() ? entry["size"].GetInt() : 32;
    const int outline = entry.HasMember("outline") && entry["outline"].IsInt() ? entry["outline"].GetInt() : 0;
    Rgba fill{255, 255, 255, 255};
    Rgba edge{0, 0, 0, 255};
    // A malformed colour leaves the default in place, because parseColor writes its output only on
    // success.
    if (entry.HasMember("color") && entry["color"].IsString()) parseColor(entry["color"].GetString(), fill);
    if (entry.HasMember("outlineColor") && entry["outlineColor"].IsString()) parseColor(entry["outlineColor"].GetString(), edge);
    // Five characters is the least that leaves a stem once the four of ".fnt" are cut off below.
    if (name.size() < 5 || source.empty() || size < 4 || size > 256 || outline < 0 || outline > 16) {
        std::fprintf(stderr, "assetgen: bitmap font \"%s\": needs a .fnt name, an existing \"from\" font, size, outline\n",
                     name.c_str());
        return false;
    }
    TTF_Font* font = TTF_OpenFont(source.c_str(), size);
    // The outline is a setting of the font handle, so a second handle carries it. The first stays
    // plain and supplies the glyph metrics and line measures.
    TTF_Font* outlined = TTF_OpenFont(source.c_str(), size);
    if (font == nullptr || outlined == nullptr) {
        std::fprintf(stderr, "assetgen: %s: %s\n", source.c_str(), TTF_GetError());
        if (font) TTF_CloseFont(font);
        if (outlined) TTF_CloseFont(outlined);
        return false;
    }
    TTF_SetFontOutline(outlined, outline);

    struct Glyph {
        std::unique_ptr<Canvas> canvas;
        int advance = 0;
    };
    std::map<int, Glyph> glyphs;
    std::vector<PackedBox> boxes;
    // Printable ASCII, 95 characters. Each gets an entry in glyphs, even when it has no picture.
    for (int code = 32; code <= 126; ++code) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        TTF_GlyphMetrics32(font, static_cast<Uint32>(code), &minX, &maxX, &minY, &maxY, &advance);
        Glyph glyph;
        glyph.advance = advance + outline;
        // A space has nothing to draw but still needs its advance.
        if (code != ' ') {
            std::unique_ptr<Canvas> back = outline > 0 ? glyphCanvas(outlined, static_cast<Uint32>(code), edge) : nullptr;
            std::unique_ptr<Canvas> front = glyphCanvas(font, static_cast<Uint32>(code), fill);
            if (front && back) {
                for (int y = 0; y < front->height(); ++y) {
                    for (int x = 0; x < front->width(); ++x) {
                        // The outlined rendering is larger by the outline width on each side, so
                        // the plain glyph is shifted by that much to sit in its middle.
                        back->blendPixel(x + outline, y + outline, front->pixel(x, y));
                    }
                }
                glyph.canvas = std::move(back);
            } else {
                glyph.canvas = std::move(front);
            }
        }
        if (glyph.canvas) {
            // The packer sorts the boxes, so the character code travels along as the box name and
            // is read back after packing.
            boxes.push_back({std::to_string(code), glyph.canvas->width(), glyph.canvas->height(), 0, 0});
        }
        glyphs[code] = std::move(glyph);
    }
    // Room for the outline above and below: a line skip of 38 with outline 2 gives 42. The base
    // line moves down by the top outline only. Both must be read before the fonts are closed.
    const int lineHeight = TTF_FontLineSkip(font) + 2 * outline;
    const int base = TTF_FontAscent(font) + outline;
    TTF_CloseFont(font);
    TTF_CloseFont(outlined);

    int pageWidth = 0;
    int pageHeight = 0;
    if (!ShelfPacker(512).pack(boxes, pageWidth, pageHeight)) {
        return false;
    }
    Canvas page(pageWidth, pageHeight);
    std::map<int, const PackedBox*> placed;
    for (const PackedBox& box : boxes) {
        const int code = std::stoi(box.name);
        page.blit(*glyphs.at(code).canvas, box.x, box.y);
        // These pointers refer into boxes, which must not be changed or sorted again from here on.
        placed[code] = &box;
    }
    const std::string stem = name.substr(0, name.size() - 4);
    const std::string pageName = stem + ".png";
    std::string fnt = "info face=\"" + stem + "\" size=" + std::to_string(size) +
                      " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=" +
                      std::to_string(outline) + "\n";
    fnt += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(base) + " scaleW=" +
           std::to_string(pageWidth) + " scaleH=" + std::to_string(pageHeight) + " pages=1 packed=0\n";
    fnt += "page id=0 file=\"" + pageName + "\"\n";
    fnt += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const auto& [code, glyph] : glyphs) {
        const auto found = placed.find(code);
        const PackedBox empty;
        // Characters without a picture get a rectangle of zeros and keep their xadvance.
        const PackedBox& box = found != placed.end() ? *found->second : empty;
        fnt += "char id=" + std::to_string(code) + " x=" + std::to_string(box.x) + " y=" + std::to_string(box.y) +
               " width=" + std::to_string(box.width) + " height=" + std::to_string(box.height) +
               " xoffset=0 yoffset=0 xadvance=" + std::to_string(glyph.advance) + " page=0 chnl=15\n";
    }
    fnt += "kernings count=0\n";
    // The page goes first; if it cannot be saved, the description that refers to it is not
    // written.
    return savePng(page, outDir + "/" + pageName) && writeIfChanged(outDir + "/" + name, fnt);
}

} // namespace

bool FontBuilder::build(const std::string& sourceDir, const std::string& outDir)
{
    rapidjson::Document document;
    if (!loadJson(sourceDir + "/fonts/fonts.json", document)) {
        return false;
    }
    bool ok = true;
    if (document.HasMember("copies") && document["copies"].IsArray()) {
        for (const auto& entry : document["copies"].GetArray()) {
            const std::string name = entry.HasMember("name") && entry["name"].IsString() ? entry["name"].GetString() : "";
            const std::string source = firstExisting(entry);
            std::string bytes;
            if (name.empty() || source.empty() || !readWhole(source, bytes)) {
                std::fprintf(stderr, "assetgen: font \"%s\": no candidate found (see tools/install-deps.sh)\n",
                             name.c_str());
                ok = false;
                continue;
            }
            // The write stands before "&& ok" so that an earlier failure does not skip it.
            ok = writeIfChanged(outDir + "/fonts/" + name, bytes) && ok;
        }
    }
    if (document.HasMember("bitmapFonts") && document["bitmapFonts"].IsArray()) {
        // SDL_ttf must be running before a font is opened. renderBitmapFont closes its own
        // handles, so none is left open at TTF_Quit.
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "assetgen: SDL_ttf: %s\n", TTF_GetError());
            return false;
        }
        for (const auto& entry : document["bitmapFonts"].GetArray()) {
            ok = renderBitmapFont(entry, outDir) && ok;
        }
        TTF_Quit();
    }
    return ok;
}

} // namespace assetgen
