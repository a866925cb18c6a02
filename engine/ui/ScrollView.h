#pragma once

#include "engine/ui/Layout.h"

namespace engine::ui {

// A clipped window onto a larger inner container that the finger drags.
// Children added to the view go into the inner container. Past the ends
// the drag meets resistance and springs back on release when bounce is on.
class ScrollView : public Layout {
public:
    enum class Direction { Vertical, Horizontal, Both };

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }

    Layout* getInnerContainer() const { return inner_.get(); }
    // Never smaller than the view; the content's top stays where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Glides there in `seconds`; attenuated eases out instead of a constant speed.
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isDragging() const { return dragging_; }

    void setContentSize(const Size& size) override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;

    void interceptTouchEvent(TouchEventType type, Widget& sender, Touch& touch) override;
    void update(float dt) override;
    const char* getDescription() const override { return "ScrollView"; }

    // A drag longer than this (points) is a scroll, not a tap on a child.
    static constexpr float kScrollThreshold = 10.0f;
    static constexpr float kBounceBackSeconds = 0.3f;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    ScrollView() = default;

    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;

    void relayoutInner(const Size& oldView);
    void beginDrag(const Vec2& location);
    void dragTo(const Vec2& location);
    void endDrag();
    // Lowest and highest inner-container positions that keep the view covered.
    Vec2 minPosition() const;
    Vec2 maxPosition() const { return Vec2{0.0f, 0.0f}; }
    Vec2 clampPosition(const Vec2& position) const;
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    bool scrollsX() const { return direction_ != Direction::Vertical; }
    bool scrollsY() const { return direction_ != Direction::Horizontal; }

    RefPtr<Layout> inner_;
    Size requestedInnerSize_;
    Direction direction_ = Direction::Vertical;
    bool bounceEnabled_ = false;

    bool tracking_ = false;
    bool dragging_ = false;
    Vec2 dragStart_;
    Vec2 lastDragPoint_;

    bool autoScrolling_ = false;
    Vec2 autoFrom_;
    Vec2 autoTo_;
    float autoSeconds_ = 0.0f;
    float autoElapsed_ = 0.0f;
    bool autoAttenuated_ = false;
};

} // namespace engine::ui
