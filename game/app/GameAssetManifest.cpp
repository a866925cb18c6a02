/*
 * Lists the assets the game needs and supplies checks of their content. gameAssetManifest joins
 * the battle's names with the lists of the HUD, the front end and the fortress, drops repeats, and
 * turns the result into an engine manifest; validateGameAssets runs it and returns the number of
 * problems. A single check reports success with an empty string, a multi check with an empty list.
 * Checks run later than they are made, so they capture what they need by value. Several ask the
 * engine's caches or search paths, which must be filled by then.
 */
#include "game/app/GameAssetManifest.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/ImageCodec.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/tilemap/TmxParser.h"
#include "game/app/FrameSizes.h"
#include "game/services/GameConfig.h"
#include "game/services/GameTypes.h"
#include "game/services/LayoutLookup.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

// Atlas frames the code names literally.
constexpr const char* kFrames[] = {
    // bodies, bars and dust
    "energyBar.png", "energyBarGreen.png", "energyBarYellow.png", "energyBarRed.png", "jumpEffect.png",
    // the hero's weapons and shots
    "fire0_0.png", "spike.png", "iceBall.png", "shield_circle0.png", "heroWeapon0_0.png", "heroWeapon2_0.png",
    "heroWeapon3_0.png", "heroWeapon11_0.png", "heroWeapon13_0.png", "heroWeapon16_1.png", "heroWeapon18_0.png",
    // traps
    "fridge.png", "fridgeOpen.png", "wall.png", "wallSpike.png", "wallSpikeLegs.png", "topSpike.png", "flask.png",
    "gasBurner.png", "bomb2.png", "maceBall.png", "hand4.png",
    // combat effects, the rebirth's flash and glows
    "coin0.png", "critical.png", "explosion0.png", "particle.png", "whiteExplode.png", "whiteStar.png",
    // the stage
    "background.png", "door0.png", "doorBack.png", "doorFront.png", "doubleCandle0.png", "finger.png",
    "movingPlatform0.png", "silverCoin0.png", "targeting.png",
    // plain shapes the hub draws with
    "whiteSquare.png", "blackSquare.png",
};

// Hero pictures: the default body, the four the player picks and the five friends.
constexpr int kHeroPictures[] = {0, 2, 3, 6, 11, 13, 15, 18, 20, 21};
// Stands for dirt0.png to dirt2.png.
constexpr int kDirtPictures = 3;

// Animations run by name; each monster kind also runs one named after its first frame.
constexpr const char* kAnimations[] = {"fire", "shield", "bomb", "hand", "coin", "explosion",
                                       "silverCoin", "candle", "door"};

constexpr const char* kFonts[] = {"BM-HANNA.ttf", "NotoSans-Bold.ttf", "NotoSansCJKjp-Bold.otf",
                                  "bitdust1.ttf", "bitdust2.ttf", "boldPixelFont.fnt"};

// The sound table, the preloaded effects and the footsteps "footStep%d.mp3" is completed with.
constexpr const char* kSounds[] = {
    "Cobbleking2Bright.mp3", "Cobbleking_whosBoss.mp3", "mayday.mp3", "AlmostBright.mp3", "GameOver_Music.mp3",
    "Win_Music.mp3", "Revive_Music.mp3", "Coin.wav", "FireSmall.wav", "laser.wav", "MachineGun1.wav",
    "MachineGun2.wav", "Medicine.wav", "Spring.wav", "DdalKack.wav", "jump_sound.wav", "powerUp45.wav",
    "rocketLaunch.wav", "noise37.wav", "smallExplosion.wav", "fa.mp3", "misol.mp3", "waterSplash.mp3",
    "castleDoorSound.mp3",
};
// Stands for footStep0.mp3 to footStep8.mp3.
constexpr int kFootSteps = 9;

// Each name gets its own stringTableCheck, so a new language has to be added here to be checked.
constexpr const char* kStringTables[] = {
    "strings_en.json", "strings_fr.json", "strings_it.json", "strings_de.json", "strings_es.json",  "strings_ru.json",
    "strings_ko.json", "strings_ja.json", "strings_es_old.json", "strings_nl.json", "strings_pt.json",
};

constexpr const char* kLevel = "bhStageEasy.tmx";
// levelMapCheck demands all three before it looks at any tile. "Unit" is also the layer searched
// for the hero's start marker.
constexpr const char* kLevelLayers[] = {"Stage", "Unit", "Guide"};

// The format must hold exactly one %d: "hero%d_0.png" with 13 gives hero13_0.png. Results longer
// than 63 characters are cut.
std::string numbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Returns false and leaves `text` alone when the file cannot be opened. An empty file counts as
// read and gives empty text, which the callers' parsers then turn down. Binary mode keeps the
// bytes as they are on disk.
bool readWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

engine::AssetCheck configCheck()
{
    // Parses with the game's own GameConfig, so the check accepts what the game accepts. The
    // object is a local one, so the settings in use stay untouched. An unreadable file and a
    // malformed one give the same message.
    return engine::AssetCheck{GameConfig::kFileName, [](const std::string& fullPath) -> std::string {
                                  std::string text;
                                  GameConfig config;
                                  return readWhole(fullPath, text) && config.parse(text) ? std::string()
                                                                                         : std::string("not a JSON object");
                              }};
}

} // namespace

void addGameSearchPaths()
{
    engine::FileUtils* const files = engine::FileUtils::getInstance();
    for (const char* path : kGameSearchPaths) {
        files->addSearchPath(path);
    }
}

// The path is ignored: the answer comes from the animation cache, so the set must be loaded before
// the check runs. The name is copied into the lambda because the caller's string may be gone by
// then.
engine::AssetCheck animationCheck(const std::string& name)
{
    return engine::AssetCheck{"animations.plist", [name](const std::string&) -> std::string {
                                  return engine::AnimationCache::getInstance()->getAnimation(name) != nullptr
                                             ? std::string()
                                             : "no animation \"" + name + "\"";
                              }};
}

// Tests a string table in stages and returns the first problem found. The order matters: each
// stage relies on the ones before it, from readable file to JSON shape, string count, string
// content and finally the font.
engine::AssetCheck stringTableCheck(const std::string& file)
{
    return engine::AssetCheck{file, [](const std::string& fullPath) -> std::string {
                                  std::string text;
                                  if (!readWhole(fullPath, text)) {
                                      return "unreadable";
                                  }
                                  rapidjson::Document document;
                                  // The iterative parser keeps its own stack, so deeply nested
                                  // input cannot exhaust the call stack. The length is passed
                                  // along, so the text is not measured by its terminator.
                                  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
                                  // The order of the tests is needed: HasMember may be asked of an
                                  // object alone, and the member must exist before it is read.
                                  if (document.HasParseError() || !document.IsObject() || !document.HasMember("strings") ||
                                      !document["strings"].IsArray()) {
                                      return "not a JSON object with a \"strings\" array";
                                  }
                                  const auto& strings = document["strings"];
                                  // The count must match exactly, so a missing string and a
                                  // surplus one are both reported.
                                  if (strings.Size() != static_cast<rapidjson::SizeType>(kStringKeyCount)) {
                                      return "has " + std::to_string(strings.Size()) + " strings, not " +
                                             std::to_string(kStringKeyCount);
                                  }
                                  for (rapidjson::SizeType i = 0; i < strings.Size(); ++i) {
                                      // The index in the message counts from 0, as the font
                                      // messages below do with "string 0".
                                      if (!strings[i].IsString() || strings[i].GetStringLength() == 0) {
                                          return "string " + std::to_string(i) + " is empty or not text";
                                      }
                                  }
                                  // String 0 names the font for this language. The loop above has
                                  // shown it to be non-empty text, which the later call to front()
                                  // depends on.
                                  const std::string font = strings[0].GetString();
                                  // A bare name found in the fonts folder, nothing the search paths reach elsewhere.
                                  if (font.find_first_of("/\\") != std::string::npos || font.front() == '.') {
                                      return "font \"" + font + "\" (string 0) is not a file name in fonts";
                                  }
                                  const std::string found = engine::FileUtils::getInstance()->fullPathForFilename(font);
                                  if (found.empty()) {
                                      return "font \"" + font + "\" (string 0) not found";
                                  }
                                  // The search paths can find the same name in another folder, so
                                  // the folder is compared too: a file found at
                                  // fonts/NotoSans-Bold.ttf passes, one at
                                  // images/NotoSans-Bold.ttf does not.
                                  if (std::filesystem::path(found).parent_path().filename() != "fonts") {
                                      return "font \"" + font + "\" (string 0) is not in the fonts folder";
                                  }
                                  return std::string();
                              }};
}

namespace {

// What the battle meets after the layers are found: pictures that decode, tiles every layer
// has and every tile set holds, and the hero's start marker. Problems joined by "; ".
std::string levelContentProblems(const engine::TmxMap& map)
{
    std::vector<std::string> problems;
    for (const engine::TmxTileset& set : map.tilesets) {
        engine::Image picture;
        std::string error;
        std::error_code ec;
        // Absence is tested apart from decoding so that the two get different messages. The
        // error-code overload reports file system trouble as false instead of throwing.
        if (!std::filesystem::is_regular_file(set.imagePath, ec)) {
            problems.push_back("tile-set picture " + set.imageSource + " not found");
        } else if (!engine::decodeImageFile(set.imagePath, picture, error)) {
            problems.push_back("tile-set picture " + set.imageSource + " does not decode: " + error);
        }
    }
    bool player = false;
    for (const engine::TmxLayer& layer : map.layers) {
        // The stored tile list is measured as well as the declared size, since the two are
        // separate data: a 10 x 8 map needs at least 80 entries. The factors are widened before
        // multiplying so that a large map does not overflow an int. Layers larger than the map are
        // accepted.
        if (layer.width < map.width || layer.height < map.height ||
            layer.gids.size() < static_cast<size_t>(map.width) * static_cast<size_t>(map.height)) {
            problems.push_back("layer " + layer.name + " is smaller than the map");
        }
        for (size_t i = 0; i < layer.gids.size(); ++i) {
            const uint32_t gid = layer.gids[i];
            // Tile number 0 marks an empty cell in the TMX format.
            if (gid == 0) {
                continue;
            }
            const engine::TmxTileset* const set = map.tilesetForGid(gid);
            // Subtracting firstGid gives the tile's place within its set. A set that starts at 65
            // with 64 tiles holds 65 to 128, so 129 gives 64 and is reported. A tile count of 0
            // switches the upper limit off.
            if (set == nullptr || (set->tileCount > 0 && gid - set->firstGid >= static_cast<uint32_t>(set->tileCount))) {
                // Keeps the division and remainder below from dividing by zero when a layer
                // declares no width. In a layer 10 wide, entry 23 is reported at 3,2.
                const int width = std::max(layer.width, 1);
                problems.push_back("layer " + layer.name + ": tile " + std::to_string(gid) + " at " +
                                   std::to_string(static_cast<int>(i) % width) + "," +
                                   std::to_string(static_cast<int>(i) / width) + " is in no tile set");
                // One bad tile is enough for a layer; a wrong tile set would otherwise fill the
                // report with one line per cell.
                break;
            }
            if (layer.name == "Unit") {
                const engine::PropertyMap* const properties = map.propertiesForGid(gid);
                // A tile may have no properties, so the pointer is tested before use. One marked
                // tile is enough, and the flag stays set across the remaining tiles and layers.
                player = player || (properties != nullptr && properties->has("Player"));
            }
        }
    }
    if (!player) {
        problems.push_back("no Player marker in the Unit layer");
    }
    std::string joined;
    for (const std::string& problem : problems) {
        // The separator goes in front of each problem but the first, so a single problem stands
        // alone and no problems give an empty string, which counts as a pass.
        joined += joined.empty() ? problem : "; " + problem;
    }
    return joined;
}

} // namespace

// Tests a level map in stages: readable, parsable, not empty, all named layers present, then the
// content of its tiles. Each stage returns at once on failure, because the next would have nothing
// sound to work on.
engine::AssetCheck levelMapCheck(const std::string& file)
{
    return engine::AssetCheck{file, [](const std::string& fullPath) -> std::string {
                                  std::string text;
                                  if (!readWhole(fullPath, text)) {
                                      return "unreadable";
                                  }
                                  engine::TmxMap map;
                                  std::string error;
                                  // TMX maps name their pictures relative to themselves, so the
                                  // parser is given the map's folder.
                                  const std::string dir = std::filesystem::path(fullPath).parent_path().string();
                                  if (!engine::TmxParser::parse(text, dir, map, error)) {
                                      return "not a level map: " + error;
                                  }
                                  if (map.isEmpty()) {
                                      return "has no tiles";
                                  }
                                  // Missing layers are collected so that one message names them
                                  // all, as in "no layer Unit, Guide".
                                  std::string missing;
                                  for (const char* layer : kLevelLayers) {
                                      bool found = false;
                                      for (const engine::TmxLayer& candidate : map.layers) {
                                          found = found || candidate.name == layer;
                                      }
                                      if (!found) {
                                          missing += missing.empty() ? layer : std::string(", ") + layer;
                                      }
                                  }
                                  if (!missing.empty()) {
                                      return "no layer " + missing;
                                  }
                                  return levelContentProblems(map);
                              }};
}

// Builds a check that one layout file loads and holds the widgets the code looks up. A file that
// cannot be read or parsed gives one problem and ends there; otherwise each missing widget gets a
// line of its own.
engine::AssetMultiCheck layoutNeedCheck(const LayoutNeed& need)
{
    engine::AssetMultiCheck check;
    check.filename = need.file;
    check.check = [need](const std::string& fullPath) {
        std::vector<std::string> problems;
        std::string text;
        if (!readWhole(fullPath, text)) {
            problems.emplace_back("unreadable");
            return problems;
        }
        rapidjson::Document document;
        // This parse serves only to tell broken JSON from missing widgets. Its result is dropped,
        // and the layout loader is given the raw text afterwards.
        document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        if (document.HasParseError() || !document.IsObject()) {
            problems.emplace_back("not a JSON object");
            return problems;
        }
        // The reference keeps the node tree alive while the widgets are looked up, and lets go of
        // it when the check returns.
        const engine::RefPtr<engine::Node> root(engine::ui::loadLayoutFromText(text, need.file));
        for (const std::string& widget : need.widgets) {
            // Names may be paths, such as "panel/close", and the lookup starts at the layout's
            // root.
            if (findLayoutNode(root.get(), widget) == nullptr) {
                problems.push_back("no widget " + widget);
            }
        }
        return problems;
    };
    return check;
}

// Adds one list to another without repeats. Names already in `into` keep their places and new ones
// follow in the order of `from`, so the report's order stays steady.
void mergeScreenAssets(ScreenAssets& into, const ScreenAssets& from)
{
    const auto addNew = [](std::vector<std::string>& to, const std::vector<std::string>& names) {
        // Starts with what the target holds and grows with each insertion, so repeats within
        // `names` are dropped as well as repeats of older entries.
        std::set<std::string> known(to.begin(), to.end());
        for (const std::string& name : names) {
            if (known.insert(name).second) {
                to.push_back(name);
            }
        }
    };
    addNew(into.frames, from.frames);
    addNew(into.animations, from.animations);
    addNew(into.sounds, from.sounds);
    addNew(into.fonts, from.fonts);
    addNew(into.files, from.files);
    for (const LayoutNeed& need : from.layouts) {
        // Layouts are matched by file. Two needs for the same file, one for widgets a and b and
        // one for b and c, become a single need for a, b and c, so the file is loaded and checked
        // once.
        const auto same = std::find_if(into.layouts.begin(), into.layouts.end(),
                                       [&need](const LayoutNeed& known) { return known.file == need.file; });
        if (same == into.layouts.end()) {
            into.layouts.push_back(need);
        } else {
            addNew(same->widgets, need.widgets);
        }
    }
}

engine::AssetManifest gameAssetManifest()
{
    // What the battle and the services name, then each screen subsystem's own list.
    ScreenAssets all;
    all.frames.assign(std::begin(kFrames), std::end(kFrames));
    for (const int hero : kHeroPictures) {
        all.frames.push_back(numbered("hero%d_0.png", hero));
    }
    for (int kind = 0; kind < kMonsterKindCount; ++kind) {
        all.frames.push_back(numbered("monster%d_0.png", kind));
    }
    for (int digit = 0; digit <= 9; ++digit) {
        all.frames.push_back(numbered("%d.png", digit));
    }
    for (int dirt = 0; dirt < kDirtPictures; ++dirt) {
        all.frames.push_back(numbered("dirt%d.png", dirt));
    }
    all.fonts.assign(std::begin(kFonts), std::end(kFonts));
    all.sounds.assign(std::begin(kSounds), std::end(kSounds));
    for (int step = 0; step < kFootSteps; ++step) {
        all.sounds.push_back(numbered("footStep%d.mp3", step));
    }
    all.animations.assign(std::begin(kAnimations), std::end(kAnimations));
    for (int kind = 0; kind < kMonsterKindCount; ++kind) {
        all.animations.push_back(numbered("monster%d_0.png", kind));
    }
    // The battle's tutorial and continue boxes.
    all.layouts.push_back(LayoutNeed{"MessageBoxScene.csb", {"panel/close", "panel/ok", "panel/label"}});
    // The battle's own lists are complete before the merges, so its names come first and a screen
    // that repeats one adds nothing.
    mergeScreenAssets(all, hudAssets());
    mergeScreenAssets(all, frontendAssets());
    mergeScreenAssets(all, fortressAssets());

    engine::AssetManifest manifest;
    // The effect layers load sheets and an animation set of their own.
    manifest.spriteSheets = {"bhImages.plist", "firework.plist", "applause.plist"};
    manifest.animationSets = {"animations.plist", "applauseAnimation.plist"};
    // Copied after the merges, so the manifest covers the screens' frames too. A name added to
    // `all` below this point would not reach it.
    manifest.requiredFrames = all.frames;
    manifest.fonts = all.fonts;
    manifest.sounds = all.sounds;
    // The level and the string tables go through their own checks only, which cover what the
    // plain tile-map and string-table lists would (a missing file would otherwise count twice).
    manifest.extraChecks.push_back(levelMapCheck(kLevel));
    for (const char* table : kStringTables) {
        manifest.extraChecks.push_back(stringTableCheck(table));
    }
    // Every frame drawn at the size its uses were chosen for (docs/assets.md).
    manifest.multiChecks.push_back(frameSizeCheck());
    for (const std::string& name : all.animations) {
        manifest.extraChecks.push_back(animationCheck(name));
    }
    // A plain file only has to be there.
    for (const std::string& file : all.files) {
        // No function is given here, in contrast to the checks built above.
        manifest.extraChecks.push_back(engine::AssetCheck{file, nullptr});
    }
    // The merge left one entry per file, so each layout is checked once with the widgets of all
    // its users.
    for (const LayoutNeed& need : all.layouts) {
        manifest.multiChecks.push_back(layoutNeedCheck(need));
    }
    manifest.extraChecks.push_back(configCheck());
    return manifest;
}

// Runs the whole manifest and returns the number of problems, with 0 for none. It leaves the
// shared caches empty, so a caller that goes on to run the game has to load the atlas and
// animations again.
int validateGameAssets()
{
    const int problems = engine::validateAssets(gameAssetManifest());
    // No frame loop runs here to drain what the loaders autoreleased.
    engine::AutoreleasePool::current().clear();
    // The caches are emptied after validation because the checks read them. The order goes from
    // user to used: animations refer to frames and frames to textures, so each step drops its
    // references before the next clears what they pointed to.
    engine::AnimationCache::getInstance()->removeAll();
    engine::SpriteFrameCache::getInstance()->removeAll();
    engine::TextureCache::getInstance()->removeAllTextures();
    return problems;
}

} // namespace game
