/*
 * Loads a small layout from JSON text into a running scene and checks how widgets are found in it
 * by path or bare name, what is logged when a lookup fails, and how clicks and null widgets are
 * handled. The fixture resets the director and loads a fresh tree for every test. Taps are sent
 * through the director's event dispatcher, so a click has to travel the same way as a real touch
 * before it reaches the handler.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/services/LayoutLookup.h"

using engine::Director;
using engine::Vec2;
using engine::ui::Button;

namespace {

// "ok" exists twice: under the panel and as a nested tile's child.
constexpr const char* kLayout = R"({"size": [640, 1136], "children": [
    {"kind": "Button", "name": "block", "size": [640, 1136], "position": [320, 568]},
    {"kind": "Layout", "name": "panel", "size": [400, 300], "position": [120, 400], "children": [
        {"kind": "Button", "name": "ok", "size": [100, 50], "position": [100, 50]},
        {"kind": "Text", "name": "label", "text": "hi"},
        {"kind": "Node", "name": "tile", "children": [{"kind": "Sprite", "name": "hero"}]}]}]})";

class LayoutLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, so that the scene, the tree and the dispatcher used by tap belong
        // to a new director.
        Director::resetInstance();
        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_.get());
        root_ = engine::ui::loadLayoutFromText(kLayout, "Test.csb");
        scene_->addChild(root_);
        // A frame of zero length gets the scene running before a test sends touches, without
        // advancing time.
        Director::getInstance()->stepFrame(0.0f, false);
    }
    void TearDown() override
    {
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }
    // Sends a press and a lift with no move between them; giving two different points stands for a
    // finger that left the widget.
    void tap(const Vec2& down, const Vec2& up)
    {
        auto& input = *Director::getInstance()->getEventDispatcher();
        input.dispatchTouchBegan(down);
        input.dispatchTouchEnded(up);
    }

    engine::RefPtr<engine::Scene> scene_;
    // Borrowed: the scene holds the tree as its child, so this pointer is good only while scene_
    // lives.
    engine::Node* root_ = nullptr;
};

TEST_F(LayoutLookupTest, FindsByPathOrNameAndLogsOneLineOtherwise)
{
    const struct {
        const char* path;
        bool found;
        const char* logged;  // the one line, or "" for none
    } cases[] = {
        {"panel/ok", true, ""},
        {"block", true, ""},
        {"hero", false, "Test.csb: widget hero is a Sprite"},  // found depth first, but not a button
        {"panel/missing", false, "Test.csb: no widget panel/missing"},
        {"missing", false, "Test.csb: no widget missing"},
        {"tile/hero", false, "Test.csb: no widget tile/hero"},  // a path names every step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case, so the count of lines below covers one lookup only.
        const engine::ScopedLogCapture log;
        Button* button = game::findWidget<Button>(root_, c.path, "Test.csb");
        EXPECT_EQ(button != nullptr, c.found);
        if (*c.logged == '\0') {
            EXPECT_TRUE(log.lines().empty());
        } else {
            // Stops the test on a wrong count, because the next line reads the first entry.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        }
    }
    // A bare name reaches a nested node; the typed cast keeps what fits.
    EXPECT_NE(game::findWidget<engine::Sprite>(root_, "hero", "Test.csb"), nullptr);
    // The bare name and the full path must lead to the very same node, not just to two nodes of
    // the same type.
    EXPECT_EQ(game::findWidget<engine::ui::Text>(root_, "label", "Test.csb"),
              game::findLayoutNode(root_, "panel/label"));
    // A null root is treated like a widget that isn't there: null comes back, and the usual line
    // is logged under the given layout name.
    const engine::ScopedLogCapture log;
    EXPECT_EQ(game::findWidget<Button>(nullptr, "ok", "Gone.csb"), nullptr);
    EXPECT_TRUE(log.contains("Gone.csb: no widget ok"));
}

TEST_F(LayoutLookupTest, OnClickFiresWhenATouchEndsOnTheWidgetAndNullIsHarmless)
{
    int clicks = 0;
    Button* ok = game::findWidget<Button>(root_, "panel/ok", "Test.csb");
    game::onClick(ok, [&clicks] { ++clicks; });
    // panel lower left (120, 400) + (100, 50): the button's centre.
    tap(Vec2{220, 450}, Vec2{220, 450});
    EXPECT_EQ(clicks, 1);
    // The button covers x 170 to 270 and y 425 to 475, so (20, 20) is well outside it.
    tap(Vec2{220, 450}, Vec2{20, 20});  // dragged off before lifting: no click
    EXPECT_EQ(clicks, 1);

    // The null-safe family: a screen whose layout lacks widgets goes on.
    game::onClick(nullptr, [&clicks] { ++clicks; });
    // The casts name the label type, which a bare nullptr would leave open between Text and
    // TextBMFont.
    game::setText(static_cast<engine::ui::Text*>(nullptr), "x");
    game::setText(static_cast<engine::ui::TextBMFont*>(nullptr), "x");
    game::setVisible(nullptr, false);
    auto* label = game::findWidget<engine::ui::Text>(root_, "label", "Test.csb");
    game::setText(label, "WAVE 3");
    EXPECT_EQ(label->getString(), "WAVE 3");
    EXPECT_EQ(clicks, 1);
}

} // namespace
