/*
 * Runs the whole asset manifest against the built asset tree, and the single checks for string
 * tables, level maps and layouts on small files written for each case. The fixture points the
 * process-wide file lookup at the tree and restores it afterwards. Helpers build a valid table or
 * map with one part swapped, so the expected problem comes from that part. The validator reports
 * through the log, which the tests capture, while the single checks return their problems
 * directly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/AssetValidator.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/ImageCodec.h"
#include "game/app/GameAssetManifest.h"

namespace {

namespace fs = std::filesystem;

// The built runtime tree with the game's search paths, and a scratch folder for broken files.
class GameAssetManifestTest : public ::testing::Test {
protected:
    // Saves the root and search paths before changing them, since FileUtils is one shared instance
    // and TearDown needs the old values. The paths are reset first so that none left from earlier
    // takes part in the lookup.
    void SetUp() override
    {
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        savedRoot_ = files.getAssetRoot();
        savedPaths_ = files.getSearchPaths();
        files.resetSearchPaths();
        files.setAssetRoot(BH_TEST_ASSET_DIR);
        for (const char* path : {"Language", "fonts", "res", "sounds", "Logo"}) {
            files.addSearchPath(path);
        }
        // The process id keeps test processes running at the same time out of each other's files.
        scratch_ = fs::temp_directory_path() / ("bh-manifest-" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
    }
    // Runs after a failed assertion too, so what was loaded or redirected here does not reach the
    // next test. The error_code form of remove_all keeps a failed delete from throwing out of the
    // fixture.
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
        engine::AutoreleasePool::current().clear();
        engine::AnimationCache::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        files.resetSearchPaths();
        files.setAssetRoot(savedRoot_);
        for (const std::string& path : savedPaths_) {
            files.addSearchPath(path);
        }
    }

    // Returns the full path, ready to hand to a check. The stream is a temporary, closed at the
    // end of its statement, so the file is complete by the time the path is returned. Writing the
    // same name again replaces the content, which the case loops rely on.
    std::string write(const std::string& name, const std::string& text) const
    {
        const fs::path path = scratch_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static std::string problemLines(const engine::ScopedLogCapture& log)
    {
        std::string all;
        for (const std::string& line : log.lines()) {
            all += line + "\n";
        }
        return all;
    }

    fs::path scratch_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// Joins the strings without escaping, so they must not hold quotes or backslashes. For a and b the
// array reads ["a", "b"]: the comma comes in front of every entry but the first.
std::string stringTable(std::vector<std::string> strings)
{
    std::string json = "{\"language\": \"xx\", \"strings\": [";
    for (size_t i = 0; i < strings.size(); ++i) {
        json += (i == 0 ? "\"" : ", \"") + strings[i] + "\"";
    }
    return json + "]}";
}

// Entry 0 holds the font name and the other 59 are filler. Sixty is the length the check accepts;
// the cases with 59 and 61 entries expect a problem.
std::vector<std::string> sixtyStrings(const std::string& font)
{
    std::vector<std::string> strings(60, "text");
    strings[0] = font;
    return strings;
}

// A 2 x 2 level; tile 1 carries the Player marker, and every layer holds `data`.
std::string levelMap(const std::vector<std::string>& layers, const std::string& tilePicture,
                     const std::string& data = "1,2,\n3,4", int layerWidth = 2, bool playerTile = true)
{
    // Four 16 x 16 tiles in two columns fit the 32 x 32 picture. With firstgid 1 the layer data
    // may use 1 to 4, which is why a 9 counts as outside the tile set.
    std::string xml =
        "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" "
        "tileheight=\"16\">\n <tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" "
        "columns=\"2\">\n  <image source=\"" +
        tilePicture + "\" width=\"32\" height=\"32\"/>\n";
    // Ids in a tile set count from 0 while layer data counts from firstgid, so id 0 here is the 1
    // in the first cell of the default data.
    if (playerTile) {
        xml += "  <tile id=\"0\"><properties><property name=\"Player\" value=\"1\"/></properties></tile>\n";
    }
    xml += " </tileset>\n";
    for (const std::string& layer : layers) {
        xml += " <layer name=\"" + layer + "\" width=\"" + std::to_string(layerWidth) +
               "\" height=\"2\">\n  <data encoding=\"csv\">" + data + "</data>\n </layer>\n";
    }
    return xml + "</map>\n";
}

TEST_F(GameAssetManifestTest, RealTreeHasEverythingTheGameNames)
{
    const engine::ScopedLogCapture log;
    EXPECT_EQ(game::validateGameAssets(), 0) << problemLines(log);
}

TEST_F(GameAssetManifestTest, NumberedNamesCoverTheRangesTheCodeUses)
{
    const engine::AssetManifest manifest = game::gameAssetManifest();
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // The ends of every range: an off-by-one drops the last monster, digit or footstep.
    for (const char* frame : {"monster0_0.png", "monster32_0.png", "0.png", "9.png", "dirt0.png", "dirt2.png",
                              "hero0_0.png", "hero15_0.png", "hero21_0.png"}) {
        EXPECT_TRUE(has(manifest.requiredFrames, frame)) << frame;
    }
    // The first number past a range must be absent too, so a range that grows by one fails as
    // well.
    EXPECT_FALSE(has(manifest.requiredFrames, "monster33_0.png"));
    EXPECT_TRUE(has(manifest.sounds, "footStep0.mp3"));
    EXPECT_TRUE(has(manifest.sounds, "footStep8.mp3"));
    EXPECT_FALSE(has(manifest.sounds, "footStep9.mp3"));
}

// One bogus name added to an otherwise clean manifest is one problem, and the line names it.
TEST_F(GameAssetManifestTest, EachMissingNameIsOneProblemNamingIt)
{
    struct Case {
        const char* what;
        std::function<void(engine::AssetManifest&)> add;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"frame", [](engine::AssetManifest& m) { m.requiredFrames.push_back("noSuchFrame.png"); }, "noSuchFrame.png"},
        {"sound", [](engine::AssetManifest& m) { m.sounds.push_back("noSuchSound.wav"); }, "noSuchSound.wav"},
        {"font", [](engine::AssetManifest& m) { m.fonts.push_back("noSuchFont.ttf"); }, "noSuchFont.ttf"},
        {"animation", [](engine::AssetManifest& m) { m.extraChecks.push_back(game::animationCheck("noSuchRun")); },
         "noSuchRun"},
        {"string table",
         [](engine::AssetManifest& m) { m.extraChecks.push_back(game::stringTableCheck("strings_xx.json")); },
         "strings_xx.json"},
        {"level", [](engine::AssetManifest& m) { m.extraChecks.push_back(game::levelMapCheck("noSuchLevel.tmx")); },
         "noSuchLevel.tmx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manifest each round, so the bogus names of earlier rounds do not add to the
        // count.
        engine::AssetManifest manifest = game::gameAssetManifest();
        c.add(manifest);
        const engine::ScopedLogCapture log;
        // Exactly 1 means that the added name was reported once and the rest of the manifest still
        // passes.
        EXPECT_EQ(engine::validateAssets(manifest), 1) << problemLines(log);
        EXPECT_TRUE(log.contains(c.named)) << problemLines(log);
        // Empties what this round loaded, so the next validation does not find its frames or
        // animations already cached.
        engine::AutoreleasePool::current().clear();
        engine::AnimationCache::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeAll();
    }
}

TEST_F(GameAssetManifestTest, StringTableCheckNamesWhatIsWrong)
{
    std::vector<std::string> withEmpty = sixtyStrings("BM-HANNA.ttf");
    withEmpty[7] = "";
    std::vector<std::string> fiftyNine = sixtyStrings("BM-HANNA.ttf");
    fiftyNine.pop_back();
    std::vector<std::string> sixtyOne = sixtyStrings("BM-HANNA.ttf");
    sixtyOne.push_back("extra");
    const struct {
        const char* what;
        std::string text;
        const char* problem;  // "" when the table is fine
    } cases[] = {
        {"well formed", stringTable(sixtyStrings("BM-HANNA.ttf")), ""},
        {"other font through the search path", stringTable(sixtyStrings("NotoSansCJKjp-Bold.otf")), ""},
        {"one short", stringTable(fiftyNine), "59 strings"},
        {"one over", stringTable(sixtyOne), "61 strings"},
        {"an empty string", stringTable(withEmpty), "string 7"},
        {"font not in the tree", stringTable(sixtyStrings("Missing.ttf")), "Missing.ttf"},
        // The game opens what key 0 names: only a plain name that resolves inside the fonts folder.
        {"font by a path out of the tree", stringTable(sixtyStrings("../../../etc/passwd")), "not a file name in fonts"},
        {"font by a path into fonts", stringTable(sixtyStrings("fonts/BM-HANNA.ttf")), "not a file name in fonts"},
        {"a file that is not in fonts", stringTable(sixtyStrings("strings_en.json")), "not in the fonts folder"},
        {"no strings array", "{\"language\": \"xx\"}", "strings"},
        {"not JSON", "strings: [", "JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The check gets the scratch path directly, so no strings_xx.json has to exist in the
        // asset tree.
        const engine::AssetCheck check = game::stringTableCheck("strings_xx.json");
        const std::string problem = check.check(write("strings_xx.json", c.text));
        // Searching for "" succeeds in every text, so a fine table needs its own comparison or an
        // unexpected problem would pass.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST_F(GameAssetManifestTest, LevelCheckWantsWhatTheBattleMeets)
{
    engine::Image picture;
    picture.width = 32;
    picture.height = 32;
    // One value per pixel, 32 x 32 = 1024, in step with the width and height set above and with
    // the picture size that levelMap writes.
    picture.pixels.assign(32 * 32, 0xff00ff00u);
    std::string error;
    ASSERT_TRUE(engine::encodePngFile((scratch_ / "tiles.png").string(), picture, error)) << error;
    // This file exists and starts like a PNG, so its case is about decoding, unlike the one with
    // gone.png, where the file is missing.
    write("broken.png", "\x89PNG\r\n\x1a\n but nothing after the signature");
    const std::vector<std::string> all = {"Stage", "Unit", "Guide"};
    // Cells run row by row, two to a row, so the 9 in the tile id case has index 3 and lies at
    // column 1, row 1. The narrow layer passes two cells for width 1 and height 2, so its data
    // fits the layer and only the layer's size is wrong.
    const struct {
        const char* what;
        std::string text;
        const char* problem;
    } cases[] = {
        {"all layers", levelMap(all, "tiles.png"), ""},
        {"no guide", levelMap({"Stage", "Unit"}, "tiles.png"), "Guide"},
        {"layer names are exact", levelMap({"Stage", "Units", "Guide"}, "tiles.png"), "Unit"},
        {"tile picture missing", levelMap(all, "gone.png"), "gone.png"},
        {"not XML", "<map", "not a level map"},
        // Each of these passed the check and then met the battle.
        {"tile picture that does not decode", levelMap(all, "broken.png"), "broken.png does not decode"},
        {"tile id past its tile set", levelMap(all, "tiles.png", "1,2,\n3,9"), "tile 9 at 1,1 is in no tile set"},
        {"layer narrower than the map", levelMap(all, "tiles.png", "1,\n3", 1), "layer Stage is smaller than the map"},
        {"no Player marker", levelMap(all, "tiles.png", "1,2,\n3,4", 2, false), "no Player marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The map is written beside tiles.png and broken.png, since its image source names them
        // without a folder.
        const std::string problem = game::levelMapCheck("level.tmx").check(write("level.tmx", c.text));
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

// A screen's layout lacking a widget its code looks up: one problem per missing widget.
TEST_F(GameAssetManifestTest, LayoutNeedNamesEachMissingWidget)
{
    const std::string layout = write("Pause.csb", R"({"children": [
        {"kind": "Button", "name": "block"},
        {"kind": "Layout", "name": "panel", "children": [{"kind": "Button", "name": "resume"}]}]})");
    // A bare name is found at any depth, as resume is inside panel, while a path has to match step
    // by step: block sits next to panel, so panel/block fails. Problems come in the order the
    // widgets were asked for. The file that does not parse gives a problem about itself and none
    // about its widgets.
    const struct {
        const char* what;
        std::string path;
        std::vector<std::string> widgets;
        std::vector<std::string> problems;
    } cases[] = {
        {"all there", layout, {"block", "panel", "panel/resume", "resume"}, {}},
        {"two missing", layout, {"block", "panel/home", "panel/resume", "close"}, {"no widget panel/home",
                                                                                  "no widget close"}},
        {"a path names every step", layout, {"panel/block"}, {"no widget panel/block"}},
        {"not JSON", write("Broken.csb", "{\"children\": ["), {"block"}, {"not a JSON object"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::AssetMultiCheck check = game::layoutNeedCheck(game::LayoutNeed{"Pause.csb", c.widgets});
        EXPECT_EQ(check.filename, "Pause.csb");
        EXPECT_EQ(check.check(c.path), c.problems);
    }

    // Through the validator: each problem is counted and names the file; a missing file is one.
    engine::AssetManifest manifest = game::gameAssetManifest();
    // Two widgets are asked for but one problem is expected, because a missing file is not
    // followed by a line per widget.
    manifest.multiChecks.push_back(game::layoutNeedCheck(game::LayoutNeed{"NoSuchLayout.csb", {"a", "b"}}));
    const engine::ScopedLogCapture log;
    EXPECT_EQ(engine::validateAssets(manifest), 1) << problemLines(log);
    EXPECT_TRUE(log.contains("NoSuchLayout.csb: not found")) << problemLines(log);
}

TEST_F(GameAssetManifestTest, MergedScreenListsCheckEachNameOnce)
{
    game::ScreenAssets all;
    all.frames = {"coin0.png"};
    game::ScreenAssets hud;
    hud.frames = {"coin0.png", "pause.png"};
    hud.layouts = {{"PauseScene.csb", {"block", "panel/resume"}}};
    game::ScreenAssets title;
    title.frames = {"pause.png"};
    title.layouts = {{"PauseScene.csb", {"panel/resume", "panel/home"}}, {"TitleScene.csb", {"btnShop"}}};
    // Each call folds its second list into all, so the names from hud are already there when title
    // is merged. The pause.png of both is kept once, and the two PauseScene.csb entries become one
    // whose widgets stand in order of first appearance: block, panel/resume, then panel/home.
    game::mergeScreenAssets(all, hud);
    game::mergeScreenAssets(all, title);
    EXPECT_EQ(all.frames, (std::vector<std::string>{"coin0.png", "pause.png"}));
    ASSERT_EQ(all.layouts.size(), 2u);
    EXPECT_EQ(all.layouts[0].widgets, (std::vector<std::string>{"block", "panel/resume", "panel/home"}));
    EXPECT_EQ(all.layouts[1].file, "TitleScene.csb");
}

} // namespace
