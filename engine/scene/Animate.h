#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/time/Action.h"

namespace engine {

class Sprite;

// Plays an animation's frames on a sprite, each for the animation's delay, for
// its loop count; puts the original frame back at the end when the animation asks.
class Animate : public FiniteTimeAction {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    Animate* clone() const override;

    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    Animate() = default;

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    double elapsed_ = 0.0;
    bool stepped_ = false;
    int currentFrame_ = -1;
};

} // namespace engine
