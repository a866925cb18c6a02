/*
 * Checks how a requested window size is read from text and how a headless platform turns it into
 * the director's design size, where the height is fixed and the width follows the window's
 * proportions.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"

namespace {

using engine::SdlPlatform;

// The accepted range is 64 to 8192 inclusive, probed on both sides of each limit. The separator
// may be either case, while signs, fractions, inner spaces and numbers too large for an int are
// refused.
TEST(WindowSizeTest, ParsesWxHWithinBoundsAndLeavesTheOutputsOnBadText)
{
    const struct {
        const char* text;
        bool ok;
        int width;
        int height;
    } cases[] = {
        {"480x1136", true, 480, 1136}, {"640X1136", true, 640, 1136}, {"64x8192", true, 64, 8192},
        {"63x1136", false, 0, 0},      {"480x8193", false, 0, 0},     {"480", false, 0, 0},
        {"x1136", false, 0, 0},        {"480x", false, 0, 0},         {"-480x1136", false, 0, 0},
        {"480x11 36", false, 0, 0},    {"4.5x1136", false, 0, 0},     {"999999999999x1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both start at 0, the value the failing rows expect, so a partly read size such as the
        // 480 in "480x" would show.
        int width = 0;
        int height = 0;
        EXPECT_EQ(SdlPlatform::parseWindowSize(c.text, width, height), c.ok);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// The headless frame takes the asked size; the design height stays 1136 and the width follows.
TEST(WindowSizeTest, HeadlessFrameOfTheAskedSizeGivesANarrowerDesignScreen)
{
    const struct {
        int width;
        int height;
        float designWidth;
    } cases[] = {{480, 1136, 480.0f}, {320, 568, 640.0f}, {0, 0, 640.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        engine::Director::resetInstance();
        SdlPlatform platform;
        engine::PlatformOptions options;
        options.headless = true;
        options.windowWidth = c.width;
        options.windowHeight = c.height;
        ASSERT_TRUE(platform.open(options));
        EXPECT_FLOAT_EQ(engine::Director::getInstance()->getWinSize().width, c.designWidth);
        EXPECT_FLOAT_EQ(engine::Director::getInstance()->getWinSize().height, 1136.0f);
        EXPECT_FLOAT_EQ(platform.getRenderer()->getDesignSize().width, c.designWidth);
        // Engine objects are released while the platform is still open, and it is closed last.
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        platform.close();
    }
}

} // namespace
