#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
} // namespace engine

namespace engine::ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

// Base of every widget: a node that takes the single touch through a
// scene-graph listener, so it follows draw order and the node's pause.
class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    bool init() override;

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }
    // A swallowing widget keeps a touch it claims from everything below it (the default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Hands this widget's touches up to a scrolling ancestor so a drag over a button scrolls.
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // The world point lies in the content rect and in every clipping ancestor's rect.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The area that takes touches, in node space: the content rect unless a widget says otherwise.
    virtual Rect getLocalHitRect() const;
    // This widget and all its ancestors are visible.
    bool isVisibleInTree() const;
    // Whether a touch beginning at the world point would be claimed.
    bool canTakeTouchAt(const Vec2& worldPoint) const;
    // Content rect in world space (axis-aligned box).
    Rect getWorldRect() const;
    // Clipping widgets limit their children's drawing and hit tests to their rect.
    virtual bool isClippingChildren() const { return false; }

    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // A scrolling ancestor takes over the touch: it ends as cancelled here, with no click.
    void cancelCurrentTouch();
    // Called with a descendant's touch phases while it propagates them.
    virtual void interceptTouchEvent(TouchEventType type, Widget& sender, Touch& touch);

    void onEnter() override;
    const char* getDescription() const override { return "Widget"; }

    // Visible for the hit-rules of scripted clicks (and tests).
    EventListenerTouchOneByOne* getTouchListener() const { return touchListener_.get(); }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Widget();
    ~Widget() override;

    virtual bool onTouchBegan(Touch& touch);
    virtual void onTouchMoved(Touch& touch);
    virtual void onTouchEnded(Touch& touch);
    virtual void onTouchCancelled(Touch& touch);
    // Look changes of subclasses (pressed picture, disabled picture).
    virtual void onPressStateChanged() {}
    void setHighlighted(bool highlighted);
    void fireTouchEvent(TouchEventType type);
    void fireClick();
    void propagateToAncestor(TouchEventType type, Touch& touch);
    void forwardToAncestor(TouchEventType type, Widget& sender, Touch& touch);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool touchTakenByAncestor_ = false;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> touchListener_;
};

} // namespace engine::ui
