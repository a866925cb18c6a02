/*
 * Declares the easing curves and the actions that apply them to another interval action.
 * ActionEase does the shared work of starting, stopping and updating the inner action, and each
 * concrete class supplies a curve through ease() and a matching clone(). Two intermediate classes
 * hold the parameter, a rate or a period, for the curves that need one. A new curve needs a
 * function in easing and a small class that forwards to it.
 */
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/time/ActionInterval.h"

namespace engine {

// Easing curves: linear progress 0..1 in, eased progress out (0 -> 0, 1 -> 1).
namespace easing {

// A rate of 1 gives a straight line in all three power curves.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
// The elastic functions divide by period and do not check it, so direct callers must pass a
// non-zero one; the actions get theirs through EaseElastic::init.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// The back curves leave 0..1 on the way, as the elastic ones do, so the result is not fit for use
// as a plain fraction.
float backIn(float t);
float backOut(float t);
float bounceOut(float t);

} // namespace easing

// Runs an inner action with its progress passed through a curve; same duration.
class ActionEase : public ActionInterval {
public:
    // Returns false for a null action. The rate and elastic variants set their parameter and then
    // go through this.
    bool init(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override = 0;

    // update calls this only between the ends; progress at or beyond 0 and 1 bypasses it.
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    // Driven through update alone, so its own elapsed time stays where startWithTarget put it and
    // its isDone() says nothing about the ease.
    RefPtr<ActionInterval> inner_;
};

// Curves shaped by t^rate.
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* action, float rate);
    float getRate() const { return rate_; }

protected:
    // Exponent of the power curve; a clone passes it on.
    float rate_ = 2.0f;
};

// Starts slowly and speeds up for rates above 1; rates between 0 and 1 reverse that.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override { return easing::easeIn(t, rate_); }
    EaseIn* clone() const override;
};

// Starts fast and slows down for rates above 1.
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override { return easing::easeOut(t, rate_); }
    EaseOut* clone() const override;
};

// Slow at both ends for rates above 1, and halfway at half time.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override { return easing::easeInOut(t, rate_); }
    EaseInOut* clone() const override;
};

// Springy curves; period is the oscillation length in units of progress.
class EaseElastic : public ActionEase {
public:
    bool init(ActionInterval* action, float period);
    float getPeriod() const { return period_; }

protected:
    float period_ = 0.3f;
};

// Swings around the start with growing width, then shoots to the end.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override { return easing::elasticIn(t, period_); }
    EaseElasticIn* clone() const override;
};

// Shoots past the end and swings around it with shrinking width.
class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override { return easing::elasticOut(t, period_); }
    EaseElasticOut* clone() const override;
};

// Swings around the start in the first half and around the end in the second.
class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override { return easing::elasticInOut(t, period_); }
    EaseElasticInOut* clone() const override;
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    float ease(float t) const override { return easing::sineIn(t); }
    EaseSineIn* clone() const override;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::sineOut(t); }
    EaseSineOut* clone() const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::sineInOut(t); }
    EaseSineInOut* clone() const override;
};

// Pulls back a little before setting off.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override { return easing::backIn(t); }
    EaseBackIn* clone() const override;
};

// Overshoots a little, then settles.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::backOut(t); }
    EaseBackOut* clone() const override;
};

// Reaches the end value early, at about 0.36 of the time, then drops back three times by less and
// less; it does not go past the end.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::bounceOut(t); }
    EaseBounceOut* clone() const override;
};

} // namespace engine
