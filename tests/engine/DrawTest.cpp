/*
 * Checks the triangles that scene nodes hand to the renderer, using a recording renderer in place
 * of a screen. Most tests build a small node tree, visit it through the fixture's draw and compare
 * the recorded positions, texture coordinates, colours and textures with values worked out by
 * hand. Clipping is tested both through a node and directly on the renderer, where triangles are
 * cut as they are submitted. The animation test alone needs a running scene, because there the
 * Director's frames move the action forward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animate.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/RecordingRenderer.h"

namespace {

using engine::Color4B;
using engine::Color4F;
using engine::Director;
using engine::DrawContext;
using engine::RefPtr;
using engine::Vec2;
using engine::Vertex;
using testsupport::RecordingRenderer;

// All bits are set in each pixel, which gives opaque white. Tests do not release the texture
// themselves.
engine::Texture* makeTexture(int width, int height)
{
    return engine::Texture::createFromPixels(width, height,
                                             std::vector<uint32_t>(static_cast<size_t>(width * height), ~0u));
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override { Director::resetInstance(); }
    void TearDown() override
    {
        engine::AutoreleasePool::current().clear();
        Director::resetInstance();
    }
    // Visits the tree directly with a default context, so the root's own position is its place on
    // screen. Tests that draw several times rely on the renderer holding only the latest frame
    // afterwards.
    void draw(engine::Node& root)
    {
        renderer.beginFrame(Color4B{});
        root.visit(renderer, DrawContext{});
        renderer.endFrame();
    }

    RecordingRenderer renderer;
};

void expectNear(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(DrawTest, VisitDrawsNegativeZFirstThenSelfThenTheRestAndSkipsInvisibleBranches)
{
    // Each sprite gets a texture of its own, because the recorded texture pointers are the only
    // way to tell the sprites apart.
    engine::Texture* const textures[] = {makeTexture(1, 1), makeTexture(1, 1), makeTexture(1, 1),
                                         makeTexture(1, 1), makeTexture(1, 1)};
    RefPtr<engine::Sprite> root = engine::Sprite::createWithTexture(textures[0]);
    engine::Sprite* front = engine::Sprite::createWithTexture(textures[1]);
    engine::Sprite* back = engine::Sprite::createWithTexture(textures[2]);
    engine::Sprite* hidden = engine::Sprite::createWithTexture(textures[3]);
    engine::Sprite* underHidden = engine::Sprite::createWithTexture(textures[4]);
    root->addChild(front, 1);
    root->addChild(back, -1);
    root->addChild(hidden, 0);
    // This child is itself visible; it must vanish only because its parent is hidden.
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    draw(*root);
    // The child at z -1 comes first, then the root itself, then the child at z 1.
    const std::vector<const engine::Texture*> expected{textures[2], textures[0], textures[1]};
    EXPECT_EQ(renderer.textures(), expected);
}

TEST_F(DrawTest, SpriteQuadTakesItsFrameRectTintAndFlips)
{
    engine::Texture* atlas = makeTexture(100, 50);
    struct Case {
        const char* what;
        bool rotated;
        bool flipX;
        // uv of the bottom-left and top-right corners
        Vec2 bottomLeft;
        Vec2 topRight;
    };
    // Frame at (10, 5), 20 x 10 points; rotated it spans 10 x 20 atlas pixels.
    const Case cases[] = {
        {"plain", false, false, {0.1f, 0.3f}, {0.3f, 0.1f}},
        {"flipped", false, true, {0.3f, 0.3f}, {0.1f, 0.1f}},
        {"rotated", true, false, {0.1f, 0.1f}, {0.2f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SpriteFrame* frame = engine::SpriteFrame::create(atlas, {10, 5, 20, 10}, c.rotated);
        RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrame(frame);
        // The size is that of the upright picture, also when the frame is stored rotated.
        EXPECT_EQ(sprite->getContentSize(), (engine::Size{20, 10}));
        sprite->setPosition(100, 100);
        sprite->setFlippedX(c.flipX);
        sprite->setColor({255, 0, 0});
        sprite->setOpacity(128);
        draw(*sprite);
        ASSERT_EQ(renderer.batches().size(), 1u);
        const std::vector<Vertex>& v = renderer.batches()[0].vertices;
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(renderer.batches()[0].texture, atlas);
        // Triangles (bl, br, tr) and (bl, tr, tl); the anchor is the centre.
        expectNear(v[0].position, {90, 95});
        expectNear(v[2].position, {110, 105});
        expectNear(v[0].uv, c.bottomLeft);
        expectNear(v[2].uv, c.topRight);
        // Opacity goes into alpha only; the red stays at 255 and is not multiplied by it.
        EXPECT_EQ(v[0].color, (Color4B{255, 0, 0, 128}));
    }
}

TEST_F(DrawTest, TrimmedFrameKeepsItsUntrimmedSizeAndOffset)
{
    engine::SpriteFrame* frame =
        engine::SpriteFrame::create(makeTexture(64, 64), {0, 0, 10, 10}, false, Vec2{3, -2}, {20, 20});
    RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrame(frame);
    // With the anchor at the corner, positions are measured from the bottom left of the untrimmed
    // picture.
    sprite->setAnchorPoint({0, 0});
    EXPECT_EQ(sprite->getContentSize(), (engine::Size{20, 20}));
    draw(*sprite);
    const std::vector<Vertex> v = renderer.allVertices();
    ASSERT_EQ(v.size(), 6u);
    // The 10 x 10 rest is centred in 20 x 20, which leaves a margin of 5, and then moved by (3,
    // -2): 5 + 3 = 8 and 5 - 2 = 3.
    expectNear(v[0].position, {8, 3});
    expectNear(v[2].position, {18, 13});
}

TEST_F(DrawTest, MissingPictureOrFrameLogsOneLineAndDrawsNothing)
{
    engine::ScopedLogCapture capture;
    RefPtr<engine::Sprite> missingFile = engine::Sprite::create("no/such/picture.png");
    // Creation still returns a usable sprite, so a missing picture costs one log line and the
    // caller can go on adding children.
    EXPECT_EQ(capture.lines().size(), 1u);
    RefPtr<engine::Sprite> missingFrame = engine::Sprite::createWithSpriteFrameName("noSuchFrame.png");
    EXPECT_EQ(capture.lines().size(), 2u);
    missingFile->addChild(missingFrame.get());
    draw(*missingFile);
    EXPECT_TRUE(renderer.batches().empty());
}

TEST_F(DrawTest, LayerColorFillsTheVisibleSizeWithItsColour)
{
    // Set before the layer is created; with the fixed height of 1136 this frame gives a design
    // size of 639 x 1136.
    Director::getInstance()->setFrameSize({720, 1280});
    RefPtr<engine::LayerColor> layer = engine::LayerColor::create(Color4B{10, 20, 30, 200});
    draw(*layer);
    const std::vector<Vertex> v = renderer.allVertices();
    ASSERT_EQ(v.size(), 6u);
    expectNear(v[0].position, {0, 0});
    expectNear(v[2].position, {639, 1136});
    EXPECT_EQ(v[0].color, (Color4B{10, 20, 30, 200}));
    EXPECT_EQ(renderer.batches()[0].texture, nullptr);
}

TEST_F(DrawTest, DrawNodeShapesBecomeTrianglesUntilCleared)
{
    RefPtr<engine::DrawNode> shapes = engine::DrawNode::create();
    shapes->setPosition(10, 0);
    shapes->drawSolidRect({0, 0}, {4, 2}, Color4F{1, 0, 0, 1});
    draw(*shapes);
    ASSERT_EQ(renderer.triangleCount(), 2u);
    std::vector<Vertex> v = renderer.allVertices();
    // The corner (4, 2) is moved by the node's position (10, 0).
    expectNear(v[2].position, {14, 2});
    EXPECT_EQ(v[0].color, (Color4B{255, 0, 0, 255}));

    // A bordered square: a fan of 2 plus one band (2 triangles) per edge.
    shapes->clear();
    const std::vector<Vec2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    shapes->drawPolygon(square, Color4F{0, 0, 1, 1}, 1.0f, Color4F{0, 1, 0, 1});
    draw(*shapes);
    // A fan over four corners needs 4 - 2 = 2 triangles, and four edges with two each add 8.
    EXPECT_EQ(renderer.triangleCount(), 10u);
    // No fill colour: only the border.
    shapes->clear();
    shapes->drawPolygon(square, Color4F{0, 0, 0, 0}, 2.0f, Color4F{0, 1, 0, 1});
    draw(*shapes);
    EXPECT_EQ(renderer.triangleCount(), 8u);
    // The node's opacity scales every shape.
    shapes->clear();
    shapes->drawDot({0, 0}, 3.0f, Color4F{1, 1, 1, 1});
    shapes->setOpacity(51);
    draw(*shapes);
    EXPECT_GT(renderer.triangleCount(), 8u);
    // The dot's alpha of 255 is scaled by 51 / 255, which leaves 51.
    EXPECT_EQ(renderer.allVertices()[0].color.a, 51);

    shapes->clear();
    draw(*shapes);
    EXPECT_EQ(renderer.triangleCount(), 0u);
}

// Area of the triangles, to check how much of a shape survived clipping.
float area(const std::vector<Vertex>& v)
{
    float total = 0.0f;
    // Half the cross product of two sides is a triangle's area, and the absolute value makes the
    // winding irrelevant. Adding 2 to i, rather than subtracting it from the size, keeps an empty
    // list from wrapping around.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vec2 a = v[i + 1].position - v[i].position;
        const Vec2 b = v[i + 2].position - v[i].position;
        total += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return total;
}

TEST_F(DrawTest, ClippingNodeKeepsOnlyWhatLiesInsideItsStencil)
{
    // Stencil: the square 0..10 (placed at 100,100 by the clipping node).
    engine::DrawNode* stencil = engine::DrawNode::create();
    stencil->drawSolidRect({0, 0}, {10, 10}, Color4F{1, 1, 1, 1});
    RefPtr<engine::ClippingNode> clip = engine::ClippingNode::create(stencil);
    clip->setPosition(100, 100);
    // A triangle reaching from x = 0 to x = 20 at the stencil's height: half of it lies outside.
    engine::DrawNode* shape = engine::DrawNode::create();
    const std::vector<Vec2> triangle{{0, 0}, {20, 0}, {0, 10}};
    // A border of width 0 leaves just the fill, so no border triangles add to the measured area.
    shape->drawPolygon(triangle, Color4F{1, 0, 0, 1}, 0.0f, Color4F{});
    clip->addChild(shape);

    draw(*clip);
    const std::vector<Vertex> v = renderer.allVertices();
    ASSERT_FALSE(v.empty());
    for (const Vertex& vertex : v) {
        // Stencil and child both live in the clipping node's space, so the stencil's 0 to 10
        // becomes 100 to 110 on each axis.
        EXPECT_GE(vertex.position.x, 100.0f - 1e-3f);
        EXPECT_LE(vertex.position.x, 110.0f + 1e-3f);
        EXPECT_GE(vertex.position.y, 100.0f - 1e-3f);
        EXPECT_LE(vertex.position.y, 110.0f + 1e-3f);
        EXPECT_EQ(vertex.color, (Color4B{255, 0, 0, 255}));
    }
    // The part of the triangle with x <= 10: 100 - 25.
    EXPECT_NEAR(area(v), 75.0f, 1e-2f);
    // The clip must be popped again after the visit, or it would also cut whatever is drawn next.
    EXPECT_FALSE(renderer.hasClip());
}

TEST_F(DrawTest, ClippingInterpolatesColourAndTextureCoordinates)
{
    renderer.beginFrame(Color4B{});
    // The clip keeps the left half, so the edge from (0, 0) to (10, 0) is cut at its middle.
    renderer.pushClipPolygon({{0, 0}, {5, 0}, {5, 10}, {0, 10}});
    const std::vector<Vertex> triangle{{{0, 0}, {0, 0, 0, 255}, {0, 0}},
                                       {{10, 0}, {200, 0, 0, 255}, {1, 0}},
                                       {{0, 10}, {0, 0, 0, 255}, {0, 1}}};
    renderer.drawTriangles(nullptr, triangle);
    renderer.popClipPolygon();
    // Guards against an empty success: without a vertex at (5, 0) the colour and texture checks in
    // the loop would never run.
    bool sawCut = false;
    for (const Vertex& v : renderer.allVertices()) {
        EXPECT_LE(v.position.x, 5.0f + 1e-4f);
        if (std::fabs(v.position.x - 5.0f) < 1e-4f && std::fabs(v.position.y) < 1e-4f) {
            sawCut = true;
            // Halfway between red 0 and red 200 is 100, and likewise u is halfway between 0 and 1.
            EXPECT_EQ(v.color.r, 100);
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-4f);
        }
    }
    EXPECT_TRUE(sawCut);
    // Drawn wholly outside: nothing is submitted.
    renderer.pushClipPolygon({{50, 50}, {60, 50}, {60, 60}});
    const size_t before = renderer.batches().size();
    renderer.drawTriangles(nullptr, triangle);
    EXPECT_EQ(renderer.batches().size(), before);
    renderer.popClipPolygon();
}

TEST_F(DrawTest, AnimateShowsFramesByDelayLoopsAndRestoresTheOriginal)
{
    engine::Scene* scene = engine::Scene::create();
    Director::getInstance()->runWithScene(scene);
    // Scene changes wait for a frame, so this empty step makes the scene current before an action
    // is run in it.
    Director::getInstance()->stepFrame(0.0f, false);
    engine::Texture* atlas = makeTexture(64, 16);
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) {
        // Frame i starts at x = 16 * i, so the x of the shown rect tells which frame is on
        // display.
        frames.push_back(engine::SpriteFrame::create(atlas, {16.0f * i, 0, 16, 16}));
    }
    const RefPtr<engine::SpriteFrame> original = engine::SpriteFrame::create(atlas, {0, 0, 8, 8});
    // Kept across the frames the loop below steps.
    const std::vector<RefPtr<engine::SpriteFrame>> held(frames.begin(), frames.end());
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restoring" : "keeping the last frame");
        engine::Animation* animation = engine::Animation::create(frames, 0.1f, 2);
        animation->setRestoreOriginalFrame(restore);
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(original.get());
        scene->addChild(sprite);
        engine::Animate* animate = engine::Animate::create(animation);
        // Four frames of 0.1 s, played twice.
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
        sprite->runAction(animate);
        std::vector<float> shownX;
        // Eight steps use up the 0.8 s; the ninth shows that the picture stays put once the action
        // is over.
        for (int i = 0; i < 9; ++i) {
            Director::getInstance()->stepFrame(0.1f, false);
            shownX.push_back(sprite->getTextureRect().origin.x);
        }
        // 0.1 s per frame: 1, 2, 3, then the second loop, then the end.
        const float lastX = restore ? 0.0f : 48.0f;
        EXPECT_EQ(shownX, (std::vector<float>{16, 32, 48, 0, 16, 32, 48, lastX, lastX}));
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        // The original frame starts at x = 0 just as the first animation frame does, so the x
        // values alone could not prove that it was restored.
        EXPECT_EQ(sprite->isFrameDisplayed(original.get()), restore);
        sprite->removeFromParent();
    }
}

} // namespace
