#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class FiniteTimeAction;
class Label;
class Sprite;
class Touch;
class Event;
namespace ui {
class Button;
class Widget;
enum class TouchEventType;
} // namespace ui
} // namespace engine

namespace game {

// The process-wide modal message box: a box built in code and pushed as a scene of its own
// (one or two buttons, the answer handed back as the caller's tag), or a box loaded from
// "Cobbleking_UI_MessageBox.json" and added into the caller's node. No screen opens it today.
class MyMessageBox : public engine::Layer {
public:
    static MyMessageBox* getInstance();
    static MyMessageBox* create();
    // Drops the singleton (tests only; the game keeps it for good).
    static void destroyInstanceForTests();

    bool init() override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // ---- the built box (its own scene) ----
    void addItToParent(engine::Node* node);
    void removeUsedAsset();
    void close();
    void result(engine::Ref* sender);
    void showDialog(engine::Node* parent, engine::FiniteTimeAction* callback, const char* text, const char* label0,
                    const char* label1);
    void showDialogCry(engine::Node* parent, engine::FiniteTimeAction* callback, const char* text,
                       const char* label0, const char* label1);
    void showDialog(engine::Node* parent, engine::FiniteTimeAction* callback, const char* text, const char* label);

    // ---- the layout box (inside the caller's node) ----
    void showDialog(engine::Node* parent, const char* text, engine::FiniteTimeAction* callback);
    void showDialog(engine::Node* parent, const char* text);
    void showDialogWithoutButton(engine::Node* parent, const char* text);
    void showDialogWithCloseBox(engine::Node* parent, engine::FiniteTimeAction* callback, const char* text,
                                const char* second);
    void messageBoxClosed(engine::Ref* sender, engine::ui::TouchEventType event);
    void resultFromSel(engine::Ref* sender, engine::ui::TouchEventType event);
    void messageBoxWithCloseClosed(engine::Ref* sender, engine::ui::TouchEventType event);

    // Whether the built box's scene is up (tests).
    bool isShowingScene() const { return boxScene_.get() != nullptr; }

    static constexpr const char* kLayoutFile = "Cobbleking_UI_MessageBox.json";

    engine::Size winSize;
    engine::Sprite* background = nullptr;
    engine::WeakPtr<engine::Node> parentNode;
    engine::RefPtr<engine::FiniteTimeAction> callback;
    engine::Label* contentLabel = nullptr;
    engine::Label* button0Label = nullptr;
    engine::Label* button1Label = nullptr;
    engine::ui::Button* button0 = nullptr;
    engine::ui::Button* button1 = nullptr;
    engine::Label* singleButtonLabel = nullptr;
    engine::ui::Button* singleButton = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::WeakPtr<engine::Node> jsonBox;
    engine::ui::Button* yesButton = nullptr;
    engine::ui::Button* noButton = nullptr;
    engine::RefPtr<engine::FiniteTimeAction> closeBoxCallback;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    MyMessageBox() = default;
    ~MyMessageBox() override;

private:
    static engine::RefPtr<MyMessageBox> m_mySingleton;

    engine::ui::Button* makeImageButton(const char* frame, int tag, const engine::Vec2& position);
    engine::Label* makeButtonLabel(engine::ui::Button* button, float up, const engine::Color3B* color);
    void showTwoButtons(engine::Node* parent, engine::FiniteTimeAction* callback, const char* text,
                        const char* label0, const char* label1);
    // Loads the layout box into the parent; null when the file is missing.
    engine::Node* openLayoutBox(engine::Node* parent, const char* text);
    void closeLayoutBox();
    // The parent takes the tag and runs a copy of the action (the action may be answered again).
    static void answer(engine::Node* parent, int tag, const engine::FiniteTimeAction* action);

    engine::WeakPtr<engine::Node> boxScene_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    // The callback of the layout box's callback form, answered by either of its buttons.
    engine::RefPtr<engine::FiniteTimeAction> layoutBoxCallback_;
};

} // namespace game
