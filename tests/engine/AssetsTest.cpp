/*
 * Exercises the asset layer on real files, from plist text up to the validator that walks a
 * manifest. The loaders share process-wide singletons, so the Assets fixture points them at a
 * known root and hands out a scratch directory for files a test writes itself. Data flows from
 * FileUtils lookup into the plist reader, then into sprite sheets and textures, and last into
 * animations, which need their sheet loaded first. Bad input is expected to show as a failed or
 * empty result plus a log line, so the tests capture the log and count its lines.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/AssetValidator.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/PlistReader.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/ImageCodec.h"

namespace {

namespace fs = std::filesystem;
using engine::PlistReader;
using engine::PlistValue;

// The macro has to expand to a string literal. Checked-in fixtures live below this directory,
// including the "broken" subtree used by the validator test.
const std::string kFixtures = std::string(BH_TEST_FIXTURE_DIR) + "/assets";

void writeText(const fs::path& path, const std::string& text)
{
    // Lets callers name a file such as "first/both.txt" without making "first" beforehand.
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, which matters for the sounds and pictures written
    // through this helper.
    std::ofstream(path, std::ios::binary) << text;
}

// Every test starts from empty caches and a known root, and leaves the singletons as it found them.
class Assets : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        // Root and search paths are read before the two calls below overwrite them, or TearDown
        // would have nothing to restore.
        savedRoot_ = files.getAssetRoot();
        savedPaths_ = files.getSearchPaths();
        files.resetSearchPaths();
        files.setAssetRoot(kFixtures);
        clearCaches();
        // The process id keeps test runs going on at the same time apart, and the test name keeps
        // tests within one process apart.
        scratch_ = fs::temp_directory_path() / ("bh-assets-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run that ended before its TearDown and happened to have
        // the same process id.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }

    void TearDown() override
    {
        clearCaches();
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        files.resetSearchPaths();
        files.setAssetRoot(savedRoot_);
        // Paths are added back in their saved order, because that order decides which file wins a
        // lookup.
        for (const std::string& path : savedPaths_) {
            files.addSearchPath(path);
        }
        engine::AutoreleasePool::current().clear();
        fs::remove_all(scratch_);
    }

    // Goes from user to used: animations refer to sprite frames, and sprite frames refer to
    // textures. Called on both sides of a test, so neither an earlier suite nor the next one
    // shares cached assets with it.
    static void clearCaches()
    {
        engine::AnimationCache::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    fs::path scratch_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// ---- plist ----------------------------------------------------------------

TEST(Plist, WriteThenParseGivesTheSameValue)
{
    PlistValue inner;
    // The empty dict, array and string must survive as values of their own kind; the whole-tree
    // comparison below covers them.
    inner.set("empty dict", PlistValue(PlistValue::Dict{}));
    inner.set("empty array", PlistValue(PlistValue::Array{}));
    inner.set("empty string", "");
    PlistValue list;
    // Each number has its own trap. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a
    // detour through double would return ...992. 0.1 needs enough digits to read back exactly,
    // -2.0 must stay a real despite its whole value, and 1e-300 needs an exponent or very many
    // decimals.
    list.append(-7).append(9007199254740993LL).append(0.1).append(-2.0).append(1e-300).append(true).append(false);
    list.append(inner);
    PlistValue root;
    // Markup characters, both kinds of quotes and non-ASCII bytes stand in the text, and the key
    // needs escaping as much as the value does.
    root.set("escaped <&> \"key\"", "a < b && c > \"d\" '\xED\x95\x9C\xEA\xB8\x80'");
    // Outer spaces must not be trimmed, in the key or in the value.
    root.set("  spaced  ", "  kept  ");
    // An XML parser turns a raw "\r\n" or lone "\r" into "\n", so these carriage returns come back
    // only if the writer escapes them.
    root.set("line ends", "a\r\nb\rc\n");
    root.set("list", list);

    const std::string xml = PlistReader::write(root);
    engine::ScopedLogCapture log;
    const PlistValue back = PlistReader::parse(xml, "roundtrip");
    // Equality alone would not reveal a parser that complains about the writer's own output.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(back, root) << xml;
    EXPECT_EQ(back["list"][1].asInt(), 9007199254740993LL);
    EXPECT_EQ(back["list"][2].asDouble(), 0.1);
    // Index 3 is the -2.0 from above; written without a mark of being real, it would be read back
    // as an integer.
    EXPECT_EQ(back["list"][3].getType(), PlistValue::Type::Real);
}

// Reading is forgiving: a number converts between integer and real, while any other mismatch tried
// here yields the caller's default or an empty value.
TEST(Plist, MissingKeysAndWrongTypesReadAsDefaults)
{
    const PlistValue value = PlistReader::parse(
        "<plist><dict><key>n</key><integer>3</integer><key>r</key><real>2.75</real></dict></plist>", "defaults");
    EXPECT_EQ(value["n"].asDouble(), 3.0);
    // Conversion to integer cuts the fraction off: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(value["r"].asInt(), 2);
    EXPECT_EQ(value["n"].asString("none"), "none");
    // A missing key gives a None value that can itself be indexed by key or position, so a chain
    // of lookups needs no check at each step.
    EXPECT_TRUE(value["absent"]["deeper"][4].isNone());
    EXPECT_EQ(value["absent"].asInt(-1), -1);
    EXPECT_TRUE(value["n"].asArray().empty());
}

TEST(Plist, MalformedInputLogsOneLineAndGivesNone)
{
    // This text is well-formed XML, so it can be refused only by a limit on depth that lies below
    // 90 levels.
    const std::string deep = [] {
        std::string text = "<plist>";
        for (int i = 0; i < 90; ++i) text += "<array>";
        for (int i = 0; i < 90; ++i) text += "</array>";
        return text + "</plist>";
    }();
    // Each fault is a fragment of the expected message, enough to show that the right check fired.
    // The integer cases cover trailing text, a value too large for 64 bits, a doubled sign and an
    // empty element.
    const struct {
        std::string xml;
        std::string fault;
    } cases[] = {
        {"not xml at all <", "malformed XML"},
        {"<dict></dict>", "root element"},
        {"<plist/>", "exactly one value"},
        {"<plist><string>a</string><string>b</string></plist>", "exactly one value"},
        {"<plist><dict><string>v</string></dict></plist>", "without <key>"},
        {"<plist><dict><key>k</key></dict></plist>", "\"k\" has no value"},
        {"<plist><array><date>2020</date></array></plist>", "unknown element <date>"},
        {"<plist><integer>12x</integer></plist>", "bad <integer>"},
        {"<plist><integer>99999999999999999999</integer></plist>", "bad <integer>"},
        {"<plist><integer>+-4</integer></plist>", "bad <integer>"},
        {"<plist><integer/></plist>", "empty <integer>"},
        {"<plist><real>1.5.2</real></plist>", "bad <real>"},
        {deep, "nesting"},
    };
    for (const auto& c : cases) {
        // Opened inside the loop so that the line count starts from zero for each case.
        engine::ScopedLogCapture log;
        const PlistValue value = PlistReader::parse(c.xml, "broken.plist");
        EXPECT_TRUE(value.isNone()) << c.xml;
        // A fatal check, because the lines below index the first entry.
        ASSERT_EQ(log.lines().size(), 1u) << c.xml;
        EXPECT_NE(log.lines()[0].find("broken.plist"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.fault), std::string::npos) << log.lines()[0];
    }
}

// ---- files ----------------------------------------------------------------

TEST_F(Assets, SearchPathsAreTriedAfterTheRootInTheOrderAppended)
{
    // The files overlap on purpose: both.txt is in the root and in first, shared.txt is in first
    // and second, and only.txt is in second alone. The text of each file names the directory it
    // lies in, so the contents read back tell which place won.
    writeText(scratch_ / "both.txt", "root");
    writeText(scratch_ / "first/both.txt", "first");
    writeText(scratch_ / "first/shared.txt", "first");
    writeText(scratch_ / "second/shared.txt", "second");
    writeText(scratch_ / "second/only.txt", "second");
    // A directory with a file-like name, used below to show that a lookup accepts files and not
    // just existing paths.
    fs::create_directories(scratch_ / "second/folder.txt");

    engine::FileUtils& files = *engine::FileUtils::getInstance();
    files.setAssetRoot(scratch_.string());
    // The trailing slash is dropped on storing, which is why the plain "first" added later counts
    // as a repeat and the final list holds "first" and "second".
    files.addSearchPath("first/");
    files.addSearchPath("second");
    files.addSearchPath("first");  // a repeat keeps its first place

    const struct {
        const char* name;
        const char* contents;
    } cases[] = {{"both.txt", "root"}, {"shared.txt", "first"}, {"only.txt", "second"}};
    for (const auto& c : cases) {
        std::string contents;
        EXPECT_TRUE(files.readFile(c.name, contents)) << c.name;
        EXPECT_EQ(contents, c.contents) << c.name;
        EXPECT_TRUE(fs::path(files.fullPathForFilename(c.name)).is_absolute()) << c.name;
    }
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"first", "second"}));

    // The empty name matters because joined to the root it would give the root directory, which
    // exists but is no file.
    for (const char* missing : {"nothing.txt", "", "folder.txt"}) {
        // Starts non-empty to show that a failed read clears the caller's buffer and leaves no old
        // text behind.
        std::string contents = "stale";
        EXPECT_EQ(files.fullPathForFilename(missing), "") << missing;
        EXPECT_FALSE(files.isFileExist(missing)) << missing;
        EXPECT_FALSE(files.readFile(missing, contents)) << missing;
        EXPECT_TRUE(contents.empty());
    }

    // An absolute path skips the search and comes back unchanged if the file exists; otherwise the
    // result is empty, as for a relative name.
    const std::string absolute = (scratch_ / "second/only.txt").string();
    EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files.fullPathForFilename((scratch_ / "gone.txt").string()), "");
}

TEST_F(Assets, WritablePathIsCreatedAndEndsWithSlash)
{
    engine::FileUtils& files = *engine::FileUtils::getInstance();
    // The fixture does not save the writable path, so this test must. The checks that follow are
    // non-fatal, so the restore at the end is reached even when one of them fails.
    const std::string saved = files.getWritablePath();
    // Neither "data" nor "nested" exists yet, so both levels have to be created. This path has no
    // final slash and must gain one; the next one has it already and must not get a second.
    files.setWritablePath((scratch_ / "data/nested").string());
    EXPECT_EQ(files.getWritablePath(), (scratch_ / "data/nested").string() + "/");
    EXPECT_TRUE(fs::is_directory(scratch_ / "data/nested"));
    files.setWritablePath((scratch_ / "again").string() + "/");
    EXPECT_EQ(files.getWritablePath(), (scratch_ / "again").string() + "/");
    files.setWritablePath(saved);
}

// ---- sprite frames and animations -----------------------------------------

TEST_F(Assets, SheetFramesKeepTheirRectsAndBadFramesAreSkipped)
{
    engine::SpriteFrameCache& frames = *engine::SpriteFrameCache::getInstance();
    engine::ScopedLogCapture log;
    // The load succeeds although two frames of the sheet are unusable: three are kept, and the two
    // bad ones are counted and logged by name.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.getLastLoadProblems(), 2u);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("outside.png"));
    EXPECT_TRUE(log.contains("shapeless.png"));

    const engine::SpriteFrame* red = frames.getSpriteFrameByName("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getRect(), engine::Rect(0, 0, 4, 4));
    EXPECT_EQ(red->getOriginalSize(), engine::Size(4, 4));
    EXPECT_EQ(red->getName(), "red.png");
    ASSERT_NE(red->getTexture(), nullptr);
    EXPECT_EQ(red->getTexture()->getWidth(), 16);

    const engine::SpriteFrame* blue = frames.getSpriteFrameByName("blue.png");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getRect(), engine::Rect(5, 0, 3, 6));
    EXPECT_EQ(blue->getOffset(), engine::Vec2(1.5f, -1.0f));
    // The original size of 5 x 8 is larger than the 3 x 6 rect, so the size before trimming is
    // kept apart from the area in the atlas.
    EXPECT_EQ(blue->getOriginalSize(), engine::Size(5, 8));
    // Frames of one sheet share one texture object, hence the pointer comparison.
    EXPECT_EQ(blue->getTexture(), red->getTexture());

    // A rotated frame spans h x w of the atlas, so 6 x 16 fits at y = 10 of a 16 x 16 picture.
    const engine::SpriteFrame* turned = frames.getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // The rect keeps its unrotated size. Checked without regard to rotation it would end at y = 10
    // + 16 = 26 and be thrown out; turned, it ends at 10 + 6 = 16, exactly on the edge.
    EXPECT_EQ(turned->getRect(), engine::Rect(0, 10, 6, 16));

    EXPECT_EQ(frames.getSpriteFrameByName("outside.png"), nullptr);
    EXPECT_FALSE(frames.hasSpriteFrame("shapeless.png"));
}

TEST_F(Assets, MissingOrBrokenSheetsFailWithOneLine)
{
    // The empty frames dict is present here, so the missing picture is the sole reason to fail.
    // The second sheet is the reverse case, with no frames entry at all.
    writeText(scratch_ / "nopicture.plist",
              "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>texture</key>"
              "<string>absent.png</string></dict></dict></plist>");
    writeText(scratch_ / "noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>");
    engine::FileUtils::getInstance()->setAssetRoot(scratch_.string());
    for (const char* sheet : {"nosuch.plist", "nopicture.plist", "noframes.plist"}) {
        engine::ScopedLogCapture log;
        EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
        // A missing picture logs a line when loaded directly, so for nopicture.plist the texture
        // and the sheet must not both report it.
        EXPECT_EQ(log.lines().size(), 1u) << sheet;
        EXPECT_EQ(engine::SpriteFrameCache::getInstance()->size(), 0u);
    }
}

TEST_F(Assets, AnimationsResolveFramesAndSkipOnesNamingUnknownFrames)
{
    // The sheet has to be in the cache first, since animations name their frames and look them up
    // there.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    engine::AnimationCache& animations = *engine::AnimationCache::getInstance();
    // Opened after the sheet is loaded, because that load logs two lines about its own bad frames.
    engine::ScopedLogCapture log;
    ASSERT_TRUE(animations.addAnimationsWithFile("anims.plist"));
    // One line has to name both the dropped animation and the frame it could not find.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("ghost"));
    EXPECT_TRUE(log.contains("nowhere.png"));
    EXPECT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations.getAnimation("ghost"), nullptr);

    const engine::Animation* blink = animations.getAnimation("blink");
    ASSERT_NE(blink, nullptr);
    ASSERT_EQ(blink->getFrames().size(), 3u);
    EXPECT_EQ(blink->getFrames()[1]->getName(), "blue.png");
    // The first and third steps name the same frame and must hold the same cached object, not two
    // equal copies.
    EXPECT_EQ(blink->getFrames()[0].get(), blink->getFrames()[2].get());
    EXPECT_FLOAT_EQ(blink->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(blink->getLoops(), 0u);

    const engine::Animation* still = animations.getAnimation("still");
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(still->getLoops(), 1u);
}

// ---- textures -------------------------------------------------------------

engine::Image solidImage(int width, int height, uint32_t pixel)
{
    engine::Image image;
    image.width = width;
    image.height = height;
    // One 32-bit value per pixel, width * height in total: a 3 x 1 image gets 3 entries.
    image.pixels.assign(static_cast<size_t>(width * height), pixel);
    return image;
}

// A texture is keyed by path, but the file behind the path may change. The cache must notice that
// and refill the existing object, so that pointers held elsewhere show the new picture.
TEST_F(Assets, RewrittenPictureIsReadAgainIntoTheSameTexture)
{
    const fs::path shot = scratch_ / "shot.png";
    std::string error;
    ASSERT_TRUE(engine::encodePngFile(shot.string(), solidImage(2, 2, 0xFF0000FFu), error)) << error;
    engine::TextureCache& cache = *engine::TextureCache::getInstance();

    engine::Texture* first = cache.addImage(shot.string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWidth(), 2);
    // Remembered to tell a cache hit from a reload: asking again for the unchanged file must leave
    // the version alone, and rewriting the file must change it.
    const unsigned version = first->getVersion();
    EXPECT_EQ(cache.addImage(shot.string()), first);
    EXPECT_EQ(first->getVersion(), version);

    // Shape and colour both differ from the first picture, so stale dimensions or stale pixels
    // would each be caught below.
    ASSERT_TRUE(engine::encodePngFile(shot.string(), solidImage(3, 1, 0xFF00FF00u), error)) << error;
    engine::Texture* again = cache.addImage(shot.string());
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->getWidth(), 3);
    EXPECT_EQ(again->getHeight(), 1);
    EXPECT_NE(again->getVersion(), version);
    ASSERT_EQ(again->getPixels().size(), 3u);
    EXPECT_EQ(again->getPixels()[0], 0xFF00FF00u);
    EXPECT_EQ(cache.getTextureForKey(shot.string()), first);
}

TEST_F(Assets, MissingPictureGivesAnEmptyTextureAndOneLine)
{
    engine::ScopedLogCapture log;
    const engine::Texture* texture = engine::TextureCache::getInstance()->addImage("nowhere.png");
    // A missing picture yields an empty texture and not a null pointer, so failure has to be
    // detected with isEmpty().
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isEmpty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("nowhere.png"));
}

// ---- validator ------------------------------------------------------------

TEST_F(Assets, ValidatorCountsEveryProblemInABrokenTree)
{
    engine::FileUtils& files = *engine::FileUtils::getInstance();
    files.setAssetRoot(kFixtures + "/broken");
    files.addSearchPath("..");  // the sheet's picture is found through the search path

    engine::AssetManifest manifest;
    // Each list mixes broken entries with good ones where it can, to show that the validator
    // carries on after a fault and does not blame the good neighbours.
    manifest.spriteSheets = {"sheet.plist", "garbled.plist"};
    manifest.animationSets = {"anims.plist"};
    manifest.fonts = {"good.fnt", "fake.ttf", "missing.ttf"};
    manifest.sounds = {"short.mp3", "noise.wav"};
    manifest.layouts = {"good.json", "bad.json"};
    manifest.stringTables = {"absent.txt"};
    manifest.requiredFrames = {"ok.png", "absent.png"};
    // An extra check receives text and returns a message; the message returned here has to turn up
    // in the log as a problem.
    manifest.extraChecks = {{"good.json", [](const std::string&) { return std::string("rejected"); }}};

    engine::ScopedLogCapture log;
    const int problems = engine::validateAssets(manifest);
    // past-the-edge frame, garbled plist, "lost" animation, fake.ttf, missing.ttf, noise.wav,
    // short.mp3 (a header and nothing the mixer can decode), bad.json, absent.txt, absent.png,
    // the extra check.
    EXPECT_EQ(problems, 11);
    // One line per problem, so the returned count and the log can be compared directly.
    EXPECT_EQ(log.lines().size(), 11u);
    for (const char* named : {"past-the-edge.png", "garbled.plist", "lost", "fake.ttf", "missing.ttf", "noise.wav",
                              "short.mp3: does not decode", "bad.json", "absent.txt", "absent.png", "rejected"}) {
        EXPECT_TRUE(log.contains(named)) << named;
    }
    // The usable frame and animation stay loaded although others from the same files were
    // rejected.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("ok.png"));
    EXPECT_NE(engine::AnimationCache::getInstance()->getAnimation("fine"), nullptr);
}

// Runs the default manifest over the generated runtime assets, where even a single problem is a
// failure.
TEST_F(Assets, GeneratedTreePassesTheDefaultManifest)
{
    // The sheet serves as a sign that the assets were generated; without it the test is skipped,
    // not failed.
    if (!fs::exists(std::string(BH_TEST_ASSET_DIR) + "/bhImages.plist")) {
        GTEST_SKIP() << "runtime assets not generated";
    }
    // The fixture has emptied the search paths, so files missing from this tree cannot be picked
    // up elsewhere.
    engine::FileUtils::getInstance()->setAssetRoot(BH_TEST_ASSET_DIR);
    EXPECT_EQ(engine::validateAssets(engine::defaultEngineManifest()), 0);
}

} // namespace

namespace {

// A mono 16-bit WAV of `samples` silent samples.
std::string wavFile(uint32_t samples)
{
    // Puts the lowest byte first by shifting, whatever the byte order of the host: 22050 is 0x5622
    // and becomes 22 56 00 00.
    const auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const uint32_t bytes = samples * 2;
    // The RIFF size leaves out its own 8-byte header and counts 4 bytes for "WAVE", 24 for the
    // format chunk and 8 for the data header, which makes 36, plus the samples. For 2205 samples
    // that is 36 + 4410 = 4446.
    std::string wav = "RIFF" + le32(36 + bytes) + "WAVEfmt " + le32(16);
    // The explicit length of 4 is needed because these literals contain zero bytes, where a plain
    // C string would end. 44100 is the byte rate, 22050 samples of 2 bytes.
    wav += std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4);
    return wav + "data" + le32(bytes) + std::string(bytes, '\0');
}

// One file to validate. The bytes are a std::string because sound data contains zeros.
struct ContentCase {
    const char* file;
    std::string bytes;
    const char* problem; // "" when the file is fine
};

// Checks contents beyond the file header: sounds must decode, and a font must parse and have page
// pictures that lie beside it and decode too.
TEST_F(Assets, ValidatorDecodesSoundsAndReadsBitmapFontsWhole)
{
    engine::Image page;
    page.width = 8;
    page.height = 8;
    // 64 pixels for 8 x 8, matching the scaleW and scaleH stated in the font header below.
    page.pixels.assign(64, 0xffffffffu);
    std::string error;
    ASSERT_TRUE(engine::encodePngFile((scratch_ / "page.png").string(), page, error)) << error;
    // A valid PNG signature with no picture after it, so a check of the first bytes alone would
    // accept it.
    writeText(scratch_ / "broken.png", "\x89PNG\r\n\x1a\n and then nothing");
    // Shared start of the font cases, so that those built on it differ just in their page and char
    // lines.
    const std::string fnt = "info face=\"x\" size=8\ncommon lineHeight=8 base=6 scaleW=8 scaleH=8 pages=1\n";
    const ContentCase cases[] = {
        {"good.wav", wavFile(2205), ""},
        // Right headers, nothing the mixer can play: these passed before.
        {"header.wav", std::string("RIFF\x20\x00\x00\x00WAVEjunkjunkjunkjunk", 24), "does not decode"},
        {"header.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + "not a frame in sight", "does not decode"},
        {"good.fnt", fnt + "page id=0 file=\"page.png\"\nchar id=65 x=0 y=0 width=4 height=4 page=0\n", ""},
        {"garbled.fnt", "info face=\"x\"\nnothing a font has\n", "not a BMFont"},
        {"escaping.fnt", fnt + "page id=0 file=\"../page.png\"\n", "not a picture beside the font"},
        {"absolute.fnt", fnt + "page id=0 file=\"/etc/page.png\"\n", "not a picture beside the font"},
        {"undecodable.fnt", fnt + "page id=0 file=\"broken.png\"\n", "page broken.png does not decode"},
        {"pageless.fnt", fnt + "page id=0 file=\"gone.png\"\n", "page gone.png does not decode"},
    };
    engine::FileUtils::getInstance()->setAssetRoot(scratch_.string());
    // Files are written one at a time and validated alone, while page.png and broken.png are
    // already in place for the fonts that name them.
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.file);
        writeText(scratch_ / c.file, c.bytes);
        engine::AssetManifest manifest;
        // The extension decides which manifest list receives the file; the conditional below
        // yields the list itself, so the assignment goes straight into it.
        const std::string name = c.file;
        (name.ends_with(".fnt") ? manifest.fonts : manifest.sounds) = {name};
        engine::ScopedLogCapture log;
        const int problems = engine::validateAssets(manifest);
        if (*c.problem == '\0') {
            EXPECT_EQ(problems, 0) << (log.lines().empty() ? "" : log.lines().front());
        } else {
            EXPECT_EQ(problems, 1);
            // The message must start its complaint with the file name and a colon, and also
            // contain the expected reason.
            EXPECT_TRUE(log.contains(name + ": ") && log.contains(c.problem))
                << (log.lines().empty() ? "" : log.lines().front());
        }
    }
}

} // namespace
