#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace {

using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::Vec2;
using engine::Vertex;

constexpr int kTexels = 8;
constexpr uint32_t kBackground = 0xff302010u;  // RGBA32 in memory: r 0x10, g 0x20, b 0x30

uint32_t rgba(int r, int g, int b, int a = 255)
{
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

// Texel (i, j) (j counted from the top) has red 40 + 24 i and green 40 + 24 j: a pixel tells
// which texel it shows.
uint32_t texelColour(int i, int j)
{
    return rgba(40 + 24 * i, 40 + 24 * j, 200);
}

bool decode(uint32_t pixel, int& i, int& j)
{
    const int r = static_cast<int>(pixel & 0xff);
    const int g = static_cast<int>((pixel >> 8) & 0xff);
    const int b = static_cast<int>((pixel >> 16) & 0xff);
    if (b != 200 || (r - 40) % 24 != 0 || (g - 40) % 24 != 0) {
        return false;
    }
    i = (r - 40) / 24;
    j = (g - 40) / 24;
    return i >= 0 && i < kTexels && j >= 0 && j < kTexels;
}

// Drawing through the real software renderer, headless.
class SoftwareQuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::resetInstance();
        engine::PlatformOptions options;
        options.headless = true;
        ASSERT_TRUE(platform.open(options));
        renderer = platform.getRenderer();
        ASSERT_TRUE(renderer->isSoftware());
        std::vector<uint32_t> pixels;
        for (int j = 0; j < kTexels; ++j) {
            for (int i = 0; i < kTexels; ++i) {
                pixels.push_back(texelColour(i, j));
            }
        }
        texture = engine::Texture::createFromPixels(kTexels, kTexels, std::move(pixels));
        texture->retain();
    }

    void TearDown() override
    {
        texture->release();
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        platform.close();
    }

    // The frame with one sprite of the texture drawn as the game draws it.
    Image drawSprite(const Vec2& position, float scaleX, float scaleY, float rotation, bool flipX)
    {
        engine::Sprite* const sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(position);
        sprite->setScale(scaleX, scaleY);
        sprite->setRotation(rotation);
        sprite->setFlippedX(flipX);
        return drawAlone(sprite);
    }

    Image drawAlone(engine::Sprite* sprite)
    {
        engine::Scene* const scene = engine::Scene::create();
        scene->addChild(sprite);
        Director::getInstance()->setClearColor(Color4B{0x10, 0x20, 0x30, 255});
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame(0.0f, false);
        Director::getInstance()->drawScene();
        Image image;
        EXPECT_TRUE(renderer->readFrame(image));
        return image;
    }

    // The same quad the old way: two triangles along the diagonal SDL never blits.
    Image drawReference(const Vertex corners[4])
    {
        renderer->beginFrame(Color4B{0x10, 0x20, 0x30, 255});
        renderer->drawTriangles(texture, {corners[0], corners[1], corners[2], corners[2], corners[3], corners[0]});
        renderer->endFrame();
        Image image;
        EXPECT_TRUE(renderer->readFrame(image));
        return image;
    }

    engine::SdlPlatform platform;
    engine::SdlRenderer* renderer = nullptr;
    engine::Texture* texture = nullptr;
};

uint32_t pixelAt(const Image& image, int x, int y)
{
    return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
}

// Pixels of `drawn` not found in the reference within `reach` pixels.
int pixelsFurtherThan(int reach, const Image& drawn, const Image& reference)
{
    int far = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int rx = x + dx;
                    const int ry = y + dy;
                    found = rx >= 0 && ry >= 0 && rx < reference.width && ry < reference.height &&
                            pixelAt(reference, rx, ry) == pixelAt(drawn, x, y);
                }
            }
            far += found ? 0 : 1;
        }
    }
    return far;
}

// An unturned sprite reaches SDL's blitter and shows every texel where it belongs: at its
// scale, mirrored or flipped as asked, from a position between pixels, to within one pixel
// at texel edges. Against the old triangle drawing (whose rasteriser misplaces texels by up
// to one and drops the last row and column) each of its pixels is found within a texel and a
// pixel.
TEST_F(SoftwareQuadTest, UnturnedSpritesAreBlittedWithEveryTexelInPlace)
{
    struct Case {
        const char* what;
        Vec2 position;
        float scaleX;
        float scaleY;
        bool flipX;
    };
    const Case cases[] = {
        {"scale 1 between pixels", {100.3f, 200.7f}, 1.0f, 1.0f, false},
        {"scale 1 on a half pixel", {301.5f, 400.5f}, 1.0f, 1.0f, false},
        {"battle scale", {123.4f, 567.8f}, 4.8f, 4.8f, false},
        {"battle scale flipped", {223.45f, 667.85f}, 4.8f, 4.8f, true},
        {"battle scale mirrored", {323.7f, 767.1f}, -4.8f, 4.8f, false},
        {"upside down", {423.2f, 167.9f}, 3.0f, -3.0f, false},
        {"half size", {50.25f, 50.75f}, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image image = drawSprite(c.position, c.scaleX, c.scaleY, 0.0f, c.flipX);
        EXPECT_EQ(renderer->rectanglesThisFrame(), 1u) << "not blitted";

        // The sprite's box in pixels (y down), and where in it the texture starts.
        const float width = kTexels * std::fabs(c.scaleX);
        const float height = kTexels * std::fabs(c.scaleY);
        const float left = c.position.x - width / 2.0f;
        const float top = 1136.0f - (c.position.y + height / 2.0f);
        const bool mirrorX = (c.scaleX < 0.0f) != c.flipX;
        const bool mirrorY = c.scaleY < 0.0f;
        int inside = 0;
        int misplaced = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const uint32_t pixel = pixelAt(image, x, y);
                int i = 0;
                int j = 0;
                const float u = (static_cast<float>(x) + 0.5f - left) / width * kTexels;
                const float v = (static_cast<float>(y) + 0.5f - top) / height * kTexels;
                // One pixel of slack at the box's edges and at every texel edge.
                const float slackU = kTexels / width;
                const float slackV = kTexels / height;
                const bool clearlyInside = u > slackU && u < kTexels - slackU && v > slackV && v < kTexels - slackV;
                const bool clearlyOutside = u < -slackU || u > kTexels + slackU || v < -slackV || v > kTexels + slackV;
                if (pixel == kBackground) {
                    misplaced += clearlyInside ? 1 : 0;
                    continue;
                }
                if (!decode(pixel, i, j) || clearlyOutside) {
                    ++misplaced;
                    continue;
                }
                ++inside;
                const float texelU = mirrorX ? kTexels - u : u;
                const float texelV = mirrorY ? kTexels - v : v;
                if (std::fabs(static_cast<float>(i) + 0.5f - texelU) > 0.5f + slackU ||
                    std::fabs(static_cast<float>(j) + 0.5f - texelV) > 0.5f + slackV) {
                    ++misplaced;
                }
            }
        }
        EXPECT_EQ(misplaced, 0);
        EXPECT_NEAR(inside, width * height, 2.0f * (width + height) + 4.0f);

        // At scale 1 the picture is the texture itself, texel for pixel.
        if (c.scaleX == 1.0f && c.scaleY == 1.0f) {
            const int x0 = static_cast<int>(std::lround(left));
            const int y0 = static_cast<int>(std::lround(top));
            for (int j = 0; j < kTexels; ++j) {
                for (int i = 0; i < kTexels; ++i) {
                    EXPECT_EQ(pixelAt(image, x0 + i, y0 + j), texelColour(i, j)) << i << "," << j;
                }
            }
        }

        // The old way, the same corners as two triangles SDL does not blit. Shrunk, a pixel
        // stands for two texels and either way may pick either: the texel check above holds.
        if (std::fabs(c.scaleX) < 1.0f) {
            continue;
        }
        Vertex corners[4];
        const float w = kTexels * c.scaleX / 2.0f;
        const float h = kTexels * c.scaleY / 2.0f;
        const float u0 = c.flipX ? 1.0f : 0.0f;
        const float u1 = 1.0f - u0;
        corners[0] = Vertex{{c.position.x - w, c.position.y - h}, Color4B{255, 255, 255, 255}, {u0, 1.0f}};
        corners[1] = Vertex{{c.position.x + w, c.position.y - h}, Color4B{255, 255, 255, 255}, {u1, 1.0f}};
        corners[2] = Vertex{{c.position.x + w, c.position.y + h}, Color4B{255, 255, 255, 255}, {u1, 0.0f}};
        corners[3] = Vertex{{c.position.x - w, c.position.y + h}, Color4B{255, 255, 255, 255}, {u0, 0.0f}};
        const Image reference = drawReference(corners);
        const int texel = static_cast<int>(std::ceil(std::fabs(c.scaleX)));
        EXPECT_EQ(pixelsFurtherThan(texel + 1, reference, image), 0);
    }
}

// A frame from an atlas whose width is no power of two: SDL truncates texture coordinates
// into texels, and at these offsets the plain ones fall a hair short of their texel.
TEST_F(SoftwareQuadTest, AtlasFramesAtAnyOffsetBlitTheirOwnTexelsOnly)
{
    constexpr int kAtlasWidth = 1000;
    for (const int offset : {245, 247, 251, 253, 496, 992}) {
        SCOPED_TRACE(offset);
        std::vector<uint32_t> pixels;
        for (int j = 0; j < kTexels; ++j) {
            for (int x = 0; x < kAtlasWidth; ++x) {
                const int i = x - offset;
                pixels.push_back(i >= 0 && i < kTexels ? texelColour(i, j) : rgba(255, 0, 255));
            }
        }
        engine::Texture* const atlas = engine::Texture::createFromPixels(kAtlasWidth, kTexels, std::move(pixels));
        for (const bool flip : {false, true}) {
            engine::Sprite* const sprite = engine::Sprite::createWithTexture(
                atlas, engine::Rect{static_cast<float>(offset), 0.0f, static_cast<float>(kTexels), kTexels});
            sprite->setPosition(Vec2{200.0f, 300.0f});
            sprite->setFlippedX(flip);
            const Image image = drawAlone(sprite);
            EXPECT_EQ(renderer->rectanglesThisFrame(), 1u);
            const int x0 = 200 - kTexels / 2;
            const int y0 = 1136 - 300 - kTexels / 2;
            for (int j = 0; j < kTexels; ++j) {
                for (int i = 0; i < kTexels; ++i) {
                    EXPECT_EQ(pixelAt(image, x0 + i, y0 + j), texelColour(flip ? kTexels - 1 - i : i, j))
                        << (flip ? "flipped " : "") << i << "," << j;
                }
            }
        }
    }
}

// A tall unturned frame deep in a tall atlas (where the triangle filler's stepping overflows)
// is one blit with its own rows.
TEST_F(SoftwareQuadTest, TallFramesDeepInATallAtlasBlitTheirOwnRows)
{
    constexpr int kAtlasHeight = 2048;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kAtlasHeight; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            pixels.push_back(rgba(x * 30, y % 256, y / 256 * 30));
        }
    }
    engine::Texture* const atlas = engine::Texture::createFromPixels(kTexels, kAtlasHeight, std::move(pixels));
    engine::Sprite* const sprite =
        engine::Sprite::createWithTexture(atlas, engine::Rect{0.0f, 1900.0f, static_cast<float>(kTexels), 100.0f});
    sprite->setPosition(Vec2{100.0f, 600.0f});
    sprite->setScale(4.0f);
    const Image image = drawAlone(sprite);
    EXPECT_EQ(renderer->rectanglesThisFrame(), 1u);
    // 400 pixels tall from y 1136 - 600 - 200; pixel row r shows atlas row 1900 + r / 4.
    const int x0 = 100 - 16;
    const int y0 = 1136 - 600 - 200;
    for (int r = 0; r < 400; r += 7) {
        const int row = 1900 + r / 4;
        EXPECT_EQ(pixelAt(image, x0 + 2, y0 + r), rgba(0, row % 256, row / 256 * 30)) << "pixel row " << r;
    }
}

// Turned sprites keep the triangle rasteriser (the blitter would mirror a turned picture):
// the texel under each pixel is the one the turn puts there, to within one pixel.
TEST_F(SoftwareQuadTest, TurnedSpritesKeepTheirTexelsWhereTheTurnPutsThem)
{
    for (const float degrees : {30.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(degrees);
        const Vec2 centre{320.3f, 500.6f};
        const float scale = 4.8f;
        const Image image = drawSprite(centre, scale, scale, degrees, false);
        EXPECT_EQ(renderer->rectanglesThisFrame(), degrees == 180.0f ? 1u : 0u);
        const float radians = degrees * 3.14159265f / 180.0f;
        int checked = 0;
        int misplaced = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Back from the pixel centre (y down, clockwise turn) to the picture, in texels.
                const float dx = static_cast<float>(x) + 0.5f - centre.x;
                const float dy = static_cast<float>(y) + 0.5f - (1136.0f - centre.y);
                const float px = dx * std::cos(radians) + dy * std::sin(radians);
                const float py = -dx * std::sin(radians) + dy * std::cos(radians);
                const float u = px / scale + kTexels / 2.0f;
                const float v = py / scale + kTexels / 2.0f;
                // The triangle rasteriser may be a texel off; a pixel more at texel edges.
                const float slack = 1.0f + 1.0f / scale;
                const float margin = 1.5f / scale;
                if (u < margin || v < margin || u > kTexels - margin || v > kTexels - margin) {
                    continue;
                }
                int i = 0;
                int j = 0;
                ++checked;
                if (!decode(pixelAt(image, x, y), i, j) || std::fabs(static_cast<float>(i) + 0.5f - u) > 0.5f + slack ||
                    std::fabs(static_cast<float>(j) + 0.5f - v) > 0.5f + slack) {
                    ++misplaced;
                }
            }
        }
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(misplaced, 0);
    }
}

// A blit mixes with the frame as the triangles it replaces did, in every blend mode, stretched
// or not, whatever mode the previous blit left behind.
TEST_F(SoftwareQuadTest, BlitsMixWithTheFrameAsTheTrianglesDid)
{
    engine::Texture* const red = engine::Texture::createFromPixels(4, 4, std::vector<uint32_t>(16, rgba(255, 0, 0, 128)));
    const auto quad = [](float x, float y, float size, bool asQuad) {
        const Color4B white{255, 255, 255, 200};
        const Vertex bl{{x, y}, white, {0.0f, 1.0f}};
        const Vertex br{{x + size, y}, white, {1.0f, 1.0f}};
        const Vertex tr{{x + size, y + size}, white, {1.0f, 0.0f}};
        const Vertex tl{{x, y + size}, white, {0.0f, 0.0f}};
        return asQuad ? std::vector<Vertex>{bl, br, tr, bl, tr, tl} : std::vector<Vertex>{bl, br, tr, tr, tl, bl};
    };
    using engine::BlendMode;
    for (const BlendMode mode :
         {BlendMode::Alpha, BlendMode::Additive, BlendMode::PremultipliedAlpha, BlendMode::OneDestinationAlpha}) {
        for (const float size : {4.0f, 40.0f}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(mode) << " at " << size);
            uint32_t drawn[2] = {};
            for (const bool asQuad : {true, false}) {
                renderer->beginFrame(Color4B{0x10, 0x20, 0x30, 255});
                // Something stretched first, in another mode, so its settings linger.
                renderer->drawTriangles(texture, quad(300.0f, 300.0f, 64.0f, true), BlendMode::Alpha);
                renderer->drawTriangles(red, quad(100.0f, 100.0f, size, asQuad), mode);
                renderer->endFrame();
                Image image;
                ASSERT_TRUE(renderer->readFrame(image));
                drawn[asQuad ? 0 : 1] = pixelAt(image, 101, 1136 - 102);
            }
            for (int channel = 0; channel < 4; ++channel) {
                EXPECT_NEAR(static_cast<int>((drawn[0] >> (8 * channel)) & 0xff),
                            static_cast<int>((drawn[1] >> (8 * channel)) & 0xff), 2)
                    << "channel " << channel;
            }
        }
    }
}

// Quads that share an edge (tiles, a background split in strips) meet without a seam at any
// position and scale, blitted or filled.
TEST_F(SoftwareQuadTest, NeighbouringQuadsMeetWithoutSeams)
{
    for (const float scale : {1.0f, 4.8f, 2.37f}) {
        for (const bool textured : {true, false}) {
            SCOPED_TRACE(testing::Message() << scale << (textured ? " textured" : " filled"));
            const Vec2 origin{13.37f, 21.91f};
            const float tile = 16.0f * scale;
            std::vector<Vertex> quads;
            for (int row = 0; row < 5; ++row) {
                for (int column = 0; column < 5; ++column) {
                    const float x0 = origin.x + static_cast<float>(column) * tile;
                    const float y0 = origin.y + static_cast<float>(row) * tile;
                    const Color4B colour{255, 255, 255, 255};
                    const Vertex bl{{x0, y0}, colour, {0.0f, 1.0f}};
                    const Vertex br{{x0 + tile, y0}, colour, {1.0f, 1.0f}};
                    const Vertex tr{{x0 + tile, y0 + tile}, colour, {1.0f, 0.0f}};
                    const Vertex tl{{x0, y0 + tile}, colour, {0.0f, 0.0f}};
                    quads.insert(quads.end(), {bl, br, tr, bl, tr, tl});
                }
            }
            renderer->beginFrame(Color4B{0x10, 0x20, 0x30, 255});
            renderer->drawTriangles(textured ? texture : nullptr, quads);
            renderer->endFrame();
            EXPECT_EQ(renderer->rectanglesThisFrame(), 25u);
            Image image;
            ASSERT_TRUE(renderer->readFrame(image));
            int gaps = 0;
            const int left = static_cast<int>(std::ceil(origin.x)) + 1;
            const int right = static_cast<int>(origin.x + 5.0f * tile) - 1;
            const int top = static_cast<int>(std::ceil(1136.0f - (origin.y + 5.0f * tile))) + 1;
            const int bottom = static_cast<int>(1136.0f - origin.y) - 1;
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    gaps += pixelAt(image, x, y) == kBackground ? 1 : 0;
                }
            }
            EXPECT_EQ(gaps, 0);
        }
    }
}

} // namespace
