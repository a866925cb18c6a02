/*
 * Reads TMX text into a TmxMap. loadFile finds the file and its folder and passes the text to
 * parse, which lets tinyxml2 build the tree and then has readMap walk it. The read functions throw
 * ParseError on bad input, and parse turns that into false and a message, so callers see either a
 * complete map or an empty one. Map sizes are read before the child elements, because tile sets
 * and layers fall back on them.
 */
#include "engine/tilemap/TmxParser.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

using tinyxml2::XMLElement;

// Keeps a hostile file from asking for gigabytes.
constexpr long kMaxCells = 1L << 22;
// Largest tile side of the map, 65536. intAttribute accepts 1024 times as much, 67108864, in
// either direction.
constexpr int kMaxDimension = 1 << 16;

// Thrown by the helpers below and caught in parse, so it does not leave this file.
struct ParseError {
    std::string message;
};

// The fallback is for a missing attribute; one that is present but has no leading number, or is
// out of range, throws.
int intAttribute(const XMLElement& element, const char* name, int fallback)
{
    const char* text = element.Attribute(name);
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < -kMaxDimension * 1024L || value > kMaxDimension * 1024L) {
        throw ParseError{std::string("bad number in ") + name};
    }
    return static_cast<int>(value);
}

float floatAttribute(const XMLElement& element, const char* name, float fallback)
{
    const char* text = element.Attribute(name);
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // Text that overflows a float comes back as infinity, so this test covers it as well as "inf"
    // and "nan".
    if (end == text || !std::isfinite(value)) {
        throw ParseError{std::string("bad number in ") + name};
    }
    return value;
}

std::string stringAttribute(const XMLElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text == nullptr ? std::string() : std::string(text);
}

// Adds to out, and leaves it as it is when the owner has no properties element.
void readProperties(const XMLElement& owner, PropertyMap& out)
{
    const XMLElement* properties = owner.FirstChildElement("properties");
    if (properties == nullptr) {
        return;
    }
    for (const XMLElement* p = properties->FirstChildElement("property"); p != nullptr;
         p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        if (name == nullptr) {
            throw ParseError{"property without a name"};
        }
        const char* value = p->Attribute("value");
        if (value == nullptr) {
            value = p->GetText();  // multi-line values are the element's text
        }
        // A property with neither a value attribute nor text is kept as an empty string, so it
        // still counts as set.
        out.set(name, value == nullptr ? "" : value);
    }
}

// "maps" and "tiles.png" give "maps/tiles.png". An absolute name is kept, and so is an empty one,
// so that a missing image source does not turn into the folder's path.
std::string joinPath(const std::string& baseDir, const std::string& name)
{
    if (baseDir.empty() || name.empty() || name.front() == '/') {
        return name;
    }
    return baseDir.back() == '/' ? baseDir + name : baseDir + "/" + name;
}

// Takes its default tile size from map, so the map's own attributes must have been read already.
TmxTileset readTileset(const XMLElement& element, const TmxMap& map, const std::string& baseDir)
{
    if (element.Attribute("source") != nullptr) {
        throw ParseError{"external tile set " + stringAttribute(element, "source") + " is not supported"};
    }
    TmxTileset tileset;
    const int firstGid = intAttribute(element, "firstgid", 1);
    if (firstGid < 1) {
        throw ParseError{"tile set firstgid below 1"};
    }
    tileset.firstGid = static_cast<uint32_t>(firstGid);
    tileset.name = stringAttribute(element, "name");
    tileset.tileWidth = intAttribute(element, "tilewidth", map.tileWidth);
    tileset.tileHeight = intAttribute(element, "tileheight", map.tileHeight);
    tileset.spacing = intAttribute(element, "spacing", 0);
    tileset.margin = intAttribute(element, "margin", 0);
    tileset.tileCount = intAttribute(element, "tilecount", 0);
    tileset.columns = intAttribute(element, "columns", 0);
    // Checked before the column count is worked out: a positive tile width and a spacing of at
    // least 0 keep that divisor above zero.
    if (tileset.tileWidth <= 0 || tileset.tileHeight <= 0 || tileset.spacing < 0 || tileset.margin < 0 ||
        tileset.tileCount < 0 || tileset.columns < 0) {
        throw ParseError{"tile set " + tileset.name + " has a bad size"};
    }
    if (const XMLElement* image = element.FirstChildElement("image")) {
        tileset.imageSource = stringAttribute(*image, "source");
        tileset.imagePath = joinPath(baseDir, tileset.imageSource);
        tileset.imageWidth = intAttribute(*image, "width", 0);
        tileset.imageHeight = intAttribute(*image, "height", 0);
    }
    // n columns fill n tiles and n - 1 gaps, so one extra spacing makes the division come out
    // even. Width 265, margin 1, spacing 1 and tile width 32 give (265 - 2 + 1) / 33 = 8. Margins
    // wider than the image would go negative and become 0.
    if (tileset.columns == 0 && tileset.imageWidth > 0) {
        tileset.columns = std::max(0, (tileset.imageWidth - 2 * tileset.margin + tileset.spacing) /
                                          (tileset.tileWidth + tileset.spacing));
    }
    for (const XMLElement* tile = element.FirstChildElement("tile"); tile != nullptr;
         tile = tile->NextSiblingElement("tile")) {
        // This is the local id, counted from 0 within the set, not a gid. The -1 fallback makes a
        // missing id fail the test below.
        const int id = intAttribute(*tile, "id", -1);
        if (id < 0) {
            throw ParseError{"tile without an id in tile set " + tileset.name};
        }
        PropertyMap properties;
        readProperties(*tile, properties);
        // Tiles listed for other reasons get no entry, so propertiesForGid answers null for them.
        // A repeated id replaces the earlier entry.
        if (tile->FirstChildElement("properties") != nullptr) {
            tileset.tileProperties[static_cast<uint32_t>(id)] = std::move(properties);
        }
    }
    return tileset;
}

// Reads one decimal gid and sets *end just past its digits, which is how readCsv moves on.
uint32_t parseGid(const char* text, const char** end)
{
    char* stop = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &stop, 10);
    // The full 32 bits are allowed because flags may be set in the file. "-1" wraps to the largest
    // 64-bit value and fails here.
    if (stop == text || errno == ERANGE || value > 0xFFFFFFFFull) {
        throw ParseError{"bad tile id in layer data"};
    }
    *end = stop;
    // 2147483649 is 0x80000001, a flag bit plus tile 1, and comes out as 1.
    return static_cast<uint32_t>(value) & kTmxGidMask;
}

// Appends the gids in text order. "1,2,\n3," gives 1, 2, 3, so a comma at the end is fine, while
// "1 2" and "1,,2" throw. The number of tiles is left to readLayer to check.
void readCsv(const char* text, std::vector<uint32_t>& gids)
{
    const char* cursor = text;
    while (true) {
        // The test for the end must come first: strchr also matches the terminating zero of its
        // set, and the cursor would run past the text.
        while (*cursor != '\0' && std::strchr(" \t\r\n", *cursor) != nullptr) {
            ++cursor;
        }
        if (*cursor == '\0') {
            return;
        }
        gids.push_back(parseGid(cursor, &cursor));
        while (*cursor != '\0' && std::strchr(" \t\r\n", *cursor) != nullptr) {
            ++cursor;
        }
        if (*cursor == ',') {
            ++cursor;
        } else if (*cursor != '\0') {
            throw ParseError{"bad CSV in layer data"};
        }
    }
}

// Value 0 to 63 of a base64 digit, or -1 for other characters.
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects 6 bits per character and emits a byte once 8 are there. "AQAA" holds the values 0, 16,
// 0, 0 and gives the bytes 1, 0, 0. Fewer than 8 bits left at the end are padding and are dropped.
std::string decodeBase64(const char* text)
{
    std::string bytes;
    unsigned bits = 0;
    int bitCount = 0;
    bool padding = false;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::strchr(" \t\r\n", c) != nullptr) {
            continue;
        }
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = base64Value(c);
        // Once a '=' has been seen, another digit means broken or joined data.
        if (value < 0 || padding) {
            throw ParseError{"bad base64 in layer data"};
        }
        // Older bits fall off the top of the unsigned value harmlessly, since no more than the
        // lowest 12 are still needed.
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

// Inflates into a buffer of exactly the expected size. Data that would expand further cannot grow
// it: the stream does not reach its end and the call throws.
std::string inflateBytes(const std::string& compressed, size_t expected)
{
    std::string out(expected, '\0');
    z_stream stream{};
    // 15 + 32: accept both zlib and gzip headers.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        throw ParseError{"zlib init failed"};
    }
    // zlib's input pointer may lack const, but inflate does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // avail_out is what remains of the buffer. Taken before inflateEnd, which runs ahead of the
    // throw so that zlib's memory is freed on both paths.
    const size_t produced = expected - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != expected) {
        throw ParseError{"layer data does not inflate to its size"};
    }
    return out;
}

// Handles plain and compressed data, with 4 bytes per tile.
void readBase64(const XMLElement& data, size_t cells, std::vector<uint32_t>& gids)
{
    const std::string compression = stringAttribute(data, "compression");
    const char* text = data.GetText();
    std::string bytes = decodeBase64(text == nullptr ? "" : text);
    if (compression == "zlib" || compression == "gzip") {
        // A 100 x 100 layer must inflate to 40000 bytes.
        bytes = inflateBytes(bytes, cells * 4);
    } else if (!compression.empty()) {
        throw ParseError{"unsupported compression " + compression};
    }
    if (bytes.size() % 4 != 0) {
        throw ParseError{"layer data is not a whole number of tiles"};
    }
    gids.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        // Goes through unsigned char, because a negative char would be sign-extended and spoil the
        // higher bytes.
        const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k])); };
        // Lowest byte first, whatever the machine's own order: 1, 2, 0, 0 gives 1 + 2 * 256 = 513.
        gids.push_back((byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24)) & kTmxGidMask);
    }
}

// Returns a layer with exactly width * height gids or throws, so row and column can be turned into
// an index without checking the length.
TmxLayer readLayer(const XMLElement& element, const TmxMap& map)
{
    TmxLayer layer;
    layer.name = stringAttribute(element, "name");
    layer.width = intAttribute(element, "width", map.width);
    layer.height = intAttribute(element, "height", map.height);
    layer.visible = intAttribute(element, "visible", 1) != 0;
    layer.opacity = std::clamp(floatAttribute(element, "opacity", 1.0f), 0.0f, 1.0f);
    // Tested before the data is touched, because cells sets the inflate buffer. 2048 x 2048 is
    // just allowed and needs 16 MB.
    if (layer.width <= 0 || layer.height <= 0 || static_cast<long>(layer.width) * layer.height > kMaxCells) {
        throw ParseError{"layer " + layer.name + " has a bad size"};
    }
    readProperties(element, layer.properties);
    const XMLElement* data = element.FirstChildElement("data");
    if (data == nullptr) {
        throw ParseError{"layer " + layer.name + " has no data"};
    }
    if (data->FirstChildElement("chunk") != nullptr) {
        throw ParseError{"infinite maps are not supported"};
    }
    const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    const std::string encoding = stringAttribute(*data, "encoding");
    // Without an encoding there is one tile element per cell; one with no gid is an empty cell, 0.
    if (encoding.empty()) {
        for (const XMLElement* tile = data->FirstChildElement("tile"); tile != nullptr;
             tile = tile->NextSiblingElement("tile")) {
            const char* gid = tile->Attribute("gid");
            const char* end = nullptr;
            layer.gids.push_back(gid == nullptr ? 0 : parseGid(gid, &end));
            // One tile too many is enough to fail the count below, so the rest is not read.
            if (layer.gids.size() > cells) {
                break;
            }
        }
    } else if (encoding == "csv") {
        const char* text = data->GetText();
        readCsv(text == nullptr ? "" : text, layer.gids);
    } else if (encoding == "base64") {
        readBase64(*data, cells, layer.gids);
    } else {
        throw ParseError{"unsupported encoding " + encoding};
    }
    if (layer.gids.size() != cells) {
        throw ParseError{"layer " + layer.name + " has " + std::to_string(layer.gids.size()) + " tiles, expected " +
                         std::to_string(cells)};
    }
    return layer;
}

TmxObjectGroup readObjectGroup(const XMLElement& element)
{
    TmxObjectGroup group;
    group.name = stringAttribute(element, "name");
    group.visible = intAttribute(element, "visible", 1) != 0;
    readProperties(element, group.properties);
    for (const XMLElement* o = element.FirstChildElement("object"); o != nullptr; o = o->NextSiblingElement("object")) {
        TmxObject object;
        object.id = intAttribute(*o, "id", 0);
        object.name = stringAttribute(*o, "name");
        object.type = stringAttribute(*o, "type");
        if (object.type.empty()) {
            object.type = stringAttribute(*o, "class");  // newer Tiled
        }
        object.x = floatAttribute(*o, "x", 0.0f);
        object.y = floatAttribute(*o, "y", 0.0f);
        object.width = floatAttribute(*o, "width", 0.0f);
        object.height = floatAttribute(*o, "height", 0.0f);
        // Objects without a gid keep 0, the value for no tile.
        if (const char* gid = o->Attribute("gid")) {
            const char* end = nullptr;
            object.gid = parseGid(gid, &end);
        }
        readProperties(*o, object.properties);
        group.objects.push_back(std::move(object));
    }
    return group;
}

// Fills map from the root element. On a throw map may be half filled, so parse passes a local one.
void readMap(const tinyxml2::XMLDocument& document, const std::string& baseDir, TmxMap& map)
{
    const XMLElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "map") != 0) {
        throw ParseError{"no <map> element"};
    }
    const std::string orientation = stringAttribute(*root, "orientation");
    // A map that names no orientation is taken as orthogonal.
    if (!orientation.empty() && orientation != "orthogonal") {
        throw ParseError{"unsupported orientation " + orientation};
    }
    if (intAttribute(*root, "infinite", 0) != 0) {
        throw ParseError{"infinite maps are not supported"};
    }
    map.width = intAttribute(*root, "width", 0);
    map.height = intAttribute(*root, "height", 0);
    map.tileWidth = intAttribute(*root, "tilewidth", 0);
    map.tileHeight = intAttribute(*root, "tileheight", 0);
    if (map.width <= 0 || map.height <= 0 || static_cast<long>(map.width) * map.height > kMaxCells) {
        throw ParseError{"bad map size"};
    }
    if (map.tileWidth <= 0 || map.tileHeight <= 0 || map.tileWidth > kMaxDimension || map.tileHeight > kMaxDimension) {
        throw ParseError{"bad tile size"};
    }
    readProperties(*root, map.properties);
    // Children are taken in document order, which gives the layers their order. Other elements are
    // skipped without an error.
    for (const XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (std::strcmp(name, "tileset") == 0) {
            map.tilesets.push_back(readTileset(*e, map, baseDir));
        } else if (std::strcmp(name, "layer") == 0) {
            map.layers.push_back(readLayer(*e, map));
        } else if (std::strcmp(name, "objectgroup") == 0) {
            map.objectGroups.push_back(readObjectGroup(*e));
        }
    }
    // tilesetForGid stops at the first set that starts past the gid, so it needs this order. With
    // equal firstGid values the later set in the file wins.
    std::stable_sort(map.tilesets.begin(), map.tilesets.end(),
                     [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
}

} // namespace

bool TmxParser::parse(const std::string& xml, const std::string& baseDir, TmxMap& out, std::string& error)
{
    // Emptied first, so both failure returns leave the empty map rather than an old one.
    out = TmxMap{};
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("bad XML: ") + document.ErrorName() + " at line " + std::to_string(document.ErrorLineNum());
        return false;
    }
    TmxMap map;
    try {
        readMap(document, baseDir, map);
    } catch (const ParseError& e) {
        error = e.message;
        return false;
    }
    out = std::move(map);
    return true;
}

TmxMap TmxParser::loadFile(const std::string& filename)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filename);
    std::string contents;
    if (fullPath.empty() || !files->readFile(fullPath, contents)) {
        logError("tile map %s: file not found", filename.c_str());
        return TmxMap{};
    }
    const size_t slash = fullPath.find_last_of('/');
    // "maps/level.tmx" gives "maps", so images are found relative to the map file.
    const std::string baseDir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash);
    TmxMap map;
    std::string error;
    if (!parse(contents, baseDir, map, error)) {
        logError("tile map %s: %s", filename.c_str(), error.c_str());
        return TmxMap{};
    }
    return map;
}

} // namespace engine
