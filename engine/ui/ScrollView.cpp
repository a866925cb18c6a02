/*
 * Moves one inner container behind a clipped view, by finger, by jump or by timed glide. Touches
 * on the view itself arrive through the onTouch methods and touches on child widgets through
 * interceptTouchEvent(); both feed beginDrag(), dragTo() and endDrag(). Glides run in update() and
 * stop as soon as a drag or jump clears autoScrolling_. Positions are those of the container's
 * bottom-left corner with y up, so the top of the content shows at the lowest y and the bottom at
 * 0.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine::ui {

ScrollView* ScrollView::create()
{
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init()
{
    if (!Layout::init()) {
        return false;
    }
    inner_ = Layout::create();
    if (!inner_) {
        return false;
    }
    // The position limits and relayoutInner() count on the position being the bottom-left corner.
    inner_->setAnchorPoint(Vec2{0.0f, 0.0f});
    // Called on Node by name, because this class's own addChild() would put the container into
    // itself.
    Node::addChild(inner_.get(), 0);
    setTouchEnabled(true);
    setClippingEnabled(true);
    return true;
}

const Size& ScrollView::getInnerContainerSize() const
{
    return inner_->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return inner_->getPosition();
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    // Kept as asked for, before fitting, so the container can shrink again with the view. A
    // request of 80 in a view of 100 gives 100, and 80 once the view drops to 60.
    requestedInnerSize_ = size;
    relayoutInner(getContentSize());
}

void ScrollView::setContentSize(const Size& size)
{
    // A copy taken before the base class stores the new size; relayoutInner() needs the old height
    // to find where the content's top was.
    const Size oldView = getContentSize();
    Layout::setContentSize(size);
    if (inner_) {
        relayoutInner(oldView);
    }
}

void ScrollView::relayoutInner(const Size& oldView)
{
    const Size& view = getContentSize();
    const Size old = inner_->getContentSize();
    const Size fitted{std::max(requestedInnerSize_.width, view.width),
                      std::max(requestedInnerSize_.height, view.height)};
    // Keep the content's top edge where the viewer saw it.
    const float fromTop = (oldView.height - old.height) - inner_->getPositionY();
    // The new size has to be set before the position, because clampPosition() reads it.
    inner_->setContentSize(fitted);
    // With a view of 100, a container of 300 at y -150 has its top 50 above the view, so fromTop
    // is -50. Growing it to 400 gives 100 - 400 + 50 = -250, and the top is still 50 above.
    inner_->setPosition(clampPosition(Vec2{inner_->getPositionX(), view.height - fitted.height - fromTop}));
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    // Takes the position as given, without clamping it to the scroll range.
    inner_->setPosition(position);
}

Vec2 ScrollView::minPosition() const
{
    const Size& view = getContentSize();
    const Size& content = inner_->getContentSize();
    // A view of 100 over content of 300 allows y from -200 to 0. The cap at 0 keeps low from
    // passing high, which std::clamp requires.
    return Vec2{std::min(0.0f, view.width - content.width), std::min(0.0f, view.height - content.height)};
}

Vec2 ScrollView::clampPosition(const Vec2& position) const
{
    const Vec2 low = minPosition();
    return Vec2{std::clamp(position.x, low.x, 0.0f), std::clamp(position.y, low.y, 0.0f)};
}

void ScrollView::jumpToTop()
{
    // Without this, a running glide would overwrite the jump on its next update.
    autoScrolling_ = false;
    inner_->setPosition(Vec2{inner_->getPositionX(), minPosition().y});
}

void ScrollView::jumpToBottom()
{
    autoScrolling_ = false;
    inner_->setPosition(Vec2{inner_->getPositionX(), 0.0f});
}

void ScrollView::jumpToLeft()
{
    autoScrolling_ = false;
    inner_->setPosition(Vec2{0.0f, inner_->getPositionY()});
}

void ScrollView::jumpToRight()
{
    autoScrolling_ = false;
    inner_->setPosition(Vec2{minPosition().x, inner_->getPositionY()});
}

void ScrollView::scrollToTop(float seconds, bool attenuated)
{
    startAutoScroll(Vec2{inner_->getPositionX(), minPosition().y}, seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated)
{
    startAutoScroll(Vec2{inner_->getPositionX(), 0.0f}, seconds, attenuated);
}

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated)
{
    // Moves at once, which also keeps update() from dividing by a zero duration.
    if (seconds <= 0.0f) {
        autoScrolling_ = false;
        inner_->setPosition(target);
        return;
    }
    autoScrolling_ = true;
    // Starts from wherever the container is now, so a new glide can replace a running one midway.
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoSeconds_ = seconds;
    autoElapsed_ = 0.0f;
    autoAttenuated_ = attenuated;
    scheduleUpdate();
}

void ScrollView::update(float dt)
{
    if (!autoScrolling_) {
        // Jumps and drags only clear the flag; the update they leave scheduled is dropped here.
        unscheduleUpdate();
        return;
    }
    autoElapsed_ += dt;
    float t = std::min(1.0f, autoElapsed_ / autoSeconds_);
    if (autoAttenuated_) {
        // Cubic ease-out: halfway through the time, t becomes 1 - 0.125 = 0.875 of the way.
        t = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    }
    inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * t);
    if (autoElapsed_ >= autoSeconds_) {
        // Lands exactly on the target whatever rounding the interpolation left.
        inner_->setPosition(autoTo_);
        autoScrolling_ = false;
        unscheduleUpdate();
    }
}

void ScrollView::beginDrag(const Vec2& location)
{
    // tracking_ means a finger is down; dragging_ means its movement now scrolls the view.
    tracking_ = true;
    dragging_ = false;
    autoScrolling_ = false;
    dragStart_ = location;
    lastDragPoint_ = location;
}

void ScrollView::dragTo(const Vec2& location)
{
    Vec2 delta = location - lastDragPoint_;
    lastDragPoint_ = location;
    if (!scrollsX()) {
        delta.x = 0.0f;
    }
    if (!scrollsY()) {
        delta.y = 0.0f;
    }
    const Vec2 wanted = inner_->getPosition() + delta;
    const Vec2 clamped = clampPosition(wanted);
    if (!bounceEnabled_) {
        inner_->setPosition(clamped);
        return;
    }
    // Beyond an end the content follows the finger at half speed.
    Vec2 position = wanted;
    // Each axis is judged by itself. At y 0, a step of 10 upward wants 10 but clamps to 0, so the
    // container moves only 5.
    if (wanted.x != clamped.x) {
        position.x = inner_->getPositionX() + delta.x * 0.5f;
    }
    if (wanted.y != clamped.y) {
        position.y = inner_->getPositionY() + delta.y * 0.5f;
    }
    inner_->setPosition(position);
}

void ScrollView::endDrag()
{
    tracking_ = false;
    dragging_ = false;
    // Springs back only when the release left the container outside its range.
    const Vec2 clamped = clampPosition(inner_->getPosition());
    if (clamped != inner_->getPosition()) {
        startAutoScroll(clamped, kBounceBackSeconds, true);
    }
}

bool ScrollView::onTouchBegan(Touch& touch)
{
    if (!Layout::onTouchBegan(touch)) {
        return false;
    }
    beginDrag(touch.getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch& touch)
{
    Layout::onTouchMoved(touch);
    if (tracking_) {
        // A touch on the view itself scrolls from its first move; the threshold applies only to
        // touches that began on a child.
        dragging_ = true;
        dragTo(touch.getLocation());
    }
}

void ScrollView::onTouchEnded(Touch& touch)
{
    Layout::onTouchEnded(touch);
    if (tracking_) {
        endDrag();
    }
}

void ScrollView::onTouchCancelled(Touch& touch)
{
    Layout::onTouchCancelled(touch);
    if (tracking_) {
        endDrag();
    }
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget& sender, Touch& touch)
{
    const Vec2 location = touch.getLocation();
    switch (type) {
    case TouchEventType::Began:
        if (isTouchEnabled() && isEnabled()) {
            beginDrag(location);
        }
        break;
    case TouchEventType::Moved:
        if (!tracking_) {
            break;
        }
        if (!dragging_) {
            const Vec2 moved = location - dragStart_;
            // Only movement in the scroll direction counts, so a 40 point sideways swipe on a
            // vertical view leaves the child its press.
            const float along = direction_ == Direction::Vertical     ? std::abs(moved.y)
                                : direction_ == Direction::Horizontal ? std::abs(moved.x)
                                                                      : moved.length();
            if (along <= kScrollThreshold) {
                break;
            }
            // From here on the drag is ours: the child loses its press and its click.
            dragging_ = true;
            sender.cancelCurrentTouch();
        }
        // lastDragPoint_ is still the press point on the first pass, so the content catches up
        // with the finger in one step.
        dragTo(location);
        break;
    case TouchEventType::Ended:
    case TouchEventType::Canceled:
        if (tracking_) {
            endDrag();
        }
        break;
    }
    // An outer scroll view gets them too.
    forwardToAncestor(type, sender, touch);
}

void ScrollView::addChild(Node* child)
{
    // Every addChild() overload forwards to the container, so that what is added scrolls.
    inner_->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    inner_->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    inner_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    inner_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    // Anything not in the container, such as the container itself, is left to the base class.
    if (child != nullptr && child->getParent() == inner_.get()) {
        inner_->removeChild(child, cleanup);
        return;
    }
    Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    // Empties the container but keeps the container itself, which the other methods dereference
    // without a check.
    inner_->removeAllChildren();
}

} // namespace engine::ui
