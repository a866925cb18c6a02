/*
 * Checks how picture-bearing widgets turn into vertices: default anchors, opacity passed down a
 * widget tree, and nine-slice geometry. The fixture registers one white atlas frame, and the tests
 * build nodes from it, then inspect either the vertices returned by buildSlices and buildQuad or
 * what a RecordingRenderer captured during visit. No scene is run: nodes are visited directly with
 * a default DrawContext, so positions come out relative to the visited node. Nodes held by raw
 * pointers rely on the autorelease pool staying uncleared until TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "support/RecordingRenderer.h"

using engine::DrawContext;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::Vertex;
using namespace engine::ui;

namespace {

// A 64 x 32 atlas with a 40 x 20 frame "fx_panel.png" at its top-left corner.
class UiPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The director is reset before anything is created, so that state left by an earlier test
        // cannot leak into this one.
        engine::Director::resetInstance();
        atlas_ = engine::Texture::createFromPixels(64, 32, std::vector<uint32_t>(64 * 32, 0xffffffffu));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(atlas_.get(), Rect(0, 0, 40, 20)), "fx_panel.png");
    }
    void TearDown() override
    {
        // The frame cache is emptied first because it outlives the test and would otherwise keep
        // the frame registered for the next one. The pool goes last, since it still holds the
        // nodes the test made with create().
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }

    // Collects the distinct x coordinates in ascending order. Floats are compared exactly, so
    // neighbouring slices must compute a shared edge to the same value; a rounding difference
    // would add an element and fail the size checks.
    static std::set<float> xs(const std::vector<Vertex>& vertices)
    {
        std::set<float> out;
        for (const Vertex& v : vertices) {
            out.insert(v.position.x);
        }
        return out;
    }
    static std::set<float> ys(const std::vector<Vertex>& vertices)
    {
        std::set<float> out;
        for (const Vertex& v : vertices) {
            out.insert(v.position.y);
        }
        return out;
    }

    // Held by the fixture so tests can cut further frames from it and tell atlas draws from other
    // textures by pointer.
    RefPtr<engine::Texture> atlas_;
};

TEST_F(UiPictureTest, WidgetsAreCentredAndPanelsLowerLeftAnchoredByDefault)
{
    const struct {
        const char* kind;
        // The RefPtr keeps each node alive for the whole table, independent of the pool.
        RefPtr<engine::Node> node;
        Vec2 anchor;
    } cases[] = {
        {"Widget", Widget::create(), {0.5f, 0.5f}},     {"Button", Button::create(), {0.5f, 0.5f}},
        {"ImageView", ImageView::create(), {0.5f, 0.5f}}, {"Text", Text::create(), {0.5f, 0.5f}},
        {"TextBMFont", TextBMFont::create(), {0.5f, 0.5f}}, {"Slider", Slider::create(), {0.5f, 0.5f}},
        {"Layout", Layout::create(), {0.0f, 0.0f}},     {"ScrollView", ScrollView::create(), {0.0f, 0.0f}},
        {"ListView", ListView::create(), {0.0f, 0.0f}}, {"Node", engine::Node::create(), {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.node->getAnchorPoint(), c.anchor);
    }
}

TEST_F(UiPictureTest, AWidgetsOpacityReachesItsPicturesTitleAndChildren)
{
    Button* button = Button::create("fx_panel.png", "", "", TextureResType::Plist);
    button->setTitleText("OK");
    button->setOpacity(100);
    ImageView* image = ImageView::create("fx_panel.png", TextureResType::Plist);
    image->setOpacity(60);
    Layout* panel = Layout::create();
    panel->setContentSize(Size{100, 100});
    panel->setBackGroundImage("fx_panel.png", TextureResType::Plist);
    panel->addChild(engine::Sprite::createWithSpriteFrameName("fx_panel.png"));
    panel->setOpacity(30);
    // A plain node keeps its opacity to itself, as before.
    engine::Node* plain = engine::Node::create();
    plain->addChild(engine::Sprite::createWithSpriteFrameName("fx_panel.png"));
    plain->setOpacity(10);

    const struct {
        const char* what;
        engine::Node* node;
        // The alpha expected on each vertex. The pictures and children keep their own opacity
        // untouched, so a widget set to 100 must yield exactly 100, while the plain node's sprite
        // stays at 255.
        uint8_t alpha;
        size_t batches;  // at least
    } cases[] = {
        {"button: picture and title", button, 100, 2},
        {"image", image, 60, 1},
        {"panel: background and child", panel, 30, 2},
        {"plain node", plain, 255, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingRenderer renderer;
        renderer.beginFrame(engine::Color4B{});
        c.node->visit(renderer, DrawContext{});
        // This guards the loop below, which would pass without checking anything if nothing had
        // been drawn.
        EXPECT_GE(renderer.batches().size(), c.batches);
        for (const Vertex& v : renderer.allVertices()) {
            ASSERT_EQ(v.color.a, c.alpha);
        }
    }
    // The title drew: a texture other than the atlas.
    testsupport::RecordingRenderer renderer;
    button->visit(renderer, DrawContext{});
    const std::vector<const engine::Texture*> textures = renderer.textures();
    // A null texture is excluded so that an untextured batch cannot be mistaken for the title.
    EXPECT_TRUE(std::any_of(textures.begin(), textures.end(),
                            [this](const engine::Texture* t) { return t != nullptr && t != atlas_.get(); }));
}

// The frame is 40 x 20, so its centre is (20, 10) and the box grows around that point. For the 200
// x 100 box, x runs from 20 - 100 = -80 to 120; the left cap of 4 and the right cap of 40 - 4 - 32
// = 4 give the inner edges -76 and 116.
TEST_F(UiPictureTest, NineSlicesKeepTheCornersAndShrinkThemWhenTheBoxIsSmaller)
{
    const struct {
        const char* what;
        // An empty rectangle selects the default split into thirds: 40 / 3 = 13.333, so a box from
        // -30 to 70 has inner edges at -16.667 and 56.667.
        Rect insets;
        Size box;
        std::set<float> x;  // every column edge, node space centred on the picture
        std::set<float> y;
        // Nine cells of two triangles make 18. In the 6 x 4 box the caps need 4 + 4 = 8 across and
        // 3 + 3 = 6 down, so they shrink to 3 and 2 each. The middle row and column vanish,
        // leaving four corners, or 8 triangles.
        size_t triangles;
    } cases[] = {
        {"stretched", Rect(4, 3, 32, 14), Size{200, 100}, {-80, -76, 116, 120}, {-40, -37, 57, 60}, 18},
        {"default middle third", Rect(), Size{100, 50}, {-30, -16.666666f, 56.666664f, 70},
         {-15, -8.333333f, 28.333334f, 35}, 18},
        {"smaller than the caps", Rect(4, 3, 32, 14), Size{6, 4}, {17, 20, 23}, {8, 10, 12}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = Scale9Sprite::create();
        sprite->setSpriteFrame("fx_panel.png");
        sprite->setScale9Enabled(true);
        sprite->setCapInsets(c.insets);
        sprite->setPreferredSize(c.box);
        const std::vector<Vertex> slices = sprite->buildSlices(DrawContext{});
        EXPECT_EQ(slices.size(), c.triangles * 3);
        const std::set<float> x = xs(slices);
        const std::set<float> y = ys(slices);
        // The sizes are asserted before the paired walk below, because the expected iterator would
        // run past its end if more edges came out than the table lists.
        ASSERT_EQ(x.size(), c.x.size());
        ASSERT_EQ(y.size(), c.y.size());
        // Both sets are sorted, so walking them side by side pairs each edge with its counterpart.
        // The tolerance absorbs the rounding in the thirds.
        auto expected = c.x.begin();
        for (float value : x) {
            EXPECT_NEAR(value, *expected++, 1e-3f);
        }
        expected = c.y.begin();
        for (float value : y) {
            EXPECT_NEAR(value, *expected++, 1e-3f);
        }
    }
}

// At the picture's own size the nine slices cover exactly the quad a plain sprite draws, with
// the same texture corners: rotated, trimmed and mirrored frames included.
TEST_F(UiPictureTest, NineSlicesAtTheOwnSizeMatchThePlainQuad)
{
    const struct {
        const char* what;
        engine::SpriteFrame* frame;
        bool flipX;
    } cases[] = {
        {"plain", engine::SpriteFrame::create(atlas_.get(), Rect(8, 4, 40, 20)), false},
        {"rotated", engine::SpriteFrame::create(atlas_.get(), Rect(2, 1, 24, 12), true), false},
        {"trimmed", engine::SpriteFrame::create(atlas_.get(), Rect(4, 2, 30, 16), false, Vec2{2, -1}, Size{40, 20}),
         false},
        {"mirrored", engine::SpriteFrame::create(atlas_.get(), Rect(8, 4, 40, 20)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = Scale9Sprite::create();
        sprite->setSpriteFrame(c.frame);
        sprite->setFlippedX(c.flipX);
        sprite->setCapInsets(Rect(5, 5, 20, 8));
        sprite->setScale9Enabled(true);
        // Asking for the content size means no stretching, which is what makes the slices
        // comparable with the plain quad.
        sprite->setPreferredSize(sprite->getContentSize());
        Vertex quad[4];
        sprite->buildQuad(DrawContext{}, quad);
        const std::vector<Vertex> slices = sprite->buildSlices(DrawContext{});
        ASSERT_FALSE(slices.empty());
        for (const Vertex& corner : quad) {
            // The quad's corners are looked up by position rather than by index, since the slices
            // hold many more vertices in their own order. Only the four outer corners are
            // compared; inner cap edges have no counterpart in the quad.
            const auto same = std::find_if(slices.begin(), slices.end(), [&corner](const Vertex& v) {
                return std::abs(v.position.x - corner.position.x) < 1e-4f &&
                       std::abs(v.position.y - corner.position.y) < 1e-4f;
            });
            ASSERT_NE(same, slices.end()) << corner.position.x << "," << corner.position.y;
            // Equal positions alone would not reveal a wrong rotation or mirroring; the texture
            // coordinates at the same corner do.
            EXPECT_NEAR(same->uv.x, corner.uv.x, 1e-5f);
            EXPECT_NEAR(same->uv.y, corner.uv.y, 1e-5f);
        }
    }
}

TEST_F(UiPictureTest, StretchedButtonsAndImagesDrawNineSlicesAtScaleOne)
{
    Button* button = Button::create("fx_panel.png", "", "", TextureResType::Plist);
    button->setScale9Enabled(true);
    button->setCapInsets(Rect(4, 3, 32, 14));
    button->setContentSize(Size{300, 80});
    ImageView* image = ImageView::create("fx_panel.png", TextureResType::Plist);
    image->setScale9Enabled(true);
    // No cap insets are set here, so the image covers the default split while the button covers
    // explicit caps.
    image->setContentSize(Size{90, 90});
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (engine::Node* node : {static_cast<engine::Node*>(button), static_cast<engine::Node*>(image)}) {
        SCOPED_TRACE(node->getDescription());
        testsupport::RecordingRenderer renderer;
        node->visit(renderer, DrawContext{});
        // All nine slices are expected in a single batch, so stretching costs no extra draw calls.
        ASSERT_EQ(renderer.batches().size(), 1u);
        EXPECT_EQ(renderer.triangleCount(), 18u);
        // The box spans the widget's size around its centre (the widget sits at (0, 0), centred).
        const std::set<float> x = xs(renderer.allVertices());
        // The largest x minus the smallest is the drawn width: 300 for the button and 90 for the
        // image.
        EXPECT_NEAR(*x.rbegin() - *x.begin(), node->getContentSize().width, 1e-3f);
    }
    // Back off: one stretched quad.
    image->setScale9Enabled(false);
    testsupport::RecordingRenderer renderer;
    image->visit(renderer, DrawContext{});
    EXPECT_EQ(renderer.triangleCount(), 2u);
}

} // namespace
