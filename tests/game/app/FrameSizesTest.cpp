/*
 * Checks the frame size table from three sides: against an atlas built by the test with right and
 * then wrong frames, against the names a row expands to, and against the table in the docs. The
 * atlas test goes through the shared sprite frame cache, so it empties that cache between its two
 * builds and again at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "game/app/FrameSizes.h"
#include "tests/support/TestAtlas.h"

namespace {

// Fills names completely before taking any c_str(), because a growing vector moves its strings and
// would leave the frames with dangling pointers. The caller passes names in empty, since i counts
// from 0, and keeps it alive and unchanged as long as the frames are used.
std::vector<testsupport::AtlasFrame> everyFrameOfTheTable(std::vector<std::string>& names)
{
    for (const game::FrameSize& row : game::frameSizeTable()) {
        for (const std::string& name : game::frameNames(row)) {
            names.push_back(name);
        }
    }
    std::vector<testsupport::AtlasFrame> frames;
    size_t i = 0;
    for (const game::FrameSize& row : game::frameSizeTable()) {
        for (size_t k = 0; k < game::frameNames(row).size(); ++k, ++i) {
            frames.push_back({names[i].c_str(), static_cast<float>(row.width), static_cast<float>(row.height)});
        }
    }
    return frames;
}

TEST(FrameSizesTest, AFrameOfAnotherSizeOrAMissingOneIsAProblemEach)
{
    std::vector<std::string> names;
    std::vector<testsupport::AtlasFrame> frames = everyFrameOfTheTable(names);
    // An empty table would let the first check pass without comparing anything.
    ASSERT_GT(frames.size(), 150u);
    const auto texture = testsupport::TestAtlas::build(8192, 64, frames);
    EXPECT_TRUE(game::frameSizeCheck().check("").empty());

    // Without this the critical.png of the first build could still be found and its absence would
    // go unnoticed.
    engine::SpriteFrameCache::getInstance()->removeAll();
    // The coin drawn as big as it once was, and no critical mark at all.
    for (testsupport::AtlasFrame& frame : frames) {
        if (std::string(frame.name) == "coin0.png") {
            frame.width = 32;
            frame.height = 32;
        }
    }
    std::erase_if(frames, [](const testsupport::AtlasFrame& f) { return std::string(f.name) == "critical.png"; });
    const auto wrong = testsupport::TestAtlas::build(8192, 64, frames);
    const std::vector<std::string> problems = game::frameSizeCheck().check("");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "frame coin0.png is 32x32, the size table says 12x12");
    EXPECT_EQ(problems[1], "no frame critical.png for the size table");
    engine::SpriteFrameCache::getInstance()->removeAll();
    engine::AutoreleasePool::current().clear();
}

TEST(FrameSizesTest, NumberedRowsStandForEachFrameOfTheirRun)
{
    // The last number is inclusive, so 0 to 2 gives three names.
    EXPECT_EQ(game::frameNames({"bomb%d.png", 0, 2, 14, 16}),
              (std::vector<std::string>{"bomb0.png", "bomb1.png", "bomb2.png"}));
    EXPECT_EQ(game::frameNames({"wall.png", -1, -1, 16, 24}), (std::vector<std::string>{"wall.png"}));
}

// docs/assets.md keeps the same table for people, with each frame's uses: the two must agree.
TEST(FrameSizesTest, TheDocsTableListsEveryRowWithTheSameSize)
{
    std::ifstream in(std::string(BH_TEST_FIXTURE_DIR) + "/../../docs/assets.md");
    ASSERT_TRUE(in) << "docs/assets.md";
    std::stringstream text;
    text << in.rdbuf();
    // | `name` | WxH | uses |
    const std::regex row(R"(\n\| `([^`]+)` \| (\d+)x(\d+) \|)");
    std::map<std::string, std::pair<int, int>> documented;
    const std::string doc = text.str();
    // The pattern starts at a newline but does not consume the one that ends the row, so rows on
    // adjacent lines all match.
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), row); it != std::sregex_iterator(); ++it) {
        documented[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    }
    for (const game::FrameSize& r : game::frameSizeTable()) {
        std::string label = r.name;
        // A bomb%d.png row running from 0 to 2 is looked up as "bomb%d.png 0..2".
        if (r.first != -1) {
            label += " " + std::to_string(r.first) + ".." + std::to_string(r.last);
        }
        SCOPED_TRACE(label);
        const auto found = documented.find(label);
        ASSERT_NE(found, documented.end());
        EXPECT_EQ(found->second, std::make_pair(r.width, r.height));
    }
    // Each table row was found above, so with distinct labels equal counts mean the docs hold no
    // row the table lacks.
    EXPECT_EQ(documented.size(), game::frameSizeTable().size());
}

} // namespace
