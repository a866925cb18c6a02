#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

// Base of every timed action. An action runs on one target at a time.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    // Ends the run: at the natural end and when the action is removed from its target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // t in 0..1 for timed actions.
    virtual void update(float t);
    virtual bool isDone() const;
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a duration (instant ones have 0).
class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override = 0;

    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

protected:
    float duration_ = 0.0f;
};

} // namespace engine
