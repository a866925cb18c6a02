/*
 * Exercises the message box in its two forms. The built form shows a scene of its own over the
 * running one and pops it when a button is pressed, while the layout form adds a node to the
 * caller's own tree. In both, the pressed button's tag is the answer: the box writes it to the
 * caller's node and then runs the callback with that node. The box is a single shared instance, so
 * successive shows in a test also check that nothing is left over from the show before.
 */
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/time/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frontend/MyMessageBox.h"
#include "game/services/LayoutLookup.h"
#include "game/text/LanguageManager.h"
#include "tests/game/frontend/EffectFixture.h"

namespace {

class MyMessageBoxTest : public effect_test::EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        parent_ = engine::Node::create();
        scene_->addChild(parent_.get());
        // A value none of the buttons uses, so an untouched tag can be told from an answer.
        parent_->setTag(7);
    }

    void beforeTeardown() override
    {
        // Runs after the scene reference is dropped and before the game state is torn down, so the
        // box goes while the engine it uses is still there.
        game::MyMessageBox::destroyInstanceForTests();
        parent_ = nullptr;
    }

    engine::CallFuncN* recorder()
    {
        // Reads the tag when the callback runs, so the recorded answer shows that the tag was
        // written first.
        return engine::CallFuncN::create([this](engine::Node* node) { answers_.push_back(node->getTag()); });
    }

    static engine::EventDispatcher& input() { return *engine::Director::getInstance()->getEventDispatcher(); }

    // A tap at the widget's centre.
    static void tap(const engine::ui::Widget& widget)
    {
        // The centre is taken in the widget's own space and converted, so the tap lands wherever
        // the box is placed.
        const engine::Size& size = widget.getContentSize();
        const engine::Vec2 centre = widget.convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
        input().dispatchTouchBegan(centre);
        input().dispatchTouchEnded(centre);
        // Press and release come in the same frame; the step then lets the box act on them.
        step(0.02f);
    }

    // Held by the fixture, so the caller's node outlives scene changes during a test.
    engine::RefPtr<engine::Node> parent_;
    std::vector<int> answers_;
};

TEST_F(MyMessageBoxTest, ABuiltBoxHandsThePressedButtonsTagToTheCallerAndPopsItsScene)
{
    game::MyMessageBox* const box = game::MyMessageBox::getInstance();
    struct Case {
        const char* form;
        int expectedTag;
    };
    // The order matters because the box is shared: the single form hides button0, and the last
    // case must bring it back.
    for (const Case& c : {Case{"button0", 0}, Case{"button1", 1}, Case{"single", 0}, Case{"cry1", 1}}) {
        const std::string form = c.form;
        if (form == "single") {
            box->showDialog(parent_.get(), recorder(), "Leave?", "OK");
        } else if (form == "cry1") {
            box->showDialogCry(parent_.get(), recorder(), "Sure?", "NO", "YES");
        } else {
            box->showDialog(parent_.get(), recorder(), "Leave?", "NO", "YES");
        }
        // The box's scene becomes the running one in a later frame, so a step is needed before
        // looking.
        step(0.02f);
        ASSERT_TRUE(box->isShowingScene()) << form;
        EXPECT_NE(engine::Director::getInstance()->getRunningScene(), scene_.get());
        EXPECT_FALSE(box->closeButton->isVisible());
        // In the two-button forms button0 answers 0 and button1 answers 1; the single button
        // answers 0.
        engine::ui::Button* const pressed =
            form == "single" ? box->singleButton : (c.expectedTag == 0 ? box->button0 : box->button1);
        EXPECT_TRUE(pressed->isVisible());
        // Checks both directions at once: button0 is hidden for the single form and shown for the
        // others.
        EXPECT_EQ(form == "single", !box->button0->isVisible()) << form;
        tap(*pressed);
        // The tap already stepped a frame; this one lets the popped scene give way to the
        // caller's.
        step(0.02f);
        EXPECT_FALSE(box->isShowingScene()) << form;
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene_.get());
        ASSERT_FALSE(answers_.empty()) << form;
        EXPECT_EQ(answers_.back(), c.expectedTag) << form;
        // The answer also stays on the caller's node after the callback has run.
        EXPECT_EQ(parent_->getTag(), c.expectedTag);
    }
    // One answer for each case, so no press ran its callback twice.
    EXPECT_EQ(answers_.size(), 4u);
}

TEST_F(MyMessageBoxTest, WithoutACallbackTheBoxStillClosesAndLeavesTheTagAlone)
{
    game::MyMessageBox* const box = game::MyMessageBox::getInstance();
    box->showDialog(parent_.get(), nullptr, "Hello", "NO", "YES");
    step(0.02f);
    // This button would answer 1, so the 7 still found below shows that without a callback the tag
    // is not written.
    tap(*box->button1);
    step(0.02f);
    EXPECT_FALSE(box->isShowingScene());
    EXPECT_EQ(parent_->getTag(), 7);
}

TEST_F(MyMessageBoxTest, TheBoxSwallowsTouchesOnlyWhileItIsUpHoweverOftenItWasShown)
{
    int reached = 0;
    engine::EventListenerTouchOneByOne* const below = engine::EventListenerTouchOneByOne::create();
    // Counts a touch that reaches it and returns false, so it does not claim the touch itself.
    below->onTouchBegan = [&reached](engine::Touch*, engine::Event*) {
        ++reached;
        return false;
    };
    input().addEventListenerWithFixedPriority(below, 5);
    // Taken after the test's own listener is added, so only the box's listeners can raise the
    // count.
    const size_t listenersBefore = input().listenerCount();
    game::MyMessageBox* const box = game::MyMessageBox::getInstance();
    // Three shows would leave three listeners behind if each one added its own and kept it.
    for (int show = 0; show < 3; ++show) {
        box->showDialog(parent_.get(), recorder(), "Again", "OK");
        step(0.02f);
        // A corner point away from the button, so the touch tests the swallowing and does not
        // close the box.
        input().dispatchTouchBegan(engine::Vec2{5.0f, 5.0f});
        input().dispatchTouchEnded(engine::Vec2{5.0f, 5.0f});
        EXPECT_EQ(reached, 0) << show;
        tap(*box->singleButton);
        step(0.02f);
    }
    input().dispatchTouchBegan(engine::Vec2{5.0f, 5.0f});
    input().dispatchTouchEnded(engine::Vec2{5.0f, 5.0f});
    EXPECT_EQ(reached, 1);
    // One listener may stay registered for the shared box, but not one for each show.
    EXPECT_LE(input().listenerCount(), listenersBefore + 1);
}

TEST_F(MyMessageBoxTest, LayoutBoxesOpenInTheCallersNodeAndCloseByTheirButtons)
{
    game::MyMessageBox* const box = game::MyMessageBox::getInstance();
    // The overload with only a parent and a text builds the layout form, inside the caller's node
    // and without a scene change.
    box->showDialog(parent_.get(), "Saved!");
    step(0.02f);
    engine::Node* const shown = box->jsonBox.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getParent(), parent_.get());
    // The high order draws the box over the caller's other children; the count at the end of this
    // test looks for the same number.
    EXPECT_EQ(shown->getLocalZOrder(), 1000);
    auto* const content = game::findWidget<engine::ui::Text>(shown, "lblContent", game::MyMessageBox::kLayoutFile);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getString(), "Saved!");
    // The font name is itself a language string, stored under key 0.
    EXPECT_EQ(content->getFontName(), game::LanguageManager::getInstance()->getStringForKey(0));
    ASSERT_NE(box->yesButton, nullptr);
    EXPECT_EQ(box->yesButton->getTitleText(), "OK");
    // A plain notice has one way out, so the second button is hidden.
    EXPECT_FALSE(box->noButton->isVisible());
    tap(*box->yesButton);
    EXPECT_EQ(box->jsonBox.get(), nullptr);

    // The callback form is answered by either button and closes.
    box->showDialog(parent_.get(), "Buy?", recorder());
    // Note the argument order of this form: text before callback, the reverse of the built form's.
    step(0.02f);
    ASSERT_NE(box->noButton, nullptr);
    tap(*box->noButton);
    step(0.02f);
    EXPECT_EQ(box->jsonBox.get(), nullptr);
    // In the layout form the no button answers 1 and the yes button 0, as the next case shows;
    // this is the reverse of NO and YES in the built form.
    EXPECT_EQ(answers_, (std::vector<int>{1}));

    // The close-box form: the pressed button's layout tag, then the callback.
    box->showDialogWithCloseBox(parent_.get(), recorder(), "Done", "unused");
    step(0.02f);
    ASSERT_NE(box->yesButton, nullptr);
    tap(*box->yesButton);
    step(0.02f);
    EXPECT_EQ(box->jsonBox.get(), nullptr);
    EXPECT_EQ(answers_, (std::vector<int>{1, 0}));

    // Without buttons the owner removes it; a new show replaces an open one.
    box->showDialogWithoutButton(parent_.get(), "Wait...");
    // The second show comes in the same frame as the first, so the replacement must not depend on
    // a step in between.
    box->showDialogWithoutButton(parent_.get(), "Wait...");
    step(0.02f);
    int open = 0;
    for (engine::Node* const child : parent_->getChildren()) {
        // Counts only children at the box's order, so other nodes under the parent do not matter.
        open += child->getLocalZOrder() == 1000 ? 1 : 0;
    }
    EXPECT_EQ(open, 1);
}

} // namespace
