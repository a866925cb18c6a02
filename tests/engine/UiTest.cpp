/*
 * Drives widgets through the director's event dispatcher and checks who receives a touch, which
 * callbacks fire and in what order, and how a list lays out, clips and scrolls its items. The base
 * fixture runs an empty scene; tests add widgets to it, dispatch touches at world positions and
 * read counters or event lists filled by the callbacks. Touches take effect at once, while bounces
 * and timed scrolling need frames stepped by hand. The list fixture extends the base one and works
 * in the same scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiScriptCommands.h"

using engine::Director;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using namespace engine::ui;

namespace {

// Counts the triangles that survive clipping.
class CountingRenderer : public engine::Renderer {
public:
    void beginFrame(const engine::Color4B&) override
    {
        // Restarting here makes the count cover one frame, so two draws can be compared.
        triangles = 0;
        resetFrameStats();
    }
    void endFrame() override {}
    Size getDesignSize() const override { return Size{640.0f, 1136.0f}; }
    size_t triangles = 0;

protected:
    void submit(const engine::Texture*, const std::vector<engine::Vertex>& vertices, engine::BlendMode) override
    {
        // Vertices arrive as a plain triangle list, three to a triangle with none shared.
        triangles += vertices.size() / 3;
    }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::resetInstance();
        scene_ = engine::Scene::create();
        // The scene has to be running before widgets are added, because touches are hit-tested
        // against it.
        Director::getInstance()->runWithScene(scene_.get());
        // A step of zero time processes one frame without advancing anything that depends on time.
        frame(0.0f);
    }
    void TearDown() override
    {
        // A test may have set a renderer that lives on its own stack and is gone by now, so the
        // director must drop the pointer before it is torn down.
        Director::getInstance()->setRenderer(nullptr);
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }

    engine::EventDispatcher& input() { return *Director::getInstance()->getEventDispatcher(); }
    void frame(float dt) { Director::getInstance()->stepFrame(dt, false); }
    // Presses and releases at one point with no move and no frame between, so a click has to be
    // decided from the touch events alone.
    void tap(const Vec2& at)
    {
        input().dispatchTouchBegan(at);
        input().dispatchTouchEnded(at);
    }

    // A 100 x 50 button at (x, y) (lower left) in the scene, counting its clicks.
    Button* addButton(float x, float y, int& clicks, int z = 0)
    {
        Button* button = Button::create();
        button->setContentSize(Size{100.0f, 50.0f});
        button->setAnchorPoint(Vec2{0.0f, 0.0f});
        button->setPosition(Vec2{x, y});
        // The counter is captured by reference, so it must outlive the last touch that can reach
        // the button.
        button->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
        scene_->addChild(button, z);
        return button;
    }

    RefPtr<engine::Scene> scene_;
};

// The panel sits at the origin and the button covers x 100..200 and y 100..150. The point (150,
// 125) is its centre and (200, 150) its upper right corner, which still counts as a hit.
TEST_F(UiTest, OnlyAVisibleEnabledTouchableWidgetUnderTheFingerTakesTheTouch)
{
    struct Case {
        const char* name;
        std::function<void(Button&, Layout&)> setup;
        Vec2 at;
        bool clicked;
    };
    const std::vector<Case> cases = {
        {"plain", [](Button&, Layout&) {}, {150, 125}, true},
        {"edge counts as inside", [](Button&, Layout&) {}, {200, 150}, true},
        {"outside", [](Button&, Layout&) {}, {250, 125}, false},
        {"invisible", [](Button& b, Layout&) { b.setVisible(false); }, {150, 125}, false},
        {"invisible parent", [](Button&, Layout& p) { p.setVisible(false); }, {150, 125}, false},
        {"disabled", [](Button& b, Layout&) { b.setEnabled(false); }, {150, 125}, false},
        {"touch off", [](Button& b, Layout&) { b.setTouchEnabled(false); }, {150, 125}, false},
        {"clipped away by the panel",
         [](Button&, Layout& p) {
             p.setClippingEnabled(true);
             // Narrowed to 160, the panel no longer covers x = 180, although the button still
             // does. With the original width of 400 the same point passes the clip.
             p.setContentSize(Size{160.0f, 300.0f});
         },
         {180, 125}, false},
        {"inside the clip", [](Button&, Layout& p) { p.setClippingEnabled(true); }, {180, 125}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's button must be gone before the next tap: it would compete for the
        // touch, and its callback refers to a counter that has already left scope.
        scene_->removeAllChildren();
        Layout* panel = Layout::create();
        panel->setContentSize(Size{400.0f, 300.0f});
        scene_->addChild(panel);
        int clicks = 0;
        Button* button = Button::create();
        button->setContentSize(Size{100.0f, 50.0f});
        button->setAnchorPoint(Vec2{0.0f, 0.0f});
        button->setPosition(Vec2{100.0f, 100.0f});
        button->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
        panel->addChild(button);
        // Runs after the tree is complete, so a case can override any default set above.
        c.setup(*button, *panel);
        tap(c.at);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
    }
}

// The buttons cover x 100..200 and 150..250, so (175, 125) lies in both. Equal z orders are
// settled by sibling order, and a higher z order beats it.
TEST_F(UiTest, TopmostWidgetWinsAndAFullScreenBlockSwallowsEverything)
{
    int lower = 0;
    int upper = 0;
    Button* first = addButton(100, 100, lower);
    addButton(150, 100, upper);
    tap(Vec2{175, 125});  // where both overlap: the later sibling draws on top
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
    first->setLocalZOrder(5);
    tap(Vec2{175, 125});
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 1);

    int fieldTouches = 0;
    auto* field = engine::EventListenerTouchOneByOne::create();
    field->onTouchBegan = [&fieldTouches](engine::Touch*, engine::Event*) {
        ++fieldTouches;
        // Returning true claims the touch. The listener still sees nothing a widget took, because
        // a fixed priority above zero comes after the scene's own listeners.
        return true;
    };
    input().addEventListenerWithFixedPriority(field, 1);
    // Outside both buttons, so the touch falls through to the listener; this proves it works
    // before the block is expected to silence it.
    tap(Vec2{500, 500});
    EXPECT_EQ(fieldTouches, 1);

    int blockClicks = 0;
    Button* block = Button::create();
    block->setAnchorPoint(Vec2{0.0f, 0.0f});
    block->setContentSize(Size{640.0f, 1136.0f});
    block->addClickEventListener([&blockClicks](engine::Ref*) { ++blockClicks; });
    scene_->addChild(block, 100);
    tap(Vec2{500, 500});
    tap(Vec2{175, 125});
    // Both taps end at the block, the second one at a point where the two buttons lie underneath.
    EXPECT_EQ(blockClicks, 2);
    EXPECT_EQ(fieldTouches, 1);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 1);
}

TEST_F(UiTest, ClickFiresOnlyWhenTheTouchEndsInside)
{
    int clicks = 0;
    Button* button = addButton(100, 100, clicks);
    std::vector<TouchEventType> events;
    // The touch listener is added beside the click listener from addButton; both must keep
    // working.
    button->addTouchEventListener([&events](engine::Ref*, TouchEventType type) { events.push_back(type); });

    input().dispatchTouchBegan(Vec2{120, 120});
    EXPECT_TRUE(button->isHighlighted());
    input().dispatchTouchMoved(Vec2{400, 400});
    EXPECT_FALSE(button->isHighlighted());
    input().dispatchTouchEnded(Vec2{400, 400});
    EXPECT_EQ(clicks, 0);
    // The release is reported as Ended even though it happens outside. The position decides the
    // click, not the phase the touch listener sees.
    EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Moved,
                                                   TouchEventType::Ended}));

    // Slid out and back in still clicks.
    input().dispatchTouchBegan(Vec2{120, 120});
    input().dispatchTouchMoved(Vec2{400, 400});
    input().dispatchTouchMoved(Vec2{130, 130});
    input().dispatchTouchEnded(Vec2{130, 130});
    EXPECT_EQ(clicks, 1);

    // Disabled while pressed: the release does not click.
    input().dispatchTouchBegan(Vec2{120, 120});
    button->setEnabled(false);
    input().dispatchTouchEnded(Vec2{120, 120});
    EXPECT_EQ(clicks, 1);
}

// The scene's reference goes with removeFromParent and the pool's with clear(), so reading the
// name afterwards works only if the widget is kept alive for the duration of its callback.
TEST_F(UiTest, AButtonRemovedInItsOwnClickHandlerSurvivesTheHandler)
{
    Button* button = Button::create();
    button->setContentSize(Size{100.0f, 50.0f});
    button->setAnchorPoint(Vec2{0.0f, 0.0f});
    // Declared outside the handler so the result can be checked once the button itself may be
    // gone.
    std::string nameAfterRemoval;
    button->setName("ok");
    button->addClickEventListener([&nameAfterRemoval](engine::Ref* sender) {
        auto* self = static_cast<Button*>(sender);
        self->removeFromParent();
        engine::AutoreleasePool::current().clear();
        nameAfterRemoval = self->getName();
    });
    scene_->addChild(button);
    tap(Vec2{10, 10});
    EXPECT_EQ(nameAfterRemoval, "ok");
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// The track runs from x = 100 to 300, so the percentage is (x - 100) / 2: 150 gives 25, 200 gives
// 50 and 250 gives 75. At 500 the result is held at 100.
TEST_F(UiTest, SliderReportsPercentWhileDraggingAndOnReleaseAndItsOwnTouchPhases)
{
    Slider* slider = Slider::create();
    slider->setContentSize(Size{200.0f, 20.0f});
    slider->setAnchorPoint(Vec2{0.0f, 0.0f});
    slider->setPosition(Vec2{100.0f, 100.0f});
    scene_->addChild(slider);
    std::vector<std::pair<Slider::EventType, int>> sliderEvents;
    std::vector<TouchEventType> touchEvents;
    slider->addEventListener([&](engine::Ref* sender, Slider::EventType type) {
        // The percentage is read inside the callback, so the test also requires the value to be
        // updated before the event is sent.
        sliderEvents.emplace_back(type, static_cast<Slider*>(sender)->getPercent());
    });
    slider->addTouchEventListener([&](engine::Ref*, TouchEventType type) { touchEvents.push_back(type); });

    input().dispatchTouchBegan(Vec2{150, 110});
    input().dispatchTouchMoved(Vec2{200, 110});
    input().dispatchTouchMoved(Vec2{500, 110});  // past the end: clamped
    input().dispatchTouchEnded(Vec2{100, 110});
    using E = Slider::EventType;
    // The press already moves the ball, so BallDown carries 25 rather than the old value. The
    // release position counts too: ending at 100 sends a change to 0 before BallUp.
    EXPECT_EQ(sliderEvents, (std::vector<std::pair<E, int>>{
                                {E::BallDown, 25}, {E::PercentChanged, 50}, {E::PercentChanged, 100},
                                {E::PercentChanged, 0}, {E::BallUp, 0}}));
    // Drags are reported through the slider's own events, and the touch listener gets no Moved
    // phase for them.
    EXPECT_EQ(touchEvents, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Ended}));

    sliderEvents.clear();
    touchEvents.clear();
    input().dispatchTouchBegan(Vec2{250, 110});
    input().dispatchTouchCancelled();
    // A cancelled touch keeps the percentage reached so far and ends with BallCancel in place of
    // BallUp.
    EXPECT_EQ(sliderEvents, (std::vector<std::pair<E, int>>{{E::BallDown, 75}, {E::BallCancel, 75}}));
    EXPECT_EQ(touchEvents, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Canceled}));
}

TEST_F(UiTest, ScriptedClickGoesThroughTheHitRules)
{
    Layout* panel = Layout::create();
    panel->setName("panel");
    panel->setContentSize(Size{300.0f, 300.0f});
    scene_->addChild(panel);
    int clicks = 0;
    Button* ok = addButton(100, 100, clicks);
    // addButton attaches to the scene, so the button is moved under the panel afterwards. The pool
    // still holds it while it has no parent, and its world position is unchanged because the panel
    // sits at the origin.
    ok->removeFromParent();
    ok->setName("btnOk");
    panel->addChild(ok);
    int coverClicks = 0;
    Button* cover = addButton(100, 100, coverClicks, 10);
    cover->setName("cover");

    // Returns -1 when the script does not load and otherwise the runner's result, which is 0 for
    // success and 1 for a click that could not be made. The stepper lets the script advance the
    // same director the test uses.
    const auto run = [](const std::string& script) {
        engine::ScriptRunner runner;
        registerUiScriptCommands(runner);
        runner.setFrameStepper([](bool draw) { Director::getInstance()->stepFrame(1.0f / 60.0f, draw); });
        return runner.loadText(script, "test") ? runner.run() : -1;
    };
    // The command succeeds although another widget takes the touch: it presses at the target's
    // place and leaves the choice of receiver to normal hit testing.
    EXPECT_EQ(run("click panel/btnOk\n"), 0);
    EXPECT_EQ(clicks, 0);  // the cover lies on top and takes it
    EXPECT_EQ(coverClicks, 1);
    cover->setVisible(false);
    // The bare name finds the button below the panel as well, without the path.
    EXPECT_EQ(run("click btnOk\n"), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(run("click cover\n"), 1);  // invisible
    EXPECT_EQ(run("click panel/nothing\n"), 1);
}

class ListViewTest : public UiTest {
protected:
    // A 100 x 200 list at (50, 50) holding five 100 x 60 items with a margin of 10.
    void SetUp() override
    {
        // Must come first, since it creates the scene the list is added to.
        UiTest::SetUp();
        list_ = ListView::create();
        list_->setContentSize(Size{100.0f, 200.0f});
        list_->setPosition(Vec2{50.0f, 50.0f});
        list_->setItemsMargin(10.0f);
        for (int i = 0; i < 5; ++i) {
            Layout* item = Layout::create();
            item->setContentSize(Size{100.0f, 60.0f});
            // Anchored at the upper left, an item's y position is its top edge, which the layout
            // test relies on.
            item->setAnchorPoint(Vec2{0.0f, 1.0f});
            item->setTag(i);
            item->setTouchEnabled(true);
            item->addClickEventListener([this, i](engine::Ref*) { clicked_.push_back(i); });
            list_->pushBackCustomItem(item);
        }
        scene_->addChild(list_);
    }

    // A plain pointer; the scene owns the list once it has been added.
    ListView* list_ = nullptr;
    std::vector<int> clicked_;
};

TEST_F(ListViewTest, ItemsStackFromTheTopWithTheMargin)
{
    // 5 x 60 + 4 x 10
    EXPECT_EQ(list_->getInnerContainerSize(), Size(100.0f, 340.0f));
    for (int i = 0; i < 5; ++i) {
        // Each step down is 60 + 10 = 70, so the tops lie at 340, 270, 200, 130 and 60. No frame
        // is stepped first, so the layout has to be current when it is asked for.
        EXPECT_FLOAT_EQ(list_->getItem(static_cast<size_t>(i))->getPositionY(), 340.0f - 70.0f * static_cast<float>(i));
    }
    // The top of the content shows first.
    EXPECT_FLOAT_EQ(list_->getInnerContainerPosition().y, 200.0f - 340.0f);

    Layout* extra = Layout::create();
    extra->setContentSize(Size{100.0f, 30.0f});
    extra->setTag(9);
    list_->insertCustomItem(extra, 1);
    EXPECT_EQ(list_->getItem(1)->getTag(), 9);
    EXPECT_EQ(list_->getItem(2)->getTag(), 1);
    // The extra item adds 30 + 10, making the content 380 high. Item 1 then sits below item 0 (70)
    // and the extra one (40), at 270.
    EXPECT_FLOAT_EQ(list_->getItem(2)->getPositionY(), 380.0f - 70.0f - 40.0f);
    list_->removeItem(1);
    // An index past the end is ignored, so the count below drops just by the extra item.
    list_->removeItem(99);
    EXPECT_EQ(list_->getItems().size(), 5u);
    EXPECT_EQ(list_->getIndex(list_->getItem(4)), 4);
    EXPECT_EQ(list_->getItem(5), nullptr);
    list_->removeAllItems();
    EXPECT_TRUE(list_->getItems().empty());
    // An empty list's content does not shrink to nothing; it keeps at least the size of the view.
    EXPECT_EQ(list_->getInnerContainerSize(), Size(100.0f, 200.0f));
}

TEST_F(ListViewTest, ItemsOutsideTheViewAreNeitherHitNorDrawn)
{
    // Item 3 spans world y -20..40, below the view's bottom edge at 50.
    tap(Vec2{100, 30});
    EXPECT_TRUE(clicked_.empty());
    // With the content offset at -140 and the list at y 50, item 2 spans world y 50..110.
    tap(Vec2{100, 60});
    EXPECT_EQ(clicked_, std::vector<int>{2});

    CountingRenderer renderer;
    Director::getInstance()->setRenderer(&renderer);
    for (size_t i = 0; i < list_->getItems().size(); ++i) {
        auto* item = static_cast<Layout*>(list_->getItem(i));
        // A solid background gives each item triangles to count.
        item->setBackGroundColorType(Layout::BackgroundColorType::Solid);
    }
    Director::getInstance()->drawScene();
    // Saved now because beginFrame zeroes the counter. Items 0 to 2 fill the view exactly, so the
    // lower two add triangles once clipping is off.
    const size_t clipped = renderer.triangles;
    list_->setClippingEnabled(false);
    Director::getInstance()->drawScene();
    EXPECT_GT(renderer.triangles, clipped);
}

TEST_F(ListViewTest, ADragOverAnItemScrollsInsteadOfClickingAndBouncesBack)
{
    list_->setBounceEnabled(true);
    const float top = list_->getInnerContainerPosition().y;
    // Starts on item 0, which spans world y 190..250, so without the scroll taking over this touch
    // would belong to the item.
    input().dispatchTouchBegan(Vec2{100, 230});
    input().dispatchTouchMoved(Vec2{100, 260});
    input().dispatchTouchMoved(Vec2{100, 290});
    input().dispatchTouchEnded(Vec2{100, 290});
    EXPECT_TRUE(clicked_.empty());
    EXPECT_GT(list_->getInnerContainerPosition().y, top);

    // Dragged down past the top: springs back to it.
    list_->jumpToTop();
    input().dispatchTouchBegan(Vec2{100, 230});
    input().dispatchTouchMoved(Vec2{100, 200});
    input().dispatchTouchMoved(Vec2{100, 100});
    input().dispatchTouchEnded(Vec2{100, 100});
    EXPECT_LT(list_->getInnerContainerPosition().y, top);
    // Half a second of frames, enough for the spring to settle exactly on the top position.
    for (int i = 0; i < 30; ++i) {
        frame(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(list_->getInnerContainerPosition().y, top);

    list_->jumpToBottom();
    // At offset 0 the content's lower edge meets the view's lower edge.
    EXPECT_FLOAT_EQ(list_->getInnerContainerPosition().y, 0.0f);
    list_->scrollToTop(0.5f, true);
    // Forty frames last about 0.67 s, comfortably longer than the 0.5 s scroll.
    for (int i = 0; i < 40; ++i) {
        frame(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(list_->getInnerContainerPosition().y, top);
}

} // namespace
