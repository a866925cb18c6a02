#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class Renderer;
class Scene;

// Tag of a node or action that was never given one. Not 0: the game tags with 0.
constexpr int kInvalidTag = -1;

// What a parent hands down while visiting: its world transform and the
// opacity and colour that cascade (only where a node asks for it).
struct DrawContext {
    AffineTransform transform;
    uint8_t parentOpacity = 255;
    Color3B parentColor = Color3B::WHITE;
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // ---- tree ------------------------------------------------------------
    // Children are kept sorted by local z; ties keep insertion order.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup stops the child's actions and schedules (recursively).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children sorted in draw order (z, then insertion).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Scene this node is part of, or null.
    Scene* getScene() const;

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // ---- geometry ---------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position is the lower-left corner whatever the anchor (scenes, layers);
    // scale and rotation still turn about the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // getScale() is the x scale; the game sets both together.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // Opacity and colour apply to this node only unless cascading is enabled on it.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Bounding box in the parent's space; always a positive size, also when mirrored.
    virtual Rect getBoundingBox() const;

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // ---- lifecycle --------------------------------------------------------
    // Entering the running scene resumes the node's actions and schedules; leaving pauses them.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and all its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- actions ----------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- schedules --------------------------------------------------------
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // Repeats every `interval` seconds (0 = every frame). Scheduling an existing key updates its interval.
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    // Runs repeat + 1 times after `delay`.
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses this node's own actions, schedules and listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // ---- drawing ----------------------------------------------------------
    // Visits children below z 0, draws itself, then the rest. Never changes game state.
    virtual void visit(Renderer& renderer, const DrawContext& parent);
    // `self` holds this node's world transform and its displayed opacity and colour.
    virtual void draw(Renderer& renderer, const DrawContext& self);

    // Free-form description used by the scene dump (kind name).
    virtual const char* getDescription() const { return "Node"; }

    // Order of insertion among siblings (ties in z); exposed for the event dispatcher.
    unsigned getOrderOfArrival() const { return orderOfArrival_; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    Node();
    ~Node() override;

    // Wraps a timer callback so the node stays alive while it runs (it may remove itself).
    std::function<void(float)> keepAliveWhileCalling(const std::function<void(float)>& callback);

    void sortChildrenIfNeeded() const;
    // Context handed to the children, from the one this node drew with.
    DrawContext childContext(const DrawContext& self) const;
    // Context this node draws with, from the one its parent handed down.
    DrawContext selfContext(const DrawContext& parent) const;

    void setParent(Node* parent) { parent_ = parent; }
    void detachChild(Node* child, size_t index, bool cleanup);

    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    Node* parent_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    bool running_ = false;
    bool ignoreAnchorForPosition_ = false;
};

} // namespace engine
