/*
 * Keeps a tree of reference-counted nodes and walks it to run lifecycle hooks, convert coordinates
 * and draw. A parent holds one reference to each child, while the child's parent_ is a plain
 * pointer cleared on removal. Adding to a running node enters the child at once; removal exits it,
 * cleans it up if asked and then drops the reference. Order changes only set childrenDirty_, and
 * the next getChildren or visit sorts. Actions, timers and listeners live in managers shared
 * through the Director and are registered by node, so pausing, cleanup and destruction have to
 * reach all three.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/time/Action.h"
#include "engine/time/ActionManager.h"
#include "engine/time/Scheduler.h"

namespace engine {

namespace {

// Shared by every node so a moved child goes behind its new z-equals.
unsigned nextOrderOfArrival()
{
    static unsigned counter = 0;
    return ++counter;
}

// Treats 255 as full strength and rounds down: 128 by 128 is 16384 / 255 = 64, while any value by
// 255 stays unchanged.
uint8_t modulate(uint8_t value, uint8_t by)
{
    return static_cast<uint8_t>(static_cast<unsigned>(value) * by / 255u);
}

Color3B modulate(const Color3B& color, const Color3B& by)
{
    return {modulate(color.r, by.r), modulate(color.g, by.g), modulate(color.b, by.b)};
}

Scheduler& scheduler()
{
    return *Director::getInstance()->getScheduler();
}

ActionManager& actionManager()
{
    return *Director::getInstance()->getActionManager();
}

EventDispatcher& eventDispatcher()
{
    return *Director::getInstance()->getEventDispatcher();
}

} // namespace

Node* Node::create()
{
    return createAutoreleased<Node>();
}

bool Node::init()
{
    return true;
}

Node::Node() = default;

Node::~Node()
{
    // Nothing may call back into a dead node.
    actionManager().removeAllActionsFromTarget(this);
    scheduler().unscheduleAllForTarget(this);
    scheduler().unscheduleUpdate(this);
    eventDispatcher().removeEventListenersForTarget(this);
    std::vector<Node*> old;
    // The list is emptied before the first release, so code run by a child's destructor cannot
    // find half-released siblings here.
    old.swap(children_);
    for (Node* child : old) {
        // A child that someone else retains outlives this node, so its back pointer has to go
        // first.
        child->parent_ = nullptr;
        child->release();
    }
}

// ---- tree ------------------------------------------------------------------

void Node::addChild(Node* child)
{
    assert(child != nullptr);
    addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder)
{
    assert(child != nullptr);
    if (child->parent_ != nullptr) {
        logError("addChild: node already has a parent");
        return;
    }
    if (child == this) {
        logError("addChild: a node cannot be its own child");
        return;
    }
    // This reference is given back in detachChild, removeAllChildrenWithCleanup or the destructor,
    // whichever unlinks the child.
    child->retain();
    children_.push_back(child);
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    child->parent_ = this;
    childrenDirty_ = true;
    // Runs last, so the hooks already see the parent and the scene. If this node is not running,
    // the child enters later, from this node's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    assert(child != nullptr);
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    assert(child != nullptr);
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr) {
        return;
    }
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        return;
    }
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

// Expects index to be the child's place in children_ at the time of the call. The hooks run while
// the child is still linked, so parent_ and getScene still work inside them.
void Node::detachChild(Node* child, size_t index, bool cleanup)
{
    // Held until the end so onExit and cleanup run on a live node.
    const RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and timers stay registered but paused, and carry on when the node
    // enters a running tree again.
    if (cleanup) {
        child->cleanup();
    }
    // onExit may have changed the children; find it again.
    if (index >= children_.size() || children_[index] != child) {
        const auto it = std::find(children_.begin(), children_.end(), child);
        // A hook has already removed the child, and that nested removal dropped the parent's
        // reference; going on would release it twice.
        if (it == children_.end()) {
            return;
        }
        index = static_cast<size_t>(it - children_.begin());
    }
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Taking the whole list first means a removeChild from a hook finds nothing and cannot release
    // a child twice. Children added by a hook go into the fresh list and stay.
    std::vector<Node*> old;
    old.swap(children_);
    for (Node* child : old) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->parent_ = nullptr;
    }
    // Released only after all of them have exited, so a later child's hook can still use a sibling
    // handled earlier.
    for (Node* child : old) {
        child->release();
    }
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_ != nullptr) {
        // The parent may hold the last reference, so this node can be destroyed by the time the
        // call returns.
        parent_->removeChild(this, cleanup);
    }
}

// Searches direct children only and returns the first match in stored order, which equals drawing
// order only while the list is sorted.
Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

// Returns the live list, not a copy. Adding or removing children while looping over it invalidates
// the iterators, which is why the lifecycle walks below take a snapshot.
const std::vector<Node*>& Node::getChildren() const
{
    sortChildrenIfNeeded();
    return children_;
}

// Climbs to the topmost ancestor, which may be this node itself. The result is null when that root
// is not a Scene, as in a detached subtree.
Scene* Node::getScene() const
{
    const Node* root = this;
    while (root->parent_ != nullptr) {
        root = root->parent_;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setLocalZOrder(int z)
{
    // Setting the same z keeps the node's place among its equals; reorderChild does not have this
    // shortcut.
    if (z == localZOrder_) {
        return;
    }
    localZOrder_ = z;
    if (parent_ != nullptr) {
        orderOfArrival_ = nextOrderOfArrival();
        parent_->childrenDirty_ = true;
    }
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    child->localZOrder_ = localZOrder;
    // A new arrival number moves the child behind its equals in the list even when z is unchanged.
    // With A and B both at 0, reorderChild(A, 0) makes the order B, A, so A is drawn on top.
    child->orderOfArrival_ = nextOrderOfArrival();
    childrenDirty_ = true;
}

void Node::sortChildrenIfNeeded() const
{
    if (!childrenDirty_) {
        return;
    }
    // std::sort is not stable, so the arrival number is what keeps children of equal z in a fixed
    // order.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) {
            return a->localZOrder_ < b->localZOrder_;
        }
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// ---- geometry ----------------------------------------------------------------

void Node::setPosition(const Vec2& position)
{
    position_ = position;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    anchorPoint_ = anchor;
}

Vec2 Node::getAnchorPointInPoints() const
{
    return Vec2{anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size)
{
    contentSize_ = size;
}

void Node::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX)
{
    scaleX_ = scaleX;
}

void Node::setScaleY(float scaleY)
{
    scaleY_ = scaleY;
}

void Node::setRotation(float degrees)
{
    rotation_ = degrees;
}

void Node::setOpacity(uint8_t opacity)
{
    opacity_ = opacity;
}

uint8_t Node::getDisplayedOpacity() const
{
    // Recursion goes up until a parent does not cascade. With 128 on both node and parent the
    // result is 64, the same value selfContext reaches from the top down while drawing.
    if (parent_ != nullptr && parent_->cascadeOpacity_) {
        return modulate(opacity_, parent_->getDisplayedOpacity());
    }
    return opacity_;
}

void Node::setColor(const Color3B& color)
{
    color_ = color;
}

Color3B Node::getDisplayedColor() const
{
    if (parent_ != nullptr && parent_->cascadeColor_) {
        return modulate(color_, parent_->getDisplayedColor());
    }
    return color_;
}

// Covers this node's content size in the parent's space; children that stick out are not counted.
Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().applyToRect(Rect{0.0f, 0.0f, contentSize_.width, contentSize_.height});
}

// Scales, then rotates about the anchor, and places the anchor at the position. A 100 by 50 node
// with a centre anchor, scale 2 and position (200, 100) gets tx = 200 - 2 * 50 = 100 and ty = 100
// - 2 * 25 = 50, so its local centre (50, 25) lands on (200, 100).
AffineTransform Node::getNodeToParentTransform() const
{
    // Clockwise degrees in a y-up space.
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cosine = rotation_ == 0.0f ? 1.0f : std::cos(radians);
    const float sine = rotation_ == 0.0f ? 0.0f : std::sin(radians);
    AffineTransform t;
    t.a = cosine * scaleX_;
    // At 90 degrees and scale 1, b is -1 and c is 1, so local right (1, 0) points down to (0, -1),
    // which is a clockwise turn.
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    const Vec2 anchor = getAnchorPointInPoints();
    // Adding the anchor offset back puts the lower-left corner at the position when scale is 1 and
    // rotation is 0. At other values the node still pivots on its anchor, so that corner moves.
    const Vec2 origin = ignoreAnchorForPosition_ ? position_ + anchor : position_;
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().inverted();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        // Each ancestor goes on the left, matching parent.transform.concat in selfContext;
        // swapping the operands would apply the transforms in the wrong order.
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // The result is measured from the anchor instead of the lower-left corner: in a 100 by 50 node
    // with a centre anchor, local (50, 25) becomes (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// ---- lifecycle ---------------------------------------------------------------

namespace {

// Children may add or remove siblings from their hooks; walk a held copy.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children)
{
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

} // namespace

void Node::onEnter()
{
    // Set before the hooks run, so a child added from one is entered by addChild itself. It is not
    // in the snapshot, and so does not enter twice.
    running_ = true;
    resume();
    for (const RefPtr<Node>& child : snapshot(getChildren())) {
        // Skips a child that a sibling's hook has removed since the snapshot was taken.
        if (child->parent_ == this) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish()
{
    for (const RefPtr<Node>& child : snapshot(getChildren())) {
        if (child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart()
{
    for (const RefPtr<Node>& child : snapshot(getChildren())) {
        if (child->parent_ == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit()
{
    pause();
    // Cleared before the children exit, so a child added from one of their hooks is not entered
    // under a node that is leaving.
    running_ = false;
    for (const RefPtr<Node>& child : snapshot(getChildren())) {
        if (child->parent_ == this) {
            child->onExit();
        }
    }
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher().removeEventListenersForTarget(this);
    // Order does not matter here, so the list is used without sorting.
    for (const RefPtr<Node>& child : snapshot(children_)) {
        child->cleanup();
    }
}

// ---- actions -------------------------------------------------------------------

Action* Node::runAction(Action* action)
{
    assert(action != nullptr);
    // On a node that is not running the action is added paused, and the resume in onEnter starts
    // it. The schedule methods follow the same rule.
    actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions()
{
    actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (action != nullptr) {
        actionManager().removeAction(action);
    }
}

void Node::stopActionByTag(int tag)
{
    actionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    actionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return actionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return actionManager().getNumberOfRunningActionsInTarget(this);
}

// ---- schedules -----------------------------------------------------------------

std::function<void(float)> Node::keepAliveWhileCalling(const std::function<void(float)>& callback)
{
    // The closure keeps a plain pointer because a stored reference would hold the node for as long
    // as its timer exists, and the destructor that removes the timer could not run. A reference is
    // taken only during the call, in case the callback drops the last other one.
    Node* self = this;
    return [self, callback](float dt) {
        const RefPtr<Node> keep(self);
        // A copy: the timer holding this closure may be dropped by the call.
        const std::function<void(float)> call = callback;
        call(dt);
    };
}

void Node::scheduleUpdate()
{
    Node* self = this;
    scheduler().scheduleUpdate(
        [self](float dt) {
            // update may remove this node from its parent, so it is held until the call returns.
            const RefPtr<Node> keep(self);
            self->update(dt);
        },
        this, 0, !running_);
}

void Node::unscheduleUpdate()
{
    scheduler().unscheduleUpdate(this);
}

void Node::update(float)
{
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    scheduler().schedule(keepAliveWhileCalling(callback), this, interval, !running_, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key)
{
    scheduler().schedule(keepAliveWhileCalling(callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    // A single call is the repeating form with interval and repeat both 0, leaving only the delay
    // to set the time.
    scheduler().schedule(keepAliveWhileCalling(callback), this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key)
{
    scheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks()
{
    scheduler().unscheduleAllForTarget(this);
    // The per-frame update is registered apart from the keyed callbacks and needs its own removal.
    scheduler().unscheduleUpdate(this);
}

bool Node::isScheduled(const std::string& key) const
{
    return scheduler().isScheduled(key, this);
}

// Leaves running_ alone, so a node can be paused by hand while it stays entered in the tree.
void Node::pause()
{
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    eventDispatcher().pauseEventListenersForTarget(this, false);
}

void Node::resume()
{
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    eventDispatcher().resumeEventListenersForTarget(this, false);
}

// ---- drawing -------------------------------------------------------------------

DrawContext Node::selfContext(const DrawContext& parent) const
{
    DrawContext self;
    self.transform = parent.transform.concat(getNodeToParentTransform());
    // Despite the field names, the returned context includes this node's own opacity and colour,
    // so draw can use them as final values.
    self.parentOpacity = modulate(opacity_, parent.parentOpacity);
    self.parentColor = modulate(color_, parent.parentColor);
    return self;
}

DrawContext Node::childContext(const DrawContext& self) const
{
    DrawContext child;
    child.transform = self.transform;
    // 255 and white are neutral in modulate, so without cascading the children keep their own
    // values. The transform is passed on either way.
    child.parentOpacity = cascadeOpacity_ ? self.parentOpacity : 255;
    child.parentColor = cascadeColor_ ? self.parentColor : Color3B::WHITE;
    return child;
}

void Node::visit(Renderer& renderer, const DrawContext& parent)
{
    // Hiding a node skips its whole subtree, not just its own drawing.
    if (!visible_) {
        return;
    }
    sortChildrenIfNeeded();
    const DrawContext self = selfContext(parent);
    const DrawContext forChildren = childContext(self);
    size_t i = 0;
    // This split relies on the sort above. Children at z -1, 0 and 2 give the order -1, this node,
    // 0, 2, with i carrying on where the first loop stopped.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, forChildren);
    }
    draw(renderer, self);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, forChildren);
    }
}

void Node::draw(Renderer&, const DrawContext&)
{
}

} // namespace engine
