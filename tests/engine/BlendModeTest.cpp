/*
 * Checks how blend modes reach SDL, first as a plain mapping of enum values and then as colours in
 * a finished frame. The second test draws one square per case with the headless software renderer,
 * saves the frame to a PNG, decodes it and reads one pixel from each square. The order matters:
 * the frame is ended before it is saved, and the picture is decoded before its file is removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/SdlBlendMode.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"

namespace {

using engine::BlendMode;
using engine::Color4B;
using engine::Vertex;

TEST(BlendModeTest, PremultipliedModesMapToTheirStraightAlphaForms)
{
    EXPECT_EQ(engine::sdlBlendMode(BlendMode::Alpha), SDL_BLENDMODE_BLEND);
    EXPECT_EQ(engine::sdlBlendMode(BlendMode::Additive), SDL_BLENDMODE_ADD);
    EXPECT_EQ(engine::sdlBlendMode(BlendMode::PremultipliedAlpha), SDL_BLENDMODE_BLEND);
    // The value only has to differ from the two stock modes. Its fallback is plain adding, which
    // looks the same on an opaque frame, where destination alpha is 1.
    const SDL_BlendMode destination = engine::sdlBlendMode(BlendMode::OneDestinationAlpha);
    EXPECT_NE(destination, SDL_BLENDMODE_ADD);
    EXPECT_NE(destination, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(engine::sdlFallbackBlendMode(BlendMode::OneDestinationAlpha), SDL_BLENDMODE_ADD);
    EXPECT_EQ(engine::sdlFallbackBlendMode(BlendMode::PremultipliedAlpha), SDL_BLENDMODE_BLEND);
}

// Through the headless software renderer: what each mode leaves on a grey frame.
TEST(BlendModeTest, HeadlessFrameShowsEachModeAndOpacityStillFades)
{
    engine::Director::resetInstance();
    engine::SdlPlatform platform;
    engine::PlatformOptions options;
    options.headless = true;
    ASSERT_TRUE(platform.open(options));
    engine::SdlRenderer& renderer = *platform.getRenderer();

    // Two triangles share the diagonal from a to c. Positions grow upwards, so v is 1 along the
    // bottom edge.
    const auto square = [](float x, const Color4B& color) {
        const Vertex a{{x, 0.0f}, color, {0.0f, 1.0f}};
        const Vertex b{{x + 20.0f, 0.0f}, color, {1.0f, 1.0f}};
        const Vertex c{{x + 20.0f, 20.0f}, color, {1.0f, 0.0f}};
        const Vertex d{{x, 20.0f}, color, {0.0f, 0.0f}};
        return std::vector<Vertex>{a, b, c, a, c, d};
    };
    const Color4B yellow{200, 180, 40, 100};
    // With alpha 100, red under Alpha is 200 * 100 / 255 + 60 * 155 / 255, about 114. The adding
    // modes keep the whole 60 and reach about 138.
    const struct {
        BlendMode mode;
        Color4B color;
        int red, green, blue;  // expected, on a (60, 60, 60) frame
    } cases[] = {
        {BlendMode::Alpha, yellow, 114, 107, 52},
        {BlendMode::PremultipliedAlpha, yellow, 114, 107, 52},  // looks as Alpha: opacity weighs the colour
        {BlendMode::Additive, yellow, 138, 131, 76},
        {BlendMode::OneDestinationAlpha, yellow, 138, 131, 76},  // the frame is opaque: adds
        {BlendMode::OneDestinationAlpha, Color4B{200, 180, 40, 0}, 60, 60, 60},  // faded out: nothing
    };
    renderer.beginFrame(Color4B{60, 60, 60, 255});
    for (size_t i = 0; i < std::size(cases); ++i) {
        renderer.drawTriangles(nullptr, square(static_cast<float>(i) * 40.0f, cases[i].color), cases[i].mode);
    }
    renderer.endFrame();
    // The process id keeps test processes running in parallel from overwriting each other's
    // picture.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bh_blend_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform.saveLastFrame(path.string()));
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::decodeImageFile(path.string(), image, error)) << error;
    std::filesystem::remove(path);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int>(i) * 40 + 10;
        // Image rows run from the top down, so this row lies ten pixels above the bottom, halfway
        // up a 20 high square. The lowest byte of the pixel is red.
        const uint32_t pixel = image.pixels[static_cast<size_t>(image.height - 1 - 10) * image.width + x];
        EXPECT_NEAR(static_cast<int>(pixel & 0xff), cases[i].red, 3);
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xff), cases[i].green, 3);
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xff), cases[i].blue, 3);
    }
    engine::Director::resetInstance();
    engine::AutoreleasePool::current().clear();
    platform.close();
}

} // namespace
