/*
 * Checks that the assets listed in a manifest can be found and used, and counts what is wrong.
 * Sprite sheets and animation sets go through their real caches, which log their own faults and
 * pass on only a number, while the other kinds are read here and tested by format. Both routes add
 * to one Validator, whose total is the result. Sheets come first because the required frames and
 * the animations are looked up among the frames they supply. A bad asset does not stop the run, so
 * one pass reports faults across the whole manifest.
 */
#include "engine/assets/AssetValidator.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cstring>
#include <filesystem>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/SoundCodec.h"
#include "engine/scene/BitmapFont.h"

namespace engine {

namespace {

// The size test comes first because name.size() - length would wrap around for a name shorter than
// the suffix. For "Coin.wav" and ".wav" the comparison starts at 8 - 4 = 4. Case matters, so
// "Coin.WAV" does not match.
bool endsWith(const std::string& name, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
}

// A bitmap font must parse, and each page must be a picture beside it that decodes.
std::string bitmapFontProblem(const std::string& data, const std::string& fullPath)
{
    // Tested before parsing so that a font in another encoding gets a plain message instead of a
    // parser error.
    if (!data.starts_with("info ")) {
        return "not a text BMFont (no \"info\" line)";
    }
    BitmapFontData font;
    std::string error;
    if (!BitmapFont::parse(data, font, error)) {
        return "not a BMFont: " + error;
    }
    for (const std::string& page : font.pages) {
        if (page.empty()) {
            continue; // no glyph may use it: the parser checks
        }
        // Page names come from the font's own text, so absolute paths and anything containing ".."
        // are refused before the name is joined to the font's directory. The empty-name test above
        // must stay first, since front() needs at least one character.
        if (page.front() == '/' || page.find("..") != std::string::npos) {
            return "page \"" + page + "\" is not a picture beside the font";
        }
        Image picture;
        const std::string pagePath = (std::filesystem::path(fullPath).parent_path() / page).string();
        if (!decodeImageFile(pagePath, picture, error)) {
            return "page " + page + " does not decode: " + error;
        }
    }
    return "";
}

// "" when the file is the font format the name promises.
std::string fontProblem(const std::string& name, const std::string& data, const std::string& fullPath)
{
    if (endsWith(name, ".fnt")) {
        return bitmapFontProblem(data, fullPath);
    }
    // The first signature contains zero bytes, so the comparison below passes an explicit length
    // of 4; treated as a C string it would be empty and match nothing useful. Only these four
    // bytes are examined, so an outline font damaged further on still passes.
    static const char* const kOutlineMagic[] = {"\x00\x01\x00\x00", "OTTO", "ttcf", "true"};
    for (const char* magic : kOutlineMagic) {
        if (data.size() >= 4 && data.compare(0, 4, magic, 4) == 0) {
            return "";
        }
    }
    return "not a TrueType/OpenType font";
}

std::string soundHeaderProblem(const std::string& name, const std::string& data)
{
    if (endsWith(name, ".wav")) {
        // The length test guards compare(8, 4, ...), which throws when the data has fewer than 8
        // bytes. "WAVE" sits at offset 8, after "RIFF" and a four-byte size that is not checked.
        return data.size() >= 12 && data.starts_with("RIFF") && data.compare(8, 4, "WAVE") == 0 ? ""
                                                                                                 : "no RIFF/WAVE header";
    }
    if (endsWith(name, ".mp3")) {
        const bool id3 = data.starts_with("ID3");
        // An MP3 without an ID3 tag starts with a frame whose first 11 bits are all set: a 0xFF
        // byte, then a byte with its top three bits on. For example 0xFB & 0xE0 gives 0xE0 and
        // passes, while 0x1B gives 0x00 and fails. The casts keep a signed char from comparing as
        // negative.
        const bool frameSync = data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
                               (static_cast<unsigned char>(data[1]) & 0xE0) == 0xE0;
        return id3 || frameSync ? "" : "no MP3 header";
    }
    return "neither .wav nor .mp3";
}

// A right header is not enough: the mixer must decode the whole file.
std::string soundProblem(const std::string& name, const std::string& data, const std::string& fullPath)
{
    std::string problem = soundHeaderProblem(name, data);
    // Decoding runs only after the header passes, so a wrong header is reported by its own message
    // and costs no decode.
    if (problem.empty() && !decodeSoundFile(fullPath, problem)) {
        return "does not decode: " + problem;
    }
    return problem;
}

// Holds the running count for one validation. Each problem must enter once: through report, which
// also logs it, or through countLogged when a loader has already written the line.
class Validator {
public:
    int problems() const { return problems_; }
    // Problems a loader has already logged itself.
    void countLogged(unsigned count) { problems_ += static_cast<int>(count); }

    void report(const std::string& file, const std::string& what)
    {
        logError("asset %s: %s", file.c_str(), what.c_str());
        ++problems_;
    }

    // Reads the named file; a missing or empty one is reported.
    bool read(const std::string& file, std::string& data)
    {
        if (!FileUtils::getInstance()->readFile(file, data)) {
            report(file, "not found");
            return false;
        }
        if (data.empty()) {
            report(file, "empty");
            return false;
        }
        return true;
    }

    // The check is a plain function pointer, so fontProblem and soundProblem share this loop. It
    // receives the manifest name for the suffix, the bytes for the header and the resolved path
    // for decoders that open the file themselves.
    void checkBytes(const std::vector<std::string>& files,
                    std::string (*problemOf)(const std::string&, const std::string&, const std::string&))
    {
        for (const std::string& file : files) {
            std::string data;
            if (read(file, data)) {
                const std::string problem = problemOf(file, data, FileUtils::getInstance()->fullPathForFilename(file));
                if (!problem.empty()) {
                    report(file, problem);
                }
            }
        }
    }

    void checkLayouts(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            std::string data;
            if (!read(file, data)) {
                continue;
            }
            rapidjson::Document document;
            // Iterative: a file nested a million deep must not exhaust the stack.
            document.Parse<rapidjson::kParseIterativeFlag>(data.c_str(), data.size());
            // An array or a bare value is valid JSON but is still reported, because the root has
            // to be an object.
            if (document.HasParseError() || !document.IsObject()) {
                report(file, "not a JSON object");
            }
        }
    }

    void checkTileMaps(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            std::string data;
            if (!read(file, data)) {
                continue;
            }
            tinyxml2::XMLDocument document;
            // The order matters: the root element is tested for null before its name is read. Only
            // the root's name is checked, not the layers or tilesets inside.
            if (document.Parse(data.c_str(), data.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr ||
                std::strcmp(document.RootElement()->Name(), "map") != 0) {
                report(file, "not a TMX map");
            }
        }
    }

private:
    int problems_ = 0;
};

} // namespace

AssetManifest defaultEngineManifest()
{
    // Lists left unset stay empty, so their loops in validateAssets do nothing.
    AssetManifest manifest;
    manifest.spriteSheets = {"bhImages.plist"};
    manifest.animationSets = {"animations.plist"};
    manifest.fonts = {"boldPixelFont.fnt",        "fonts/BM-HANNA.ttf",  "fonts/NotoSans-Bold.ttf",
                      "fonts/NotoSansCJKjp-Bold.otf", "fonts/bitdust1.ttf", "fonts/bitdust2.ttf"};
    manifest.sounds = {"Coin.wav", "firework0.mp3"};
    manifest.requiredFrames = {"coin0.png", "blueStar.png", "whiteSquare.png", "hero0_0.png", "monster0_0.png"};
    return manifest;
}

int validateAssets(const AssetManifest& manifest)
{
    Validator validator;
    SpriteFrameCache& frames = *SpriteFrameCache::getInstance();
    for (const std::string& sheet : manifest.spriteSheets) {
        frames.addSpriteFramesWithFile(sheet);
        validator.countLogged(frames.getLastLoadProblems());
    }
    for (const std::string& name : manifest.requiredFrames) {
        if (!frames.hasSpriteFrame(name)) {
            validator.report(name, "frame missing from every sprite sheet");
        }
    }
    AnimationCache& animations = *AnimationCache::getInstance();
    for (const std::string& set : manifest.animationSets) {
        animations.addAnimationsWithFile(set);
        // Read straight after each load, because the next set overwrites the cache's count.
        validator.countLogged(animations.getLastLoadProblems());
    }
    validator.checkBytes(manifest.fonts, fontProblem);
    validator.checkBytes(manifest.sounds, soundProblem);
    validator.checkLayouts(manifest.layouts);
    validator.checkTileMaps(manifest.tileMaps);
    for (const std::string& table : manifest.stringTables) {
        std::string data;
        // String tables are only required to exist and hold at least one byte; read reports either
        // fault itself, so its result is not needed.
        validator.read(table, data);
    }
    for (const AssetCheck& extra : manifest.extraChecks) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(extra.filename);
        if (path.empty()) {
            validator.report(extra.filename, "not found");
            continue;
        }
        // An entry without a check function only has to exist.
        const std::string problem = extra.check ? extra.check(path) : "";
        if (!problem.empty()) {
            validator.report(extra.filename, problem);
        }
    }
    for (const AssetMultiCheck& multi : manifest.multiChecks) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(multi.filename);
        if (path.empty()) {
            validator.report(multi.filename, "not found");
            continue;
        }
        if (multi.check) {
            for (const std::string& problem : multi.check(path)) {
                validator.report(multi.filename, problem);
            }
        }
    }
    return validator.problems();
}

} // namespace engine
