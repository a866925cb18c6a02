/*
 * Turns the dispatcher's touch callbacks into widget behaviour: a press is claimed or refused, the
 * highlight follows the finger, the handlers are called and the phases are reported to ancestor
 * widgets. init builds the listener, onEnter registers it and the destructor removes it. An
 * ancestor may take a touch over through cancelCurrentTouch; until the next press
 * touchTakenByAncestor_ then mutes this widget's touch and click handlers, while the phases still
 * travel up.
 */
#include "engine/ui/Widget.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine::ui {

Widget* Widget::create()
{
    return createAutoreleased<Widget>();
}

Widget::Widget() = default;

Widget::~Widget()
{
    // The listener is null when init never ran or failed early.
    if (touchListener_ && touchListener_->isRegistered()) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    }
}

bool Widget::init()
{
    if (!Node::init()) {
        return false;
    }
    // Positions name a widget's centre; a widget's opacity and tint reach its own pictures and
    // title (and its children: a panel fades as a whole).
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    touchListener_ = EventListenerTouchOneByOne::create();
    // setSwallowTouches can only store its value before the listener exists, so that value is
    // passed on here.
    touchListener_->setSwallowTouches(swallowTouches_);
    // The listener may outlive the widget inside the dispatcher for a moment: hold it weakly.
    const WeakPtr<Widget> self(this);
    touchListener_->onTouchBegan = [self](Touch* touch, Event*) {
        Widget* widget = self.get();
        if (widget == nullptr || touch == nullptr) {
            return false;
        }
        // A strong reference for the length of the call: a handler may remove the widget from its
        // parent, and onTouchBegan still uses its members afterwards.
        const RefPtr<Widget> keep(widget);
        return widget->onTouchBegan(*touch);
    };
    touchListener_->onTouchMoved = [self](Touch* touch, Event*) {
        if (Widget* widget = self.get(); widget != nullptr && touch != nullptr) {
            const RefPtr<Widget> keep(widget);
            widget->onTouchMoved(*touch);
        }
    };
    touchListener_->onTouchEnded = [self](Touch* touch, Event*) {
        if (Widget* widget = self.get(); widget != nullptr && touch != nullptr) {
            const RefPtr<Widget> keep(widget);
            widget->onTouchEnded(*touch);
        }
    };
    touchListener_->onTouchCancelled = [self](Touch* touch, Event*) {
        if (Widget* widget = self.get(); widget != nullptr && touch != nullptr) {
            const RefPtr<Widget> keep(widget);
            widget->onTouchCancelled(*touch);
        }
    };
    return true;
}

void Widget::onEnter()
{
    Node::onEnter();
    // Registered once; a cleanup may have dropped it, so check on every entry.
    if (touchListener_ && !touchListener_->isRegistered()) {
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(),
                                                                                              this);
    }
}

void Widget::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (!enabled_) {
        // Written directly, not through setHighlighted, so that onPressStateChanged runs once for
        // this change and not twice.
        highlighted_ = false;
    }
    onPressStateChanged();
}

void Widget::setBright(bool bright)
{
    if (bright_ == bright) {
        return;
    }
    bright_ = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow)
{
    swallowTouches_ = swallow;
    if (touchListener_) {
        touchListener_->setSwallowTouches(swallow);
    }
}

Rect Widget::getWorldRect() const
{
    const Size& size = getContentSize();
    // The box grows with rotation: a 100 x 100 widget turned by 45 degrees gives one about 141
    // wide and high.
    return getNodeToWorldTransform().applyToRect(Rect(0.0f, 0.0f, size.width, size.height));
}

Rect Widget::getLocalHitRect() const
{
    const Size& size = getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height);
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    // The point is brought into node space, so the plain rectangle test also holds for a rotated
    // or scaled widget.
    if (!getLocalHitRect().containsPoint(convertToNodeSpace(worldPoint))) {
        return false;
    }
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        const auto* widget = dynamic_cast<const Widget*>(node);
        // Plain nodes and widgets that don't clip put no limit on the touch. A list item scrolled
        // out of its clipping ancestor is not hit, even where its own rect contains the point.
        if (widget == nullptr || !widget->isClippingChildren()) {
            continue;
        }
        // The clip area is the ancestor's content rect, not its getLocalHitRect, which a subclass
        // may define differently.
        const Size& clipSize = widget->getContentSize();
        if (!Rect(0.0f, 0.0f, clipSize.width, clipSize.height).containsPoint(widget->convertToNodeSpace(worldPoint))) {
            return false;
        }
    }
    return true;
}

bool Widget::isVisibleInTree() const
{
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Widget::canTakeTouchAt(const Vec2& worldPoint) const
{
    // The two flags come first, so the walks up the tree are skipped for widgets that can't take
    // touches anyway.
    return touchEnabled_ && enabled_ && isVisibleInTree() && hitTest(worldPoint);
}

bool Widget::onTouchBegan(Touch& touch)
{
    // Reset before the press can be refused; a takeover left from the previous touch would
    // otherwise mute this one.
    touchTakenByAncestor_ = false;
    touchBeganPosition_ = touch.getLocation();
    if (!canTakeTouchAt(touchBeganPosition_)) {
        return false;
    }
    setHighlighted(true);
    fireTouchEvent(TouchEventType::Began);
    // The own handler hears Began before the ancestors do.
    propagateToAncestor(TouchEventType::Began, touch);
    return true;
}

void Widget::onTouchMoved(Touch& touch)
{
    touchMovePosition_ = touch.getLocation();
    if (!touchTakenByAncestor_) {
        // Sliding off the widget drops the highlight and sliding back restores it. enabled_ is
        // tested again because a handler may have disabled the widget during the touch.
        setHighlighted(enabled_ && hitTest(touchMovePosition_));
        fireTouchEvent(TouchEventType::Moved);
    }
    propagateToAncestor(TouchEventType::Moved, touch);
}

void Widget::onTouchEnded(Touch& touch)
{
    touchEndPosition_ = touch.getLocation();
    if (touchTakenByAncestor_) {
        // The ancestor that took over still needs the release, but this widget's handler already
        // got Canceled and must get neither Ended nor a click.
        propagateToAncestor(TouchEventType::Ended, touch);
        return;
    }
    // Decided before any handler runs, since a handler may move, hide or disable the widget.
    // Visibility is tested separately because hitTest ignores it.
    const bool inside = enabled_ && isVisibleInTree() && hitTest(touchEndPosition_);
    setHighlighted(false);
    propagateToAncestor(TouchEventType::Ended, touch);
    fireTouchEvent(TouchEventType::Ended);
    // A release outside still fires Ended but no click. The click comes last, after Ended.
    if (inside) {
        fireClick();
    }
}

void Widget::onTouchCancelled(Touch& touch)
{
    setHighlighted(false);
    // After a takeover cancelCurrentTouch has already sent Canceled, so a second one is held back.
    if (!touchTakenByAncestor_) {
        fireTouchEvent(TouchEventType::Canceled);
    }
    propagateToAncestor(TouchEventType::Canceled, touch);
}

void Widget::cancelCurrentTouch()
{
    if (touchTakenByAncestor_) {
        return;
    }
    // Set before the handler runs, so a repeated call, even from inside that handler, returns at
    // once and Canceled fires only once.
    touchTakenByAncestor_ = true;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::Canceled);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget& sender, Touch& touch)
{
    // Plain widgets pass it on: the scroll view may sit further up (a panel inside a list item).
    forwardToAncestor(type, sender, touch);
}

void Widget::forwardToAncestor(TouchEventType type, Widget& sender, Touch& touch)
{
    for (Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            // Only the nearest widget ancestor is called, and its interceptTouchEvent decides
            // whether the phase goes further. The sender stays the widget that was touched, so an
            // ancestor can call cancelCurrentTouch on it.
            widget->interceptTouchEvent(type, sender, touch);
            return;
        }
    }
}

void Widget::propagateToAncestor(TouchEventType type, Touch& touch)
{
    // Only the touched widget's own flag counts; ancestors pass the phase on through
    // forwardToAncestor, which does not look at theirs.
    if (propagateTouchEvents_) {
        forwardToAncestor(type, *this, touch);
    }
}

void Widget::fireTouchEvent(TouchEventType type)
{
    if (touchCallback_) {
        // Copy: the handler may replace its own callback or remove the widget.
        const TouchCallback callback = touchCallback_;
        callback(this, type);
    }
}

void Widget::fireClick()
{
    if (clickCallback_) {
        // Copied for the same reason as in fireTouchEvent.
        const ClickCallback callback = clickCallback_;
        callback(this);
    }
}

} // namespace engine::ui
