/*
 * Loads BMFont text files into glyph, kerning and page tables and shares the resulting fonts by
 * full path. getOrLoad resolves the name, looks in the cache, and otherwise reads and parses the
 * file and creates a font, whose init loads the page pictures. Parsing goes line by line, with bad
 * fields reported by an exception that parse turns into its error text. Only successful loads are
 * cached, so a file that failed is read again on the next request.
 */
#include "engine/scene/BitmapFont.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Bounds that keep a hostile file from asking for huge tables.
constexpr int kMaxPages = 256;
// The highest Unicode codepoint; the bound also keeps both halves of a kerning key within 32 bits.
constexpr long kMaxCodepoint = 0x10FFFF;
// Small enough that the casts to int in readLine cannot lose anything.
constexpr long kMaxNumber = 1L << 24;

std::map<std::string, RefPtr<BitmapFont>>& cache()
{
    static std::map<std::string, RefPtr<BitmapFont>> fonts;
    return fonts;
}

// key=value pairs after the line's tag; values may be quoted.
std::map<std::string, std::string> readPairs(const std::string& line, size_t from)
{
    std::map<std::string, std::string> pairs;
    size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        // The key runs up to '=' or a blank. For file="a b.png" the key is file and the value is a
        // b.png, its space kept by the quotes.
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        const std::string key = line.substr(keyStart, i - keyStart);
        if (i >= line.size() || line[i] != '=') {
            continue;  // a bare word: nothing we read
        }
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            // A quote that is never closed takes the rest of the line as its value.
            const size_t end = close == std::string::npos ? line.size() : close;
            value = line.substr(i + 1, end - i - 1);
            i = end == line.size() ? end : end + 1;
        } else {
            const size_t valueStart = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                ++i;
            }
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) {
            // A key repeated on one line keeps its last value.
            pairs[key] = value;
        }
    }
    return pairs;
}

// Thrown by number and readLine and caught in parse, which adds the line number.
struct FieldError {
    std::string message;
};

// A missing key gives the fallback, while a present one without leading digits or out of range
// throws. Callers pass -1 for required ids, so that their range checks reject a missing id as
// well.
long number(const std::map<std::string, std::string>& pairs, const char* key, long fallback)
{
    const auto it = pairs.find(key);
    if (it == pairs.end()) {
        return fallback;
    }
    const char* text = it->second.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a failure.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < -kMaxNumber || value > kMaxNumber) {
        throw FieldError{std::string("bad value for ") + key};
    }
    return value;
}

void readLine(const std::string& line, BitmapFontData& data, bool& sawCommon)
{
    const size_t tagEnd = line.find_first_of(" \t");
    const std::string tag = line.substr(0, tagEnd);
    const auto pairs = readPairs(line, tagEnd == std::string::npos ? line.size() : tagEnd);
    if (tag == "common") {
        sawCommon = true;
        data.lineHeight = static_cast<int>(number(pairs, "lineHeight", 0));
        data.base = static_cast<int>(number(pairs, "base", 0));
        data.scaleW = static_cast<int>(number(pairs, "scaleW", 0));
        data.scaleH = static_cast<int>(number(pairs, "scaleH", 0));
        const long pages = number(pairs, "pages", 1);
        if (data.lineHeight <= 0) {
            throw FieldError{"lineHeight must be above 0"};
        }
        if (pages < 0 || pages > kMaxPages) {
            throw FieldError{"bad page count"};
        }
        // Slots stay empty until a page line names them, which parse relies on when it checks the
        // glyphs.
        data.pages.resize(static_cast<size_t>(pages));
    } else if (tag == "page") {
        const long id = number(pairs, "id", -1);
        const auto file = pairs.find("file");
        if (id < 0 || id >= kMaxPages || file == pairs.end() || file->second.empty()) {
            throw FieldError{"bad page line"};
        }
        // A page id beyond the declared count grows the table; the bound on id limits how far.
        if (static_cast<size_t>(id) >= data.pages.size()) {
            data.pages.resize(static_cast<size_t>(id) + 1);
        }
        data.pages[static_cast<size_t>(id)] = file->second;
    } else if (tag == "char") {
        const long id = number(pairs, "id", -1);
        if (id < 0 || id > kMaxCodepoint) {
            throw FieldError{"bad char id"};
        }
        BitmapGlyph glyph;
        glyph.x = static_cast<int>(number(pairs, "x", 0));
        glyph.y = static_cast<int>(number(pairs, "y", 0));
        glyph.width = static_cast<int>(number(pairs, "width", 0));
        glyph.height = static_cast<int>(number(pairs, "height", 0));
        glyph.xOffset = static_cast<int>(number(pairs, "xoffset", 0));
        glyph.yOffset = static_cast<int>(number(pairs, "yoffset", 0));
        glyph.xAdvance = static_cast<int>(number(pairs, "xadvance", 0));
        glyph.page = static_cast<int>(number(pairs, "page", 0));
        // Only the fixed page limit can be tested here, since the page's own line may come later;
        // parse checks the name once everything is read.
        if (glyph.width < 0 || glyph.height < 0 || glyph.page < 0 || glyph.page >= kMaxPages) {
            throw FieldError{"bad char " + std::to_string(id)};
        }
        data.glyphs[static_cast<uint32_t>(id)] = glyph;
    } else if (tag == "kerning") {
        const long first = number(pairs, "first", -1);
        const long second = number(pairs, "second", -1);
        if (first < 0 || second < 0 || first > kMaxCodepoint || second > kMaxCodepoint) {
            throw FieldError{"bad kerning pair"};
        }
        // The order of the pair matters: 65 then 86 is stored under 65 in the high 32 bits and 86
        // in the low ones, a different key from 86 then 65. getKerning builds the same key.
        data.kerning[(static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second)] =
            static_cast<int>(number(pairs, "amount", 0));
    }
    // info, chars, kernings and unknown lines carry nothing we need.
}

} // namespace

bool BitmapFont::parse(const std::string& text, BitmapFontData& out, std::string& error)
{
    // The output is emptied first and filled only after every check has passed, so a failure never
    // leaves a partly read font in it.
    out = BitmapFontData{};
    BitmapFontData data;
    bool sawCommon = false;
    std::istringstream stream(text);
    std::string line;
    int lineNumber = 0;
    try {
        while (std::getline(stream, line)) {
            ++lineNumber;
            // Files with CRLF line ends leave a '\r' that would otherwise become part of the last
            // value.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            readLine(line, data, sawCommon);
        }
    } catch (const FieldError& e) {
        error = e.message + " on line " + std::to_string(lineNumber);
        return false;
    }
    if (!sawCommon) {
        error = "no common line";
        return false;
    }
    // Every glyph must be on a named page, even a glyph without an area, or the whole font is
    // refused.
    for (const auto& entry : data.glyphs) {
        if (static_cast<size_t>(entry.second.page) >= data.pages.size() ||
            data.pages[static_cast<size_t>(entry.second.page)].empty()) {
            error = "char " + std::to_string(entry.first) + " is on a page the file does not name";
            return false;
        }
    }
    out = std::move(data);
    return true;
}

BitmapFont* BitmapFont::getOrLoad(const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fntFile);
    if (fullPath.empty()) {
        logError("bitmap font %s: file not found", fntFile.c_str());
        return nullptr;
    }
    // The key is the resolved path, so different names that resolve to one file share a font.
    const auto cached = cache().find(fullPath);
    if (cached != cache().end()) {
        return cached->second.get();
    }
    std::string contents;
    BitmapFontData data;
    std::string error;
    if (!files->readFile(fullPath, contents)) {
        logError("bitmap font %s: cannot read the file", fntFile.c_str());
        return nullptr;
    }
    if (!parse(contents, data, error)) {
        logError("bitmap font %s: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    BitmapFont* font = createAutoreleased<BitmapFont>(fullPath, std::move(data));
    if (font != nullptr) {
        // The cache's reference keeps the font between calls. A caller that wants it beyond
        // purgeCache has to hold its own.
        cache()[fullPath] = font;
    }
    return font;
}

void BitmapFont::purgeCache()
{
    cache().clear();
}

bool BitmapFont::init(const std::string& fullPath, BitmapFontData data)
{
    path_ = fullPath;
    data_ = std::move(data);
    const size_t slash = fullPath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    // Relative page names are taken from the font file's folder: fonts/a.fnt with page a.png loads
    // fonts/a.png. An unnamed page still adds a null entry, so that the index in pages_ stays
    // equal to the page id.
    for (const std::string& page : data_.pages) {
        const std::string pagePath = (page.empty() || page.front() == '/') ? page : dir + page;
        pages_.emplace_back(page.empty() ? nullptr : TextureCache::getInstance()->addImage(pagePath));
    }
    return true;
}

// The result points into this font's own table, so it must not be used after the font is gone.
const BitmapGlyph* BitmapFont::getGlyph(uint32_t codepoint) const
{
    const auto it = data_.glyphs.find(codepoint);
    return it == data_.glyphs.end() ? nullptr : &it->second;
}

// A pair the file does not list has a kerning of 0.
int BitmapFont::getKerning(uint32_t first, uint32_t second) const
{
    const auto it = data_.kerning.find((static_cast<uint64_t>(first) << 32) | second);
    return it == data_.kerning.end() ? 0 : it->second;
}

Texture* BitmapFont::getPageTexture(int page) const
{
    if (page < 0 || static_cast<size_t>(page) >= pages_.size()) {
        return nullptr;
    }
    return pages_[static_cast<size_t>(page)].get();
}

} // namespace engine
