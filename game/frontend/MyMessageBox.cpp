/*
 * Shows modal messages in two ways and reports the pressed button by setting its tag on the
 * caller's node and running an action there. The built box reuses children made once in init(): a
 * show hides them, pushes a scene holding the box, then reveals the pieces it needs, and result()
 * answers and pops that scene. The layout box is loaded afresh by openLayoutBox() for each show,
 * and its touch handlers close it before they answer. Both ways share parentNode, so the latest
 * show that sets it decides who is answered.
 */
#include "game/frontend/MyMessageBox.h"

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Action.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/text/LanguageManager.h"

namespace game {

// This strong reference keeps the box alive between shows, when no scene holds it.
engine::RefPtr<MyMessageBox> MyMessageBox::m_mySingleton;

namespace {
constexpr float kContentFontSize = 25.0f;
constexpr float kButtonFontSize = 40.0f;
constexpr float kLayoutTitleSize = 30.0f;
constexpr int kLayoutDepth = 1000;
constexpr int kTouchPriority = 1;
const engine::Color3B kBlack{0, 0, 0};
const engine::Size kLayoutTextArea{600.0f, 500.0f};

// String 0 of the language table is the name of the font, not a text to show.
std::string textFont() { return LanguageManager::getInstance()->getStringForKey(0); }
} // namespace

MyMessageBox* MyMessageBox::getInstance()
{
    if (m_mySingleton == nullptr) {
        // create() returns an autoreleased object; storing it in the RefPtr is what keeps it
        // beyond the current pool.
        m_mySingleton = create();
    }
    return m_mySingleton.get();
}

MyMessageBox* MyMessageBox::create()
{
    return engine::createAutoreleased<MyMessageBox>();
}

void MyMessageBox::destroyInstanceForTests()
{
    if (m_mySingleton != nullptr) {
        // A scene that still has the box as a child would hold its own reference, so the box is
        // detached before the singleton lets go.
        m_mySingleton->removeFromParentAndCleanup(true);
    }
    m_mySingleton = nullptr;
}

MyMessageBox::~MyMessageBox()
{
    // The listener's lambdas hold a plain this pointer and it is registered by priority, not
    // through a node, so it has to leave the dispatcher before the box is gone.
    if (touchListener_ != nullptr) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    }
}

// Creates every piece of the built box once and leaves it visible; the show methods hide what they
// do not use. The background is added first so that the texts and buttons draw over it.
bool MyMessageBox::init()
{
    if (!Layer::init()) {
        return false;
    }
    winSize = engine::Director::getInstance()->getWinSize();
    const float w = winSize.width;
    const float h = winSize.height;
    background = engine::Sprite::createWithSpriteFrameName("inventoryInformationBackground.png");
    background->setPosition(engine::Vec2{w / 2, h / 2});
    addChild(background);
    jsonBox = nullptr;
    parentNode = nullptr;
    callback = nullptr;
    const std::string font = textFont();
    engine::log("fontName: %s", font.c_str());

    contentLabel = engine::Label::createWithTTF("message", font, kContentFontSize);
    contentLabel->setPosition(engine::Vec2{w / 2, h / 2 + 20});
    addChild(contentLabel);

    button0 = makeImageButton("backButtonBase.png", 0, engine::Vec2{w / 2 + 130, h / 2 - 135});
    button0Label = makeButtonLabel(button0, 5.0f, nullptr);
    // The background must already be placed, because the close button hangs on its corner: with a
    // box reaching to (500, 400) the button sits at (480, 396).
    const engine::Rect box = background->getBoundingBox();
    // Tag 1 is also the tag of button1, so the caller gets the same answer from either; tag 0 is
    // shared in the same way by button0 and singleButton.
    closeButton = makeImageButton("closeButton.png", 1,
                                  engine::Vec2{box.getMaxX() - 20.0f, box.getMaxY() - 4.0f});
    button1 = makeImageButton("equipButtonBase.png", 1, engine::Vec2{w / 2 - 140, h / 2 - 135});
    button1Label = makeButtonLabel(button1, 5.0f, &kBlack);
    singleButton = makeImageButton("backButtonBase.png", 0, engine::Vec2{w / 2, h / 2 - 120});
    singleButtonLabel = makeButtonLabel(singleButton, -6.0f, &kBlack);
    return true;
}

engine::ui::Button* MyMessageBox::makeImageButton(const char* frame, int tag, const engine::Vec2& position)
{
    // One frame serves as both the normal and the pressed picture, and the tag set below is what
    // result() later hands to the caller.
    engine::ui::Button* const button =
        engine::ui::Button::create(frame, frame, "", engine::ui::TextureResType::Plist);
    button->setTag(tag);
    button->setPosition(position);
    onClick(button, [this, button] { result(button); });
    addChild(button);
    return button;
}

// The label becomes a child of the box, not of the button. It takes the button's position once, so
// the button must be placed beforehand, and hiding the button does not hide its label. A null
// colour leaves the label's default.
engine::Label* MyMessageBox::makeButtonLabel(engine::ui::Button* button, float up, const engine::Color3B* color)
{
    engine::Label* const label = engine::Label::createWithTTF("button", textFont(), kButtonFontSize);
    if (color != nullptr) {
        label->setColor(*color);
    }
    label->setPosition(button->getPosition() + engine::Vec2{0.0f, up});
    addChild(label);
    return label;
}

bool MyMessageBox::onTouchBegan(engine::Touch*, engine::Event*)
{
    engine::log("MessageBox touch began.");
    // Returning true claims the touch, and with swallowing on it does not travel on to listeners
    // behind this one.
    return true;
}

void MyMessageBox::onTouchMoved(engine::Touch*, engine::Event*) {}
void MyMessageBox::onTouchEnded(engine::Touch*, engine::Event*) {}

// The node passed in is not used: the box goes into a new scene pushed over the current one.
// Callers record the parent to answer themselves.
void MyMessageBox::addItToParent(engine::Node*)
{
    // A node can have only one parent, so the box leaves the scene of an earlier show first.
    // Cleanup is off because the same children are used again.
    removeFromParentAndCleanup(false);
    engine::Scene* const scene = engine::Scene::create();
    scene->addChild(this);
    boxScene_ = scene;
    engine::Director* const director = engine::Director::getInstance();
    director->pushScene(scene);
    // One listener for the box whatever the number of shows: a second show replaces it.
    engine::EventDispatcher* const dispatcher = director->getEventDispatcher();
    if (touchListener_ != nullptr) {
        dispatcher->removeEventListener(touchListener_.get());
    }
    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    dispatcher->addEventListenerWithFixedPriority(touchListener_.get(), kTouchPriority);
}

// Hides the pieces and frees nothing, so they can be shown again. The close button is not in the
// list; the show methods of the built box hide it themselves.
void MyMessageBox::removeUsedAsset()
{
    for (engine::Node* const node : {static_cast<engine::Node*>(contentLabel), static_cast<engine::Node*>(button0Label),
                                     static_cast<engine::Node*>(button1Label),
                                     static_cast<engine::Node*>(singleButtonLabel), static_cast<engine::Node*>(button0),
                                     static_cast<engine::Node*>(button1), static_cast<engine::Node*>(singleButton)}) {
        node->setVisible(false);
    }
}

// Only hides the texts and buttons. The pushed scene and the touch listener stay until result()
// runs.
void MyMessageBox::close()
{
    removeUsedAsset();
}

void MyMessageBox::answer(engine::Node* parent, int tag, const engine::FiniteTimeAction* action)
{
    // The parent may have been destroyed while the box was up, which turns the weak pointer null.
    // With either one missing nothing happens, and the tag stays as it was.
    if (parent == nullptr || action == nullptr) {
        return;
    }
    // The tag is set before the action starts, so a callback inside the action can read which
    // button was pressed.
    parent->setTag(tag);
    parent->runAction(action->clone());
}

// Ends a show of the built box: drops the listener, answers the parent, then leaves the scene. The
// local reference holds the box through all of it, even if the popped scene was its last owner.
void MyMessageBox::result(engine::Ref* sender)
{
    auto* const pressed = dynamic_cast<engine::Node*>(sender);
    // The box leaves with its scene: its listener goes with it, so shows do not pile listeners up.
    engine::RefPtr<MyMessageBox> keep(this);
    if (touchListener_ != nullptr) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
        touchListener_ = nullptr;
    }
    // A sender that is not a node has no tag to give, so no answer is sent, but the box still
    // closes.
    if (pressed != nullptr) {
        answer(parentNode.get(), pressed->getTag(), callback.get());
    }
    // Pops only while the box's own scene is the running one; otherwise the pop would take away
    // some other scene.
    if (boxScene_.get() != nullptr && engine::Director::getInstance()->getRunningScene() == boxScene_.get()) {
        engine::Director::getInstance()->popScene();
    }
    boxScene_ = nullptr;
}

void MyMessageBox::showTwoButtons(engine::Node* parent, engine::FiniteTimeAction* action, const char* text,
                                  const char* label0, const char* label1)
{
    // Hiding everything first clears what an earlier show left visible, such as the single button,
    // which this form never touches.
    removeUsedAsset();
    addItToParent(parent);
    // The parent is held weakly, so an open box does not keep it alive, while the action is held
    // strongly until another show replaces it.
    parentNode = parent;
    callback = action;
    contentLabel->setString(text);
    contentLabel->setVisible(true);
    button0->setVisible(true);
    button0Label->setString(label0);
    button0Label->setVisible(true);
    button1->setVisible(true);
    button1Label->setString(label1);
    button1Label->setVisible(true);
    closeButton->setVisible(false);
}

void MyMessageBox::showDialog(engine::Node* parent, engine::FiniteTimeAction* action, const char* text,
                              const char* label0, const char* label1)
{
    showTwoButtons(parent, action, text, label0, label1);
}

void MyMessageBox::showDialogCry(engine::Node* parent, engine::FiniteTimeAction* action, const char* text,
                                 const char* label0, const char* label1)
{
    background->setSpriteFrame("dialogBoxBackgroundReally.png");
    showTwoButtons(parent, action, text, label0, label1);
}

void MyMessageBox::showDialog(engine::Node* parent, engine::FiniteTimeAction* action, const char* text,
                              const char* label)
{
    // The two-button pieces of an earlier show must vanish before the single button appears
    // between their places.
    removeUsedAsset();
    addItToParent(parent);
    parentNode = parent;
    callback = action;
    contentLabel->setString(text);
    contentLabel->setVisible(true);
    singleButton->setVisible(true);
    singleButtonLabel->setString(label);
    singleButtonLabel->setVisible(true);
    closeButton->setVisible(false);
}

// ---- the layout box -------------------------------------------------------------------

engine::Node* MyMessageBox::openLayoutBox(engine::Node* parent, const char* text)
{
    engine::Node* const box = engine::ui::loadLayout(kLayoutFile);
    // Both checks come before the old box is closed, so a failed load or a null parent leaves an
    // open box as it was.
    if (box == nullptr || parent == nullptr) {
        engine::logError("%s: no message box to show", kLayoutFile);
        return nullptr;
    }
    // Only one layout box is up at a time, because jsonBox, yesButton and noButton can describe
    // just one.
    closeLayoutBox();
    const float w = winSize.width;
    const float h = winSize.height;
    // Centres the box across the window: 1000 wide in a window of 1200 starts at x = 100, with its
    // lower edge at 0.
    box->setPosition(engine::Vec2{w / 2 - box->getContentSize().width / 2, 0.0f});
    parent->addChild(box, kLayoutDepth);
    jsonBox = box;
    // A dark backdrop over the whole screen, behind the box.
    engine::Sprite* const backdrop = engine::Sprite::createWithSpriteFrameName("blackSquare.png");
    const engine::Size picture = backdrop->getContentSize();
    if (picture.width > 0 && picture.height > 0) {
        backdrop->setScale(w / picture.width, h / picture.height);
    }
    // These are the box's own coordinates, so half the box's width is the middle of the window:
    // with the numbers above, 100 + 500 = 600.
    backdrop->setPosition(engine::Vec2{box->getContentSize().width / 2, h / 2});
    box->addChild(backdrop, -1);

    auto* const content = findWidget<engine::ui::Text>(box, "lblContent", kLayoutFile);
    if (content != nullptr) {
        content->setFontName(textFont());
        content->setString(text);
    }
    // The namespace is spelled out because inside this class a bare setVisible would find the
    // node's own method and hide the helper.
    game::setVisible(findLayoutNode(box, "sptGem"), false);
    game::setVisible(findLayoutNode(box, "lblPrice"), false);
    // Either button may be missing from the layout; the callers and the helpers below then skip
    // it.
    yesButton = findWidget<engine::ui::Button>(box, "btnYes", kLayoutFile);
    noButton = findWidget<engine::ui::Button>(box, "btnNo", kLayoutFile);
    return box;
}

void MyMessageBox::closeLayoutBox()
{
    // jsonBox is weak and reads null if the parent has already taken the box down with it. The two
    // button pointers are plain and would dangle, so they are cleared in either case.
    if (engine::Node* const box = jsonBox.get()) {
        box->removeFromParentAndCleanup(true);
    }
    jsonBox = nullptr;
    yesButton = nullptr;
    noButton = nullptr;
}

namespace {
// A null title keeps the text from the layout and changes only its size and outline. A button
// without a title label gets no outline.
void styleTitle(engine::ui::Button* button, const char* title)
{
    if (button == nullptr) {
        return;
    }
    if (title != nullptr) {
        button->setTitleText(title);
    }
    button->setTitleFontSize(kLayoutTitleSize);
    if (engine::Label* const label = button->getTitleLabel()) {
        GameManager::getInstance()->setFontSize(label, kLayoutTitleSize);
        label->enableOutline(engine::Color4B{255, 255, 255, 255}, 3);
    }
}

// The handler is called for every phase of a touch, not just the last, so each handler has to test
// for Ended itself.
void onTouchEnd(engine::ui::Button* button, std::function<void(engine::Ref*, engine::ui::TouchEventType)> handler)
{
    if (button != nullptr) {
        button->setTouchEnabled(true);
        button->addTouchEventListener(std::move(handler));
    }
}
} // namespace

void MyMessageBox::showDialog(engine::Node* parent, const char* text, engine::FiniteTimeAction* action)
{
    if (openLayoutBox(parent, text) == nullptr) {
        return;
    }
    // Recorded only after the box has opened, so a failed show does not redirect the answer of a
    // box that is still up.
    parentNode = parent;
    layoutBoxCallback_ = action;
    styleTitle(yesButton, nullptr);
    styleTitle(noButton, nullptr);
    // Either button answers (its tag) and closes the box, so it never stays up unanswerable.
    onTouchEnd(yesButton, [this](engine::Ref* s, engine::ui::TouchEventType e) { resultFromSel(s, e); });
    onTouchEnd(noButton, [this](engine::Ref* s, engine::ui::TouchEventType e) { resultFromSel(s, e); });
}

// Notice with a single OK button that closes the box and answers nobody, so neither a parent to
// answer nor an action is stored.
void MyMessageBox::showDialog(engine::Node* parent, const char* text)
{
    engine::Node* const box = openLayoutBox(parent, text);
    if (box == nullptr) {
        return;
    }
    if (auto* const content = findWidget<engine::ui::Text>(box, "lblContent", kLayoutFile)) {
        content->setTextAreaSize(kLayoutTextArea);
    }
    styleTitle(yesButton, "OK");
    onTouchEnd(yesButton, [this](engine::Ref* s, engine::ui::TouchEventType e) { messageBoxClosed(s, e); });
    game::setVisible(noButton, false);
}

// With both buttons hidden the player cannot dismiss this box; it stays until another layout box
// opens or its node is removed from the parent.
void MyMessageBox::showDialogWithoutButton(engine::Node* parent, const char* text)
{
    engine::Node* const box = openLayoutBox(parent, text);
    if (box == nullptr) {
        return;
    }
    if (auto* const content = findWidget<engine::ui::Text>(box, "lblContent", kLayoutFile)) {
        content->setTextAreaSize(kLayoutTextArea);
    }
    game::setVisible(yesButton, false);
    game::setVisible(noButton, false);
}

// Turns the two-button layout into OK plus a corner close button. The second text is ignored. Both
// buttons share one handler, and the tag tells the parent which was pressed.
void MyMessageBox::showDialogWithCloseBox(engine::Node* parent, engine::FiniteTimeAction* action, const char* text,
                                          const char*)
{
    engine::Node* const box = openLayoutBox(parent, text);
    if (box == nullptr) {
        return;
    }
    parentNode = parent;
    closeBoxCallback = action;
    if (engine::Node* const content = findLayoutNode(box, "lblContent")) {
        content->setPosition(content->getPosition() + engine::Vec2{0.0f, -30.0f});
    }
    if (yesButton != nullptr) {
        styleTitle(yesButton, "OK");
        yesButton->setPosition(yesButton->getPosition() + engine::Vec2{100.0f, 0.0f});
        onTouchEnd(yesButton, [this](engine::Ref* s, engine::ui::TouchEventType e) { messageBoxWithCloseClosed(s, e); });
    }
    if (noButton != nullptr) {
        // The "no" button becomes the close button: new picture, fixed place in its own parent's
        // coordinates, and no title over the picture.
        noButton->loadTextureNormal("closeButton.png", engine::ui::TextureResType::Plist);
        noButton->setPosition(engine::Vec2{790.0f, 490.0f});
        noButton->setTitleText("");
        onTouchEnd(noButton, [this](engine::Ref* s, engine::ui::TouchEventType e) { messageBoxWithCloseClosed(s, e); });
    }
}

void MyMessageBox::messageBoxClosed(engine::Ref*, engine::ui::TouchEventType event)
{
    if (event == engine::ui::TouchEventType::Ended) {
        closeLayoutBox();
    }
}

void MyMessageBox::resultFromSel(engine::Ref* sender, engine::ui::TouchEventType event)
{
    if (event != engine::ui::TouchEventType::Ended) {
        return;
    }
    const auto* const pressed = dynamic_cast<engine::Node*>(sender);
    // The tag is read while the button surely exists, as closing the box removes the button too. A
    // sender that is not a node counts as 0.
    const int tag = pressed != nullptr ? pressed->getTag() : 0;
    // The local reference keeps the action alive while the member is emptied, so this callback is
    // used for one answer only.
    engine::RefPtr<engine::FiniteTimeAction> action = layoutBoxCallback_;
    layoutBoxCallback_ = nullptr;
    closeLayoutBox();
    answer(parentNode.get(), tag, action.get());
}

void MyMessageBox::messageBoxWithCloseClosed(engine::Ref* sender, engine::ui::TouchEventType event)
{
    if (event != engine::ui::TouchEventType::Ended) {
        return;
    }
    const auto* const pressed = dynamic_cast<engine::Node*>(sender);
    const int tag = pressed != nullptr ? pressed->getTag() : 0;
    // The box closes before the parent is answered, so the action starts with the parent's node
    // free of it.
    closeLayoutBox();
    answer(parentNode.get(), tag, closeBoxCallback.get());
}

} // namespace game
