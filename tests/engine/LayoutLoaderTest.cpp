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
    void SetUp() override
    {
        Director::resetInstance();
        auto& files = *engine::FileUtils::getInstance();
        oldRoot_ = files.getAssetRoot();
        oldPaths_ = files.getSearchPaths();
        files.setAssetRoot(BH_TEST_FIXTURE_DIR "/layouts");
        files.resetSearchPaths();

        std::vector<uint32_t> pixels(64 * 32, 0xff00ff00u);
        atlas_ = engine::Texture::createFromPixels(64, 32, std::move(pixels));
        addFrame("fx_button.png", engine::Rect(0, 0, 40, 20));
        addFrame("fx_button_down.png", engine::Rect(0, 20, 40, 12));
        addFrame("fx_hero_a.png", engine::Rect(40, 0, 12, 16));
        addFrame("fx_hero_b.png", engine::Rect(52, 0, 12, 16));

        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_.get());
        frame(0.0f);
    }
    void TearDown() override
    {
        auto& files = *engine::FileUtils::getInstance();
        files.setAssetRoot(oldRoot_);
        files.resetSearchPaths();
        for (const std::string& path : oldPaths_) {
            files.addSearchPath(path);
        }
        engine::SpriteFrameCache::getInstance()->removeAll();
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }

    void addFrame(const std::string& name, const engine::Rect& rect)
    {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::create(atlas_.get(), rect),
                                                                name);
    }
    void frame(float dt) { Director::getInstance()->stepFrame(dt, false); }

    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
    RefPtr<engine::Texture> atlas_;
    RefPtr<engine::Scene> scene_;
};

TEST_F(LayoutLoaderTest, BuildsTheTreeWithKindsNamesAndProperties)
{
    Node* root = loadLayout("Popup.csb");
    EXPECT_EQ(root->getName(), "popup");
    EXPECT_EQ(root->getContentSize(), Size(640.0f, 1136.0f));

    auto* panel = dynamic_cast<Layout*>(root->getChildByName("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTag(), 7);
    EXPECT_EQ(panel->getLocalZOrder(), 2);
    EXPECT_EQ(panel->getPosition(), Vec2(320.0f, 568.0f));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 200);

    auto* ok = dynamic_cast<Button*>(findByPath(root, "panel/btnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getContentSize(), Size(40.0f, 20.0f));  // the normal frame's size
    EXPECT_EQ(ok, seekByName(root, "btnOk"));
    EXPECT_FALSE(static_cast<Button*>(findByPath(root, "panel/close"))->isEnabled());

    auto* hero = dynamic_cast<engine::Sprite*>(findByPath(root, "panel/hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getSpriteFrame()->getTexture(), atlas_.get());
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
    EXPECT_FLOAT_EQ(close->getPositionX(), 360.0f);

    root->setContentSize(Size{800.0f, 1136.0f});
    EXPECT_FLOAT_EQ(panel->getPositionX(), 320.0f);  // nothing moves before the layout pass
    doLayout(root);
    EXPECT_EQ(block->getContentSize(), Size(800.0f, 1136.0f));
    EXPECT_EQ(panel->getPosition(), Vec2(400.0f, 568.0f));
    EXPECT_EQ(findByPath(root, "panel/btnOk")->getPosition(), Vec2(100.0f, 50.0f));  // absolute stays
    EXPECT_FLOAT_EQ(close->getPositionY(), 250.0f);  // only the percent axis follows

    // A nested pass uses the panel's own new size and leaves the panel where the game put it.
    panel->setContentSize(Size{200.0f, 300.0f});
    panel->setPosition(Vec2{10.0f, 10.0f});
    doLayout(panel);
    EXPECT_FLOAT_EQ(close->getPositionX(), 180.0f);
    EXPECT_EQ(panel->getPosition(), Vec2(10.0f, 10.0f));
}

TEST_F(LayoutLoaderTest, TheLoadedBlockSwallowsAndTheButtonOverItWins)
{
    Node* root = loadLayout("Popup.csb");
    scene_->addChild(root);
    int blockClicks = 0;
    int okClicks = 0;
    seekByName(root, "block")->addClickEventListener([&](engine::Ref*) { ++blockClicks; });
    seekByName(root, "btnOk")->addClickEventListener([&](engine::Ref*) { ++okClicks; });
    auto& input = *Director::getInstance()->getEventDispatcher();
    // btnOk: panel lower left (120, 418) + (100, 50), anchor in the middle of 40 x 20.
    input.dispatchTouchBegan(Vec2{220, 468});
    input.dispatchTouchEnded(Vec2{220, 468});
    input.dispatchTouchBegan(Vec2{10, 10});
    input.dispatchTouchEnded(Vec2{10, 10});
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(blockClicks, 1);
}

class TimelineTest : public LayoutLoaderTest {
protected:
    void SetUp() override
    {
        LayoutLoaderTest::SetUp();
        root_ = loadLayout("Blink.csb");
        scene_->addChild(root_);
        star_ = static_cast<engine::Sprite*>(root_->getChildByName("star"));
        lid_ = findByPath(root_, "box/lid");
    }
    // One timeline frame (fps 10).
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            frame(0.1f);
        }
    }

    Node* root_ = nullptr;
    engine::Sprite* star_ = nullptr;
    Node* lid_ = nullptr;
};

TEST_F(TimelineTest, KeyFramesGiveTheValuesAtEachFrame)
{
    ActionTimeline* timeline = loadTimeline("Blink.csb");
    root_->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_EQ(star_->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_FALSE(star_->isVisible());
    EXPECT_EQ(star_->getOpacity(), 0);

    step(2);
    EXPECT_EQ(timeline->getCurrentFrame(), 2);
    EXPECT_NEAR(star_->getPositionX(), 20.0f, 0.01f);
    EXPECT_NEAR(star_->getPositionY(), 10.0f, 0.01f);
    EXPECT_TRUE(star_->isVisible());
    EXPECT_EQ(star_->getOpacity(), 102);
    EXPECT_FLOAT_EQ(lid_->getRotation(), 0.0f);  // before its first key it holds that key
    const engine::SpriteFrame* frameA = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("fx_hero_a.png");
    const engine::SpriteFrame* frameB = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("fx_hero_b.png");
    EXPECT_TRUE(star_->isFrameDisplayed(frameA));

    step(4);  // frame 6
    EXPECT_TRUE(star_->isFrameDisplayed(frameB));
    EXPECT_EQ(star_->getOpacity(), 255);
    EXPECT_NEAR(lid_->getRotation(), 18.0f, 0.01f);

    int ends = 0;
    timeline->setLastFrameCallFunc([&ends] { ++ends; });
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
    EXPECT_TRUE(timeline->play("close", false));
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_FALSE(timeline->play("missing", false));
}

TEST_F(TimelineTest, ALoopedTimelineWrapsUntilTheRootStopsItsActions)
{
    ActionTimeline* timeline = getTimeline(root_);
    ASSERT_NE(timeline, nullptr);
    root_->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    step(10);
    EXPECT_EQ(star_->getPosition(), Vec2(100.0f, 50.0f));  // the last frame shows once
    step(3);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 3);
    EXPECT_NEAR(star_->getPositionX(), 30.0f, 0.01f);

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
        Node* node = loadLayoutFromText(c.text, "Broken.csb");
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().front().find("Broken.csb"), std::string::npos) << log.lines().front();
        EXPECT_TRUE(log.contains(c.expected)) << log.lines().front();
    }
    {
        engine::ScopedLogCapture log;
        Node* node = loadLayoutFromText(R"({"children": [{"kind": "Particle", "name": "fx"}]})", "Odd.csb");
        ASSERT_NE(node->getChildByName("fx"), nullptr);  // an unknown kind still takes its place
    }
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

} // namespace
