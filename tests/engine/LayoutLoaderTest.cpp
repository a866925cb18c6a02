/*
 * Loads layout files and drives them through a real director and scene: building the node tree,
 * placing nodes by percent and by margin, routing touches, playing timelines, resolving includes
 * and reporting broken input. The fixture points the shared file utilities at the layout fixtures
 * and fills the shared frame cache before a test loads anything, and undoes both afterwards. A new
 * parent size reaches the children when doLayout runs, not before. Timelines advance with frames
 * stepped by hand, so the expected values do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/LayoutRoot.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiHelper.h"

using engine::Director;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using namespace engine::ui;

namespace {

// Layout files from tests/fixtures/layouts and a four-frame atlas made in memory.
class LayoutLoaderTest : public ::testing::Test {
protected:
    // The order matters: the asset root and the frames have to be in place before a test loads a
    // layout, since layouts are found by bare file name and name their frames.
    void SetUp() override
    {
        Director::resetInstance();
        auto& files = *engine::FileUtils::getInstance();
        // The file utilities are shared by the whole process, so the old root and search paths are
        // kept for TearDown to put back.
        oldRoot_ = files.getAssetRoot();
        oldPaths_ = files.getSearchPaths();
        files.setAssetRoot(BH_TEST_FIXTURE_DIR "/layouts");
        files.resetSearchPaths();

        std::vector<uint32_t> pixels(64 * 32, 0xff00ff00u);
        atlas_ = engine::Texture::createFromPixels(64, 32, std::move(pixels));
        // The button frames differ in height, 20 against 12, so a content size tells which one was
        // used. The two hero frames are both 12 x 16 and have to be told apart by the frame
        // itself.
        addFrame("fx_button.png", engine::Rect(0, 0, 40, 20));
        addFrame("fx_button_down.png", engine::Rect(0, 20, 40, 12));
        addFrame("fx_hero_a.png", engine::Rect(40, 0, 12, 16));
        addFrame("fx_hero_b.png", engine::Rect(52, 0, 12, 16));

        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_.get());
        // Steps the director once with no time passing, so each test body starts with a scene that
        // has already been through a frame.
        frame(0.0f);
    }
    void TearDown() override
    {
        auto& files = *engine::FileUtils::getInstance();
        files.setAssetRoot(oldRoot_);
        // The search paths are reset first and then added back in their saved order, since the
        // order decides which folder is tried first.
        files.resetSearchPaths();
        for (const std::string& path : oldPaths_) {
            files.addSearchPath(path);
        }
        // The cache is shared as well; frames left in it would let a later test find names it
        // never added.
        engine::SpriteFrameCache::getInstance()->removeAll();
        Director::resetInstance();
        // Comes last, after the cache and the director have been emptied. Layout roots that a test
        // never added to the scene are cleaned up here.
        engine::AutoreleasePool::current().clear();
    }

    // Cuts a frame out of atlas_, so the atlas has to exist before the first call.
    void addFrame(const std::string& name, const engine::Rect& rect)
    {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::create(atlas_.get(), rect),
                                                                name);
    }
    // The sole source of time in these tests: dt is in seconds, and nothing moves between calls.
    void frame(float dt) { Director::getInstance()->stepFrame(dt, false); }

    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
    // These references last until the fixture object is destroyed, which is after TearDown has
    // run.
    RefPtr<engine::Texture> atlas_;
    RefPtr<engine::Scene> scene_;
};

TEST_F(LayoutLoaderTest, BuildsTheTreeWithKindsNamesAndProperties)
{
    Node* root = loadLayout("Popup.csb");
    EXPECT_EQ(root->getName(), "popup");
    EXPECT_EQ(root->getContentSize(), Size(640.0f, 1136.0f));

    auto* panel = dynamic_cast<Layout*>(root->getChildByName("panel"));
    // The cast gives null for a missing child and for one of another kind, so the check below
    // covers both the name and the kind.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTag(), 7);
    EXPECT_EQ(panel->getLocalZOrder(), 2);
    EXPECT_EQ(panel->getPosition(), Vec2(320.0f, 568.0f));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 200);

    auto* ok = dynamic_cast<Button*>(findByPath(root, "panel/btnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getContentSize(), Size(40.0f, 20.0f));  // the normal frame's size
    // The path and the search by name must end at the same node, not at two equal ones.
    EXPECT_EQ(ok, seekByName(root, "btnOk"));
    EXPECT_FALSE(static_cast<Button*>(findByPath(root, "panel/close"))->isEnabled());

    auto* hero = dynamic_cast<engine::Sprite*>(findByPath(root, "panel/hero"));
    ASSERT_NE(hero, nullptr);
    // The frame comes from the cache under its name, so its texture is the fixture's atlas and not
    // one loaded from disk.
    EXPECT_EQ(hero->getSpriteFrame()->getTexture(), atlas_.get());
    // The content size is that of the frame; the scale of 2 x 3 is kept apart and does not enter
    // into it.
    EXPECT_EQ(hero->getContentSize(), Size(12.0f, 16.0f));
    EXPECT_FLOAT_EQ(hero->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(hero->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(hero->getRotation(), 15.0f);
    EXPECT_EQ(hero->getOpacity(), 128);
    EXPECT_EQ(hero->getColor(), engine::Color3B::RED);
    EXPECT_FALSE(findByPath(root, "panel/icon")->isVisible());
    EXPECT_EQ(dynamic_cast<ImageView*>(findByPath(root, "panel/icon"))->getContentSize(), Size(12.0f, 16.0f));

    // Depth first reaches the nested slider; a path must name every step.
    auto* slider = dynamic_cast<Slider*>(seekByName(root, "volume"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 30);
    EXPECT_EQ(findByPath(root, "panel/volume"), nullptr);
    EXPECT_EQ(findByPath(root, "panel/deep/volume"), slider);
    EXPECT_EQ(findByPath(root, "panel/nothing/volume"), nullptr);
    // An empty path has no steps to take and gives back the starting node.
    EXPECT_EQ(findByPath(root, ""), root);
    EXPECT_EQ(seekByName(root, "deep"), nullptr);  // a plain node is not a widget
    EXPECT_NE(seekNodeByName(root, "deep"), nullptr);
}

TEST_F(LayoutLoaderTest, PercentPlacementsFollowAWiderParentAfterDoLayout)
{
    Node* root = loadLayout("Popup.csb");
    Node* block = root->getChildByName("block");
    Node* panel = root->getChildByName("panel");
    Node* close = findByPath(root, "panel/close");
    EXPECT_EQ(block->getContentSize(), Size(640.0f, 1136.0f));
    // The panel is 400 wide and this child sits at 90 percent of that, which gives 360.
    EXPECT_FLOAT_EQ(close->getPositionX(), 360.0f);

    root->setContentSize(Size{800.0f, 1136.0f});
    EXPECT_FLOAT_EQ(panel->getPositionX(), 320.0f);  // nothing moves before the layout pass
    doLayout(root);
    // Block takes its size as a share of the root, here all of it, and the panel sits at half the
    // root's width: 800 / 2 = 400.
    EXPECT_EQ(block->getContentSize(), Size(800.0f, 1136.0f));
    EXPECT_EQ(panel->getPosition(), Vec2(400.0f, 568.0f));
    EXPECT_EQ(findByPath(root, "panel/btnOk")->getPosition(), Vec2(100.0f, 50.0f));  // absolute stays
    EXPECT_FLOAT_EQ(close->getPositionY(), 250.0f);  // only the percent axis follows

    // A nested pass uses the panel's own new size and leaves the panel where the game put it.
    panel->setContentSize(Size{200.0f, 300.0f});
    // Moved by hand on purpose: a pass that starts at the panel must arrange its children and not
    // reset the panel's own position.
    panel->setPosition(Vec2{10.0f, 10.0f});
    doLayout(panel);
    // 90 percent of the new width of 200.
    EXPECT_FLOAT_EQ(close->getPositionX(), 180.0f);
    EXPECT_EQ(panel->getPosition(), Vec2(10.0f, 10.0f));
}

TEST_F(LayoutLoaderTest, TheLoadedBlockSwallowsAndTheButtonOverItWins)
{
    Node* root = loadLayout("Popup.csb");
    // Touches are routed through the running scene, so the loaded tree has to be part of it.
    scene_->addChild(root);
    int blockClicks = 0;
    int okClicks = 0;
    // The listeners hold references to the two local counters, so no touch may be dispatched once
    // this body has returned.
    seekByName(root, "block")->addClickEventListener([&](engine::Ref*) { ++blockClicks; });
    seekByName(root, "btnOk")->addClickEventListener([&](engine::Ref*) { ++okClicks; });
    auto& input = *Director::getInstance()->getEventDispatcher();
    // btnOk: panel lower left (120, 418) + (100, 50), anchor in the middle of 40 x 20.
    input.dispatchTouchBegan(Vec2{220, 468});
    input.dispatchTouchEnded(Vec2{220, 468});
    // Outside the panel but still on the block that fills the screen.
    input.dispatchTouchBegan(Vec2{10, 10});
    input.dispatchTouchEnded(Vec2{10, 10});
    EXPECT_EQ(okClicks, 1);
    // The first tap also lay over the block. A count of one shows that the button kept that tap to
    // itself and that the block received the second.
    EXPECT_EQ(blockClicks, 1);
}

// Adds a loaded Blink.csb tree to the running scene and keeps its two animated nodes at hand. No
// timeline is started here; each test picks its own way to get one.
class TimelineTest : public LayoutLoaderTest {
protected:
    void SetUp() override
    {
        // The base has to run first: loading needs the asset root and the frames, and scene_ does
        // not exist before it.
        LayoutLoaderTest::SetUp();
        root_ = loadLayout("Blink.csb");
        scene_->addChild(root_);
        star_ = static_cast<engine::Sprite*>(root_->getChildByName("star"));
        lid_ = findByPath(root_, "box/lid");
    }
    // One timeline frame (fps 10).
    void step(int frames = 1)
    {
        // Steps one timeline frame at a time instead of passing one long dt, so the timeline goes
        // through every frame in between.
        for (int i = 0; i < frames; ++i) {
            frame(0.1f);
        }
    }

    // Plain pointers: the scene keeps the tree alive, and they are not to be used after TearDown.
    Node* root_ = nullptr;
    engine::Sprite* star_ = nullptr;
    Node* lid_ = nullptr;
};

TEST_F(TimelineTest, KeyFramesGiveTheValuesAtEachFrame)
{
    // Reads the timeline from the file on its own; running it on root_ is what ties it to the
    // nodes under that root.
    ActionTimeline* timeline = loadTimeline("Blink.csb");
    root_->runAction(timeline);
    // Applies frame 0 at once, so the checks that follow hold without a step.
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_EQ(star_->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_FALSE(star_->isVisible());
    EXPECT_EQ(star_->getOpacity(), 0);

    step(2);
    EXPECT_EQ(timeline->getCurrentFrame(), 2);
    // The position runs evenly from (0, 0) at frame 0 to (100, 50) at frame 10, or 10 and 5 per
    // frame, so frame 2 gives (20, 10).
    EXPECT_NEAR(star_->getPositionX(), 20.0f, 0.01f);
    EXPECT_NEAR(star_->getPositionY(), 10.0f, 0.01f);
    EXPECT_TRUE(star_->isVisible());
    // Opacity climbs by 51 per frame: 102 at frame 2 and the full 255 from frame 5.
    EXPECT_EQ(star_->getOpacity(), 102);
    EXPECT_FLOAT_EQ(lid_->getRotation(), 0.0f);  // before its first key it holds that key
    const engine::SpriteFrame* frameA = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("fx_hero_a.png");
    const engine::SpriteFrame* frameB = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("fx_hero_b.png");
    EXPECT_TRUE(star_->isFrameDisplayed(frameA));

    step(4);  // frame 6
    // Frames are swapped and not blended, so by frame 6 the second image has fully replaced the
    // first.
    EXPECT_TRUE(star_->isFrameDisplayed(frameB));
    EXPECT_EQ(star_->getOpacity(), 255);
    // The lid turns from 0 at frame 5 to 90 at frame 10, which is 18 per frame, and frame 6 is one
    // frame in.
    EXPECT_NEAR(lid_->getRotation(), 18.0f, 0.01f);

    int ends = 0;
    timeline->setLastFrameCallFunc([&ends] { ++ends; });
    // Four steps reach frame 10 from frame 6. The six left over must neither move anything nor
    // call the end function again.
    step(10);  // a single play stops on its last frame
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(star_->getPosition(), Vec2(100.0f, 50.0f));
    EXPECT_NEAR(star_->getScaleX(), 3.0f, 0.001f);
    EXPECT_NEAR(star_->getScaleY(), 2.0f, 0.001f);
    EXPECT_FLOAT_EQ(lid_->getRotation(), 90.0f);

    // Played again from frame 0 it starts over.
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_EQ(star_->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(star_->isFrameDisplayed(frameA));
    // Plays a named range and jumps straight to its first frame, 5. An unknown name is answered
    // with false.
    EXPECT_TRUE(timeline->play("close", false));
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_FALSE(timeline->play("missing", false));
}

TEST_F(TimelineTest, ALoopedTimelineWrapsUntilTheRootStopsItsActions)
{
    // The loaded root carries its file's timeline, so it need not be loaded separately as in the
    // test above.
    ActionTimeline* timeline = getTimeline(root_);
    ASSERT_NE(timeline, nullptr);
    root_->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    step(10);
    EXPECT_EQ(star_->getPosition(), Vec2(100.0f, 50.0f));  // the last frame shows once
    step(3);
    EXPECT_TRUE(timeline->isPlaying());
    // Thirteen steps in all. The step after frame 10 shows frame 1, because the last frame and
    // frame 0 share one step of the loop, so 13 - 10 = 3.
    EXPECT_EQ(timeline->getCurrentFrame(), 3);
    EXPECT_NEAR(star_->getPositionX(), 30.0f, 0.01f);

    // The timeline is an action of the root, so this ends it as well. The nodes keep the values
    // last applied, and the steps below leave x at 30.
    root_->stopAllActions();
    step(4);
    EXPECT_NEAR(star_->getPositionX(), 30.0f, 0.01f);
    EXPECT_EQ(root_->getNumberOfRunningActions(), 0u);
}

TEST_F(LayoutLoaderTest, BadFilesGiveAnEmptyNodeAndOneLineNamingTheFile)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // in the log line
    };
    // Each text breaks one rule, and the expected fragment names that rule, so a complaint about
    // something else fails. Raw strings keep the JSON quotes readable.
    const std::vector<Case> cases = {
        {"empty", "", "bad JSON"},
        {"not json", "<layout/>", "bad JSON"},
        {"top level array", "[1, 2]", "top level"},
        {"children not an array", R"({"children": {"kind": "Node"}})", "\"children\" should be an array"},
        {"bad size", R"({"children": [{"name": "a", "size": "big"}]})", "\"size\" should be [x, y]"},
        {"unknown kind", R"({"children": [{"kind": "Particle", "name": "fx"}]})", "unknown kind \"Particle\""},
        {"bad timeline", R"({"timeline": {"fps": -3}})", "\"fps\" should be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScopedLogCapture log;
        // The text comes from memory; the name passed with it is what the log line has to mention.
        Node* node = loadLayoutFromText(c.text, "Broken.csb");
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().front().find("Broken.csb"), std::string::npos) << log.lines().front();
        EXPECT_TRUE(log.contains(c.expected)) << log.lines().front();
    }
    {
        // A capture of its own, in its own scope, keeps these messages out of the checks around
        // it.
        engine::ScopedLogCapture log;
        Node* node = loadLayoutFromText(R"({"children": [{"kind": "Particle", "name": "fx"}]})", "Odd.csb");
        ASSERT_NE(node->getChildByName("fx"), nullptr);  // an unknown kind still takes its place
    }
    // One file that is not there and one that breaks off. Both must give a usable node without
    // children and without a timeline, so callers need no null check.
    for (const char* file : {"NoSuchLayout.csb", "Truncated.csb"}) {
        SCOPED_TRACE(file);
        engine::ScopedLogCapture log;
        Node* node = loadLayout(file);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_EQ(getTimeline(node), nullptr);
        EXPECT_TRUE(log.contains(file));
        ActionTimeline* timeline = loadTimeline(file);
        ASSERT_NE(timeline, nullptr);  // an empty timeline runs harmlessly
    }
    engine::AutoreleasePool::current().clear();
}

TEST_F(LayoutLoaderTest, MarginsPinToTheParentsEdgesAndFollowItsWidth)
{
    Node* root = loadLayout("Screen.csb");
    Node* pause = root->getChildByName("pause");  // 40 x 20 at scale 2, centred
    Node* strip = root->getChildByName("strip");  // a panel, lower-left anchored
    Node* corner = root->getChildByName("corner");
    // Pause is 80 wide after scaling, so its centre is 40 from its right edge, and a margin of 10
    // puts it at width - 50: 640 gives 590. Strip keeps 20 on the left and 30 on the right, so its
    // width is also width - 50.
    const struct {
        float width;
        Vec2 pause;
        float stripWidth;
    } cases[] = {{640.0f, {590.0f, 1114.0f}, 590.0f}, {480.0f, {430.0f, 1114.0f}, 430.0f},
                 {852.0f, {802.0f, 1114.0f}, 802.0f}};
    // The same tree is narrowed and then widened again, so positions must be worked out from the
    // margins each time and not from the previous result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        root->setContentSize(Size{c.width, 1136.0f});
        doLayout(root);
        EXPECT_EQ(pause->getPosition(), c.pause);
        // The left margin keeps x at 20, and 1088 + 48 = 1136 puts the strip's top on the parent's
        // top edge.
        EXPECT_EQ(strip->getPosition(), Vec2(20.0f, 1088.0f));
        EXPECT_EQ(strip->getContentSize(), Size(c.stripWidth, 48.0f));
        EXPECT_EQ(corner->getPosition(), Vec2(300.0f, 5.0f));  // only the pinned axis moves
    }
}

TEST_F(LayoutLoaderTest, IncludedLayoutsBecomeTheirNodesWithOverridesAndTimelines)
{
    Node* root = loadLayout("Screen.csb");
    // Added to the scene so that the frames stepped further down advance the timeline.
    scene_->addChild(root);
    Node* grid = root->getChildByName("grid");
    ASSERT_EQ(grid->getChildrenCount(), 3u);
    Node* first = findByPath(root, "grid/tile_0");
    Node* second = findByPath(root, "grid/tile_1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getContentSize(), Size(60.0f, 80.0f));
    // Both tiles come from the same file but must not share nodes, or changing one would change
    // the other.
    EXPECT_NE(findByPath(root, "grid/tile_0/hero"), findByPath(root, "grid/tile_1/hero"));
    // Position, scale and tag belong to the including node and are laid over the root of the
    // included file.
    EXPECT_EQ(second->getPosition(), Vec2(70.0f, 0.0f));
    EXPECT_FLOAT_EQ(second->getScale(), 0.5f);
    EXPECT_EQ(second->getTag(), 1);
    // Unnamed: keeps the included root's name.
    EXPECT_EQ(grid->getChildren()[2]->getName(), "tile");
    EXPECT_FALSE(grid->getChildren()[2]->isVisible());
    Node* bar = findByPath(first, "bar");
    // The tile is 60 wide and the bar keeps 10 of that free, which leaves 50.
    EXPECT_EQ(bar->getContentSize(), Size(50.0f, 8.0f));

    // The outer pass lays the included layouts out too, with their own new size.
    first->setContentSize(Size{100.0f, 80.0f});
    doLayout(root);
    // 100 - 10 = 90. The second tile still has its own width of 60, so its bar stays at 50; its
    // scale of 0.5 plays no part.
    EXPECT_EQ(bar->getContentSize(), Size(90.0f, 8.0f));
    EXPECT_EQ(findByPath(second, "bar")->getContentSize(), Size(50.0f, 8.0f));

    // Each included node carries the included file's timeline.
    EXPECT_EQ(getTimeline(root), nullptr);
    ActionTimeline* timeline = getTimeline(second);
    ASSERT_NE(timeline, nullptr);
    second->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
    for (int i = 0; i < 5; ++i) {
        frame(0.1f);
    }
    // Halfway through the fade the opacity is 127.5, and the tolerance of 1 accepts rounding
    // either way.
    EXPECT_NEAR(findByPath(second, "hero")->getOpacity(), 127, 1);
    EXPECT_EQ(findByPath(first, "hero")->getOpacity(), 255);  // its own tile runs no timeline
}

TEST_F(LayoutLoaderTest, BadIncludesAreOneLineEachAndAnEmptyNode)
{
    // Has to exist before the load, since the messages are written while the tree is being built.
    const engine::ScopedLogCapture log;
    Node* root = loadLayout("Broken.csb");
    // Each entry gives the path of the node that takes the place of a failed include and a
    // fragment of its log line.
    const struct {
        const char* name;
        const char* logged;
    } cases[] = {
        {"gone", "\"NoSuchTile.csb\" not found"},
        {"nofile", "needs \"file\""},
        {"loop/b/backToA", "includes \"LoopA.csb\" inside itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = findByPath(root, c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        // Counts the matching lines instead of asking whether there is one, so a message repeated
        // for the same node is noticed.
        int lines = 0;
        for (const std::string& line : log.lines()) {
            lines += line.find(c.logged) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(lines, 1);
    }
    // The cycle is cut where it closes: what came before stays.
    EXPECT_NE(findByPath(root, "loop/inA"), nullptr);
    EXPECT_NE(findByPath(root, "loop/b/inB"), nullptr);
    // This sibling shows that one failed include does not stop the rest of the file from being
    // built.
    EXPECT_NE(root->getChildByName("after"), nullptr);
    // One line for each of the three entries above and no others.
    EXPECT_EQ(log.lines().size(), 3u);

    // An absolute path, one that climbs out at once, and one that climbs out after entering a
    // folder: in the last, the first .. cancels "a" and the second leaves the root.
    for (const char* file : {"/etc/passwd", "../Popup.csb", "a/../../Popup.csb"}) {
        SCOPED_TRACE(file);
        const engine::ScopedLogCapture outside;
        // The raw string stops right after the opening quote of the file value; the path and the
        // closing quote and brackets are then added to complete the JSON.
        Node* included = loadLayoutFromText(
            std::string(R"({"children": [{"kind": "Include", "name": "x", "file": ")") + file + "\"}]}", "Outside.csb");
        // The include keeps its named node, so the tree has its usual shape, but nothing is loaded
        // into it.
        EXPECT_EQ(included->getChildByName("x")->getChildrenCount(), 0u);
        EXPECT_TRUE(outside.contains("leaves the asset tree"));
    }
}

TEST_F(LayoutLoaderTest, NineSliceMembersReachImagesButtonsAndPanelBackgrounds)
{
    // The insets give x, y, width and height of the stretching middle. In the 40 x 20 frame, [4,
    // 3, 32, 14] leaves borders of 4 left and right and 3 above and below.
    Node* root = loadLayoutFromText(R"({"children": [
        {"kind": "ImageView", "name": "image", "frame": "fx_button.png", "scale9": true, "capInsets": [4, 3, 32, 14],
         "size": [200, 100]},
        {"kind": "Button", "name": "button", "frame": "fx_button.png", "scale9": true, "size": [120, 60]},
        {"kind": "Layout", "name": "panel", "backgroundFrame": "fx_button.png", "scale9": true,
         "capInsets": [2, 2, 36, 16], "size": [300, 200]},
        {"kind": "ImageView", "name": "bad", "frame": "fx_button.png", "capInsets": [1, 2, 3]}]})",
                                    "Slices.csb");
    auto* image = dynamic_cast<ImageView*>(root->getChildByName("image"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_EQ(image->getCapInsets(), engine::Rect(4, 3, 32, 14));
    auto* imageRenderer = dynamic_cast<Scale9Sprite*>(image->getRenderer());
    ASSERT_NE(imageRenderer, nullptr);
    EXPECT_EQ(imageRenderer->getPreferredSize(), Size(200.0f, 100.0f));
    // The size is reached by stretching the slices. A scale other than 1 would enlarge the borders
    // too.
    EXPECT_FLOAT_EQ(imageRenderer->getScaleX(), 1.0f);

    auto* button = dynamic_cast<Button*>(root->getChildByName("button"));
    ASSERT_NE(button, nullptr);
    // No insets are given for the button, and slicing is still switched on.
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_EQ(static_cast<Scale9Sprite*>(button->getNormalRenderer())->getPreferredSize(), Size(120.0f, 60.0f));

    auto* panel = dynamic_cast<Layout*>(root->getChildByName("panel"));
    ASSERT_NE(panel, nullptr);
    // The background image exists once the layout names a frame for it, so it is checked before
    // the calls through it below.
    ASSERT_NE(panel->getBackGroundImageRenderer(), nullptr);
    EXPECT_TRUE(panel->isBackGroundImageScale9Enabled());
    EXPECT_EQ(panel->getBackGroundImageCapInsets(), engine::Rect(2, 2, 36, 16));
    EXPECT_EQ(panel->getBackGroundImageRenderer()->getPreferredSize(), Size(300.0f, 200.0f));
    // Three numbers do not make a rectangle and the entry does not ask for scale9, so the image
    // stays unsliced but is still created.
    EXPECT_FALSE(dynamic_cast<ImageView*>(root->getChildByName("bad"))->isScale9Enabled());
}

} // namespace
