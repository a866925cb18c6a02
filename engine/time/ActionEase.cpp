/*
 * Curve functions that depend on nothing but their arguments, and wrapper actions that bend
 * another action's progress with them. A wrapper takes its duration from the inner action at init
 * and runs on its own clock. On update it passes linear progress through ease() and hands the
 * result to the inner action's update, so the inner action's own step is not used here. Starting
 * and stopping are passed on too, because the inner action has to read the node's state before its
 * first update. Clones wrap a clone of the inner action.
 */
#include "engine/time/ActionEase.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace engine {

namespace easing {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The usual back overshoot: about 10% past the end.
constexpr float kBackOvershoot = 1.70158f;

} // namespace

float easeIn(float t, float rate)
{
    return std::pow(t, rate);
}

// Uses the reciprocal exponent, which makes it the inverse of easeIn at the same rate: with rate
// 2, easeIn turns 0.5 into 0.25 and this turns 0.25 back into 0.5.
float easeOut(float t, float rate)
{
    return std::pow(t, 1.0f / rate);
}

float easeInOut(float t, float rate)
{
    const float doubled = t * 2.0f;
    // Each half is an ease-in squeezed to half size, the second one mirrored. With rate 2, 0.25
    // gives 0.125 and 0.75 gives 0.875; both halves meet at 0.5.
    if (doubled < 1.0f) {
        return 0.5f * std::pow(doubled, rate);
    }
    return 1.0f - 0.5f * std::pow(2.0f - doubled, rate);
}

float elasticIn(float t, float period)
{
    // The formula leaves a residue of up to about 2^-10 at t = 0, so the ends are returned
    // directly.
    if (t <= 0.0f || t >= 1.0f) {
        return t;
    }
    // A quarter-period shift puts the sine at -1 when u is 0, so the curve arrives at 1 as t
    // reaches 1.
    const float shift = period / 4.0f;
    const float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - shift) * kPi * 2.0f / period);
}

float elasticOut(float t, float period)
{
    if (t <= 0.0f || t >= 1.0f) {
        return t;
    }
    // Here the shifted sine is -1 at t = 0, which cancels the added 1 and starts the curve at 0.
    const float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * kPi * 2.0f / period) + 1.0f;
}

float elasticInOut(float t, float period)
{
    if (t <= 0.0f || t >= 1.0f) {
        return t;
    }
    const float shift = period / 4.0f;
    // Progress is remapped to -1..1 so the swing is widest in the middle. At u = 0 the wave is -1
    // and both branches give 0.5, so they join without a jump.
    const float u = t * 2.0f - 1.0f;
    const float wave = std::sin((u - shift) * kPi * 2.0f / period);
    if (u < 0.0f) {
        return -0.5f * std::pow(2.0f, 10.0f * u) * wave;
    }
    return std::pow(2.0f, -10.0f * u) * wave * 0.5f + 1.0f;
}

float sineIn(float t)
{
    return 1.0f - std::cos(t * kPi / 2.0f);
}

float sineOut(float t)
{
    return std::sin(t * kPi / 2.0f);
}

float sineInOut(float t)
{
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float backIn(float t)
{
    // Negative until t passes 1.70158 / 2.70158, about 0.63; that is the pull back.
    return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
}

float backOut(float t)
{
    // The same cubic as backIn turned around: backOut(t) equals 1 - backIn(1 - t).
    const float u = t - 1.0f;
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

float bounceOut(float t)
{
    // Four falling parabolas, each bounce a quarter of the one before in height.
    constexpr float k = 7.5625f;
    // k is w squared, so the first piece reaches 1 exactly at t = 1/w. Changing one without the
    // other breaks the joins.
    constexpr float w = 2.75f;
    if (t < 1.0f / w) {
        return k * t * t;
    }
    if (t < 2.0f / w) {
        // u is measured from the middle of the piece, whose half width is 0.5/w. At its edges k u²
        // is 0.25, and 0.25 + 0.75 meets the neighbours at 1; the later pieces work alike.
        const float u = t - 1.5f / w;
        return k * u * u + 0.75f;
    }
    if (t < 2.5f / w) {
        const float u = t - 2.25f / w;
        return k * u * u + 0.9375f;
    }
    const float u = t - 2.625f / w;
    return k * u * u + 0.984375f;
}

} // namespace easing

// ---- ActionEase -----------------------------------------------------------

bool ActionEase::init(ActionInterval* action)
{
    assert(action != nullptr);
    // With asserts compiled out, a null action still makes init fail here.
    if (action == nullptr) {
        return false;
    }
    inner_ = action;
    // The duration is read once, so a later change to the inner action's duration is not picked
    // up.
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop()
{
    // Passed on so the inner action can undo temporary state, as Blink does with visibility.
    if (target_ != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

// Only the input is limited to 0..1. What ease() returns in between may lie outside that range,
// and the inner action has to cope with it.
void ActionEase::update(float t)
{
    // The ends are exact whatever the curve's rounding.
    inner_->update(t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : ease(t)));
}

bool EaseRateAction::init(ActionInterval* action, float rate)
{
    rate_ = rate;
    return ActionEase::init(action);
}

bool EaseElastic::init(ActionInterval* action, float period)
{
    // The elastic curves divide by the period, so zero or a negative value falls back to 0.3.
    period_ = period > 0.0f ? period : 0.3f;
    return ActionEase::init(action);
}

// ---- factories and copies -------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    return createAutoreleased<EaseIn>(action, rate);
}

EaseIn* EaseIn::clone() const
{
    // The inner action holds start values and progress of its own run, so the copy gets its own
    // instead of sharing it.
    return EaseIn::create(inner_->clone(), rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    return createAutoreleased<EaseOut>(action, rate);
}

EaseOut* EaseOut::clone() const
{
    return EaseOut::create(inner_->clone(), rate_);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    return createAutoreleased<EaseInOut>(action, rate);
}

EaseInOut* EaseInOut::clone() const
{
    return EaseInOut::create(inner_->clone(), rate_);
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period)
{
    return createAutoreleased<EaseElasticIn>(action, period);
}

EaseElasticIn* EaseElasticIn::clone() const
{
    // period_ has already been through init's check, so the copy receives the same value.
    return EaseElasticIn::create(inner_->clone(), period_);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    return createAutoreleased<EaseElasticOut>(action, period);
}

EaseElasticOut* EaseElasticOut::clone() const
{
    return EaseElasticOut::create(inner_->clone(), period_);
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period)
{
    return createAutoreleased<EaseElasticInOut>(action, period);
}

EaseElasticInOut* EaseElasticInOut::clone() const
{
    return EaseElasticInOut::create(inner_->clone(), period_);
}

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    return createAutoreleased<EaseSineIn>(action);
}

EaseSineIn* EaseSineIn::clone() const
{
    return EaseSineIn::create(inner_->clone());
}

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    return createAutoreleased<EaseSineOut>(action);
}

EaseSineOut* EaseSineOut::clone() const
{
    return EaseSineOut::create(inner_->clone());
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action)
{
    return createAutoreleased<EaseSineInOut>(action);
}

EaseSineInOut* EaseSineInOut::clone() const
{
    return EaseSineInOut::create(inner_->clone());
}

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    return createAutoreleased<EaseBackIn>(action);
}

EaseBackIn* EaseBackIn::clone() const
{
    return EaseBackIn::create(inner_->clone());
}

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    return createAutoreleased<EaseBackOut>(action);
}

EaseBackOut* EaseBackOut::clone() const
{
    return EaseBackOut::create(inner_->clone());
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action)
{
    return createAutoreleased<EaseBounceOut>(action);
}

EaseBounceOut* EaseBounceOut::clone() const
{
    return EaseBounceOut::create(inner_->clone());
}

} // namespace engine
