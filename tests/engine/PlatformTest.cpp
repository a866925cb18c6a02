/*
 * Checks PNG encoding and decoding, the fitting of the viewport to a window, and real drawing
 * through a headless platform. The drawing tests submit triangles between beginFrame() and
 * endFrame(), save the finished frame as a PNG, decode it again and compare single pixels, so they
 * also depend on the codec tested first. Positions are design points with y up, while image rows
 * run downwards; at() converts between the two. The last test goes through the Director instead
 * and captures the screen while it steps whole frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>

#include <unistd.h>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Texture.h"

namespace {

using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::Vertex;

// Packs red into the lowest byte and alpha into the highest, the layout of Image::pixels: rgba(1,
// 2, 3, 4) is 0x04030201.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    // Widened before shifting, because a uint8_t would be promoted to a signed int and 255 << 24
    // does not fit in one.
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

// Call this only while a test is running, SetUp() included, since current_test_info() is null
// otherwise. A second call with the same name in the same test empties the directory again.
std::filesystem::path tempDir(const std::string& name)
{
    // Tests run in parallel processes: each gets a directory of its own.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bh_platform_" + name + "_" + test + "_" + std::to_string(::getpid()));
    // Process ids are reused, so a directory of this name may be left from an earlier run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ImageCodecTest, PngRoundTripKeepsRowsAndChannels)
{
    Image image;
    image.width = 3;
    image.height = 2;
    // Every pixel differs, so swapped rows, columns or channels show up. The partly and fully
    // transparent ones also show that colour survives a low alpha: 9, 8, 7 must come back even
    // with alpha 0.
    image.pixels = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(1, 2, 3, 4), rgba(9, 8, 7, 0),
                    rgba(200, 100, 50, 128)};
    const std::string path = (tempDir("codec") / "round.png").string();
    std::string error;
    ASSERT_TRUE(engine::encodePngFile(path, image, error)) << error;

    Image back;
    ASSERT_TRUE(engine::decodeImageFile(path, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(ImageCodecTest, BadInputFailsWithAReason)
{
    Image out;
    std::string error;
    const char garbage[] = "not a picture at all";
    EXPECT_FALSE(engine::decodeImageMemory(garbage, sizeof(garbage), out, error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check cannot pass on the message left by the previous failure.
    error.clear();
    EXPECT_FALSE(engine::decodeImageFile("/nonexistent/x.png", out, error));
    EXPECT_FALSE(error.empty());
    Image mismatched;
    mismatched.width = 4;
    mismatched.height = 4;
    // Three pixels for a 4 x 4 picture that needs 16: the encoder has to compare the sizes before
    // it reads the rows.
    mismatched.pixels.resize(3);
    EXPECT_FALSE(engine::encodePngFile((tempDir("codec_bad") / "x.png").string(), mismatched, error));
}

TEST(SdlPlatformTest, ViewportKeepsTheDesignHeightAndLetterboxesExtremes)
{
    // In the landscape case the picture stops at 852 wide, three quarters of the height, and the
    // bars take (2000 - 852) / 2 = 574 each. In the narrow case the height drops to 568 instead,
    // which leaves (1136 - 568) / 2 = 284 above and below.
    const struct {
        int w, h;
        engine::Viewport expected;
    } cases[] = {
        {640, 1136, {0, 0, 640, 1136}},      // the design itself
        {320, 568, {0, 0, 320, 568}},        // half size
        {750, 1136, {0, 0, 750, 1136}},      // wider phone: more width shown
        {2000, 1136, {574, 0, 852, 1136}},   // landscape: bars left and right
        {240, 1136, {0, 284, 240, 568}},     // very narrow: bars above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const engine::Viewport v = engine::SdlPlatform::fitViewport(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

// Headless drawing through the real software renderer, read back as a PNG.
class HeadlessRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::resetInstance();
        engine::PlatformOptions options;
        options.headless = true;
        // A failed assertion here makes GoogleTest skip the test body, so no test draws through a
        // null renderer.
        ASSERT_TRUE(platform.open(options));
        // Borrowed from the platform and not to be used after platform.close().
        renderer = platform.getRenderer();
        dir = tempDir("render");
    }

    // The platform closes last, so the scene and any pooled textures are released while it is
    // still open.
    void TearDown() override
    {
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        platform.close();
    }

    // Two triangles that share the diagonal from a to c. v is 1 at the bottom and 0 at the top, so
    // the first row of a texture appears at the top edge.
    static std::vector<Vertex> rect(float x0, float y0, float x1, float y1, const Color4B& color)
    {
        const Vertex a{{x0, y0}, color, {0.0f, 1.0f}};
        const Vertex b{{x1, y0}, color, {1.0f, 1.0f}};
        const Vertex c{{x1, y1}, color, {1.0f, 0.0f}};
        const Vertex d{{x0, y1}, color, {0.0f, 0.0f}};
        return {a, b, c, a, c, d};
    }

    Image frame(const std::string& name)
    {
        const std::string path = (dir / name).string();
        Image image;
        std::string error;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions
        // returning void. After a failure the range check in at() guards the pixel reads.
        EXPECT_TRUE(platform.saveLastFrame(path));
        EXPECT_TRUE(engine::decodeImageFile(path, image, error)) << error;
        return image;
    }

    // Design point, y up.
    static uint32_t at(const Image& image, int x, int y)
    {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
            ADD_FAILURE() << "pixel " << x << "," << y << " outside a " << image.width << "x" << image.height << " frame";
            return 0;
        }
        // Rows are stored from the top, so y is flipped: in a frame 1136 high, y = 0 reads row
        // 1135 and y = 1100 reads row 35.
        return image.pixels[static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.width) +
                            static_cast<size_t>(x)];
    }

    engine::SdlPlatform platform;
    engine::SdlRenderer* renderer = nullptr;
    std::filesystem::path dir;
};

TEST_F(HeadlessRenderTest, DesignPointsAreYUpAndBlendModesDiffer)
{
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(Director::getInstance()->getWinSize(), engine::Size(640.0f, 1136.0f));
    renderer->beginFrame(Color4B{10, 20, 30, 255});
    // Bottom-left corner red, half-transparent white over it on the left, additive green on the right.
    renderer->drawTriangles(nullptr, rect(0, 0, 100, 100, Color4B{200, 0, 0, 255}));
    // The order of the draws matters, as both later squares blend with the red below. White at 128
    // / 255 over red 200 gives about 128 + 200 * 127 / 255 = 227 in red and 128 in green.
    renderer->drawTriangles(nullptr, rect(0, 0, 50, 100, Color4B{255, 255, 255, 128}));
    // Additive blending sums the channels: (200, 0, 0) plus (0, 100, 0) gives exactly (200, 100,
    // 0), while normal blending at full alpha would leave plain green.
    renderer->drawTriangles(nullptr, rect(50, 0, 100, 100, Color4B{0, 100, 0, 255}), engine::BlendMode::Additive);
    renderer->endFrame();
    // Three rectangles of two triangles each.
    EXPECT_EQ(renderer->trianglesThisFrame(), 6u);

    const Image image = frame("blend.png");
    // at() matches design points only when the frame has the design size, so this stops the test
    // before any pixel is read.
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 1136);
    EXPECT_EQ(at(image, 600, 1100), rgba(10, 20, 30));  // top right: clear colour
    const uint32_t mixed = at(image, 25, 50);
    EXPECT_NEAR(static_cast<int>(mixed & 0xff), 227, 3);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xff), 128, 3);
    EXPECT_EQ(at(image, 75, 50), rgba(200, 100, 0));
    EXPECT_EQ(at(image, 75, 150), rgba(10, 20, 30));   // above the squares
}

TEST_F(HeadlessRenderTest, TexturesUploadOnceAndFollowTheirVersion)
{
    // Left half red, right half blue; big enough that the software rasteriser's texel rounding does not show.
    std::vector<uint32_t> halves(64 * 64);
    for (size_t i = 0; i < halves.size(); ++i) {
        // The pixels are row by row, so i % 64 is the column.
        halves[i] = i % 64 < 32 ? rgba(255, 0, 0) : rgba(0, 0, 255);
    }
    engine::Texture* texture = engine::Texture::createFromPixels(64, 64, halves);
    // The test needs its own reference, since it uses the texture over several frames; the
    // matching release() is below.
    texture->retain();
    const auto draw = [&] {
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        renderer->drawTriangles(texture, rect(0, 0, 200, 100, Color4B{255, 255, 255, 255}));
        renderer->endFrame();
    };
    draw();
    Image image = frame("tex1.png");
    // x = 20 of 200 is u = 0.1, column 6 of 64 and so red; x = 180 is column 57 and blue.
    EXPECT_EQ(at(image, 20, 50), rgba(255, 0, 0));
    EXPECT_EQ(at(image, 180, 50), rgba(0, 0, 255));
    EXPECT_EQ(renderer->uploadedTextureCount(), 1u);

    // The same texture object gets new pixels and even a new size. The renderer must notice and
    // replace its copy: a stale one would still show red, and an added one would raise the count
    // to 2.
    texture->replacePixels(1, 1, {rgba(0, 255, 0)});
    draw();
    image = frame("tex2.png");
    EXPECT_EQ(at(image, 20, 50), rgba(0, 255, 0));
    EXPECT_EQ(renderer->uploadedTextureCount(), 1u);

    // Gone from the game, gone from the renderer at the end of the next frame.
    texture->release();
    // Drops the pool's reference as well; until both are gone the texture still exists and the
    // renderer keeps its copy.
    engine::AutoreleasePool::current().clear();
    renderer->beginFrame(Color4B{0, 0, 0, 255});
    renderer->endFrame();
    EXPECT_EQ(renderer->uploadedTextureCount(), 0u);
}

TEST_F(HeadlessRenderTest, AHugeTurnedPictureDrawsOnlyItsOwnTexels)
{
    // An atlas of opaque black around one 16 x 16 frame: a white disc on transparent texels.
    std::vector<uint32_t> atlas(256 * 256, rgba(0, 0, 0));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8;
            const int dy = y - 8;
            // The disc has a radius of about 5.5 texels, so a transparent margin separates it from
            // the black around the frame, and black on screen means texels were read from outside.
            atlas[static_cast<size_t>((100 + y) * 256 + 100 + x)] =
                dx * dx + dy * dy < 30 ? rgba(255, 255, 255) : rgba(0, 0, 0, 0);
        }
    }
    engine::Texture* texture = engine::Texture::createFromPixels(256, 256, atlas);
    texture->retain();
    // The frame covers texels 100 to 115 in both directions, so the same two values serve for u
    // and v.
    const float u0 = 100.0f / 256.0f;
    const float u1 = 116.0f / 256.0f;
    // Scales up to the rebirth flash's, turned so no edge is axis-aligned.
    for (const float scale : {10.0f, 80.0f, 400.0f, 1000.0f}) {
        SCOPED_TRACE(scale);
        // At scale 1000 the quad is 16000 wide on a screen of 640 x 1136, so nearly all of it is
        // clipped, which is where texture coordinates lose precision most easily.
        const float half = 8.0f * scale;
        const float turn = 0.5f;
        // Turns a corner by 0.5 radians around (320, 568), the middle of the screen, which
        // therefore always shows the middle of the disc.
        const auto corner = [&](float x, float y, float u, float v) {
            return Vertex{{320.0f + x * std::cos(turn) - y * std::sin(turn), 568.0f + x * std::sin(turn) + y * std::cos(turn)},
                          Color4B{255, 255, 255, 255},
                          {u, v}};
        };
        const Vertex a = corner(-half, -half, u0, u1);
        const Vertex b = corner(half, -half, u1, u1);
        const Vertex c = corner(half, half, u1, u0);
        const Vertex d = corner(-half, half, u0, u0);
        renderer->beginFrame(Color4B{10, 20, 30, 255});
        renderer->drawTriangles(texture, {a, b, c, a, c, d});
        renderer->endFrame();
        const Image image = frame("huge.png");
        int strange = 0;
        for (int y = 0; y < 1136; y += 8) {
            for (int x = 0; x < 640; x += 8) {
                const uint32_t pixel = at(image, x, y);
                // Counts samples that are neither background nor disc. With a step of 8 there are
                // 80 x 142 = 11360 of them, so the limit of 200 is below two percent.
                strange += pixel != rgba(10, 20, 30) && pixel != rgba(255, 255, 255) ? 1 : 0;
            }
        }
        // A few blended edge pixels are fine; texels from outside the frame are not.
        EXPECT_LT(strange, 200);
        EXPECT_EQ(at(image, 320, 568), rgba(255, 255, 255));
    }
    texture->release();
}

} // namespace

namespace {

TEST_F(HeadlessRenderTest, ScreenCaptureDrawsItsFrameEvenWhenFramesAreNotDrawn)
{
    Director& director = *Director::getInstance();
    // The capture is requested by bare file name, so this has to come first to make it land in the
    // test's own directory.
    director.setWritablePath(dir.string());
    director.runWithScene(engine::Scene::create());
    platform.stepHeadlessFrame(false);
    bool done = false;
    bool succeeded = false;
    std::string where;
    // The callback writes to locals by reference, so it must have run before the test returns.
    director.captureScreen("capture.png", [&](bool ok, const std::string& path) {
        done = true;
        succeeded = ok;
        where = path;
    });
    // The request is served while frames are stepped, not inside captureScreen(); the callback
    // must have come by the end of the second step.
    platform.stepHeadlessFrame(false);
    platform.stepHeadlessFrame(false);
    // Fatal, because the flag and the path below mean nothing until the callback has set them.
    ASSERT_TRUE(done);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(std::filesystem::exists(where)) << where;
}

} // namespace
