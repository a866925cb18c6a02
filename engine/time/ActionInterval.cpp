/*
 * Actions that change a node gradually over a duration. ActionInterval keeps the clock: step adds
 * time, turns it into progress and calls update, which each subclass implements. startWithTarget
 * reads the node's current state, and update computes from that stored start instead of adding
 * small steps, so rounding does not build up. It therefore has to run before update. The relative
 * variants fix their change at init or scale it from the start state, while the absolute ones work
 * out the difference, or reach the end value, from what they find at the start. Clones carry the
 * parameters but not the state of a run.
 */
#include "engine/time/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/time/ActionTime.h"

namespace engine {

// ---- ActionInterval -------------------------------------------------------

bool ActionInterval::initWithDuration(float duration)
{
    // A negative duration is treated as zero.
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0.0;
    stepped_ = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // Resets the clock so the same object can be run again from the beginning.
    elapsed_ = 0.0;
    stepped_ = false;
}

void ActionInterval::step(float dt)
{
    // A negative dt counts as zero, so the clock cannot run backwards.
    elapsed_ += std::max(0.0f, dt);
    stepped_ = true;
    update(actiontime::progress(elapsed_, duration_));
}

bool ActionInterval::isDone() const
{
    // stepped_ makes sure an action has had at least one update before it is done; otherwise one
    // with zero duration could finish without taking effect.
    return stepped_ && actiontime::reached(elapsed_, duration_);
}

float ActionInterval::getOverflow() const
{
    // Time stepped past the end, for a caller to hand to whatever runs next: a duration of 1 with
    // 1.25 elapsed gives 0.25. Zero while still running.
    return isDone() ? static_cast<float>(std::max(0.0, elapsed_ - duration_)) : 0.0f;
}

// ---- MoveBy / MoveTo ------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta)
{
    delta_ = delta;
    return initWithDuration(duration);
}

// target is dereferenced here, so it must not be null, although update copes with a null target_.
void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // Equal to start_ so that the first update sees no outside movement.
    previous_ = start_;
}

void MoveBy::update(float t)
{
    if (target_ == nullptr) {
        return;
    }
    // Whatever moved the node since our last update is kept.
    start_ += target_->getPosition() - previous_;
    // Say the move is 100 to the right from 0. At t = 0.5 the node is at 50; if something else
    // pushes it to 60, start_ becomes 10 and t = 0.6 puts it at 70. Two moves on one node
    // therefore add up.
    const Vec2 position = start_ + delta_ * t;
    target_->setPosition(position);
    previous_ = position;
}

MoveBy* MoveBy::clone() const
{
    return MoveBy::create(duration_, delta_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position)
{
    end_ = position;
    // The real delta depends on where the node is, so it stays zero until startWithTarget.
    return MoveBy::init(duration, Vec2{});
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Must follow the base call, which sets start_. Outside movement during the run shifts start_
    // but not this delta, so the end point shifts by the same amount.
    delta_ = end_ - start_;
}

MoveTo* MoveTo::clone() const
{
    return MoveTo::create(duration_, end_);
}

// ---- JumpBy / JumpTo ------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps)
{
    delta_ = delta;
    height_ = height;
    // With zero jumps the lift is always 0 and the action is a straight move.
    jumps_ = std::max(0, jumps);
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    previous_ = start_;
}

void JumpBy::update(float t)
{
    if (target_ == nullptr) {
        return;
    }
    // Each hop is a parabola 4h f (1 - f) over its share of the time.
    const float hops = t * static_cast<float>(jumps_);
    // The fraction of the current hop. With 2 jumps, t = 0.25 gives hops 0.5 and f 0.5, so the
    // lift is the full height; at t = 1, hops is 2 and f is 0, so the node lands exactly on the
    // delta.
    const float f = hops - std::floor(hops);
    const float lift = height_ * 4.0f * f * (1.0f - f);
    // Outside movement is kept as in MoveBy. previous_ includes the lift, so the hop itself is not
    // mistaken for a push.
    start_ += target_->getPosition() - previous_;
    const Vec2 position = start_ + Vec2{delta_.x * t, delta_.y * t + lift};
    target_->setPosition(position);
    previous_ = position;
}

JumpBy* JumpBy::clone() const
{
    return JumpBy::create(duration_, delta_, height_, jumps_);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps)
{
    end_ = position;
    return JumpBy::init(duration, Vec2{}, height, jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    // Recomputed at each start, so a repeated run aims at the same end from wherever the node is
    // then.
    delta_ = end_ - start_;
}

JumpTo* JumpTo::clone() const
{
    return JumpTo::create(duration_, end_, height_, jumps_);
}

// ---- ScaleTo / ScaleBy ----------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return createAutoreleased<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY)
{
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t)
{
    if (target_ != nullptr) {
        // Sets the scale outright: unlike the moves, a change made by something else during the
        // run is overwritten.
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
    }
}

ScaleTo* ScaleTo::clone() const
{
    return ScaleTo::create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return createAutoreleased<ScaleBy>(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return createAutoreleased<ScaleBy>(duration, scaleX, scaleY);
}

// Only the deltas differ from ScaleTo; init and update are inherited.
void ScaleBy::startWithTarget(Node* target)
{
    // endX_/endY_ hold the factors here.
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The factor becomes a difference: from scale 2 with factor 3 the delta is 4, which ends at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

ScaleBy* ScaleBy::clone() const
{
    return ScaleBy::create(duration_, endX_, endY_);
}

// ---- RotateTo / RotateBy --------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees)
{
    return createAutoreleased<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees)
{
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20. fmod
    // leaves a value between -360 and 360, so one correction is enough; a half turn keeps its
    // sign.
    float delta = std::fmod(end_ - start_, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    delta_ = delta;
}

// Finishing on end_ itself also drops whole turns: going from 350 to 10 passes 360 and ends at 10,
// not 370.
void RotateTo::update(float t)
{
    if (target_ != nullptr) {
        // Exactly 1 only: an overshooting ease may pass values above 1 on the way.
        target_->setRotation(t == 1.0f ? end_ : start_ + delta_ * t);
    }
}

RotateTo* RotateTo::clone() const
{
    return RotateTo::create(duration_, end_);
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    return createAutoreleased<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees)
{
    // Not wrapped to the shorter way, so 720 makes two full turns.
    delta_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t)
{
    if (target_ != nullptr) {
        target_->setRotation(start_ + delta_ * t);
    }
}

RotateBy* RotateBy::clone() const
{
    return RotateBy::create(duration_, delta_);
}

// ---- FadeTo / FadeIn / FadeOut --------------------------------------------

namespace {

// Blends one colour or opacity channel. delta is a signed int so it can go down or beyond the byte
// range; from 200 with delta 100, t = 1 gives 300, which is held at 255.
uint8_t lerpChannel(uint8_t from, int delta, float t)
{
    const float value = std::round(static_cast<float>(from) + static_cast<float>(delta) * t);
    // The clamp has to come before the cast, since converting an out-of-range float to uint8_t is
    // undefined. Overshooting eases can produce such values.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity)
{
    end_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (target_ != nullptr) {
        // The difference is signed: fading from 255 to 0 gives -255.
        target_->setOpacity(lerpChannel(start_, int{end_} - int{start_}, t));
    }
}

FadeTo* FadeTo::clone() const
{
    return FadeTo::create(duration_, end_);
}

FadeIn* FadeIn::create(float duration)
{
    // Fades from whatever opacity the node has at the start, not from 0, so a node already at 255
    // shows no change.
    return createAutoreleased<FadeIn>(duration, uint8_t{255});
}

FadeIn* FadeIn::clone() const
{
    return FadeIn::create(duration_);
}

FadeOut* FadeOut::create(float duration)
{
    // Only opacity is changed; the node's visible flag stays as it was.
    return createAutoreleased<FadeOut>(duration, uint8_t{0});
}

FadeOut* FadeOut::clone() const
{
    return FadeOut::create(duration_);
}

// ---- TintTo / TintBy ------------------------------------------------------

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return createAutoreleased<TintTo>(duration, color);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    return createAutoreleased<TintTo>(duration, Color3B{red, green, blue});
}

bool TintTo::init(float duration, const Color3B& color)
{
    end_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t)
{
    if (target_ != nullptr) {
        // Each channel has its own difference, so all three arrive together at t = 1.
        target_->setColor(Color3B{lerpChannel(start_.r, int{end_.r} - int{start_.r}, t),
                                  lerpChannel(start_.g, int{end_.g} - int{start_.g}, t),
                                  lerpChannel(start_.b, int{end_.b} - int{start_.b}, t)});
    }
}

TintTo* TintTo::clone() const
{
    return TintTo::create(duration_, end_);
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    // Signed 16-bit values, so a channel can be lowered as well as raised across its whole range.
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintBy::update(float t)
{
    if (target_ != nullptr) {
        // Limiting applies to the result only and start_ stays untouched: a channel at 250 with
        // delta 20 stays at 255 from t = 0.25 on.
        target_->setColor(Color3B{lerpChannel(start_.r, deltaR_, t), lerpChannel(start_.g, deltaG_, t),
                                  lerpChannel(start_.b, deltaB_, t)});
    }
}

TintBy* TintBy::clone() const
{
    return TintBy::create(duration_, deltaR_, deltaG_, deltaB_);
}

// ---- DelayTime ------------------------------------------------------------

DelayTime* DelayTime::create(float duration)
{
    return createAutoreleased<DelayTime>(duration);
}

bool DelayTime::init(float duration)
{
    return initWithDuration(duration);
}

// Nothing to apply; the base class's clock alone makes the time pass.
void DelayTime::update(float /*t*/) {}

DelayTime* DelayTime::clone() const
{
    return DelayTime::create(duration_);
}

// ---- Blink ----------------------------------------------------------------

Blink* Blink::create(float duration, int blinks)
{
    return createAutoreleased<Blink>(duration, blinks);
}

bool Blink::init(float duration, int blinks)
{
    // At least one, because update divides by it.
    blinks_ = std::max(1, blinks);
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Kept for both the normal end and stop.
    originalVisible_ = target->isVisible();
}

void Blink::stop()
{
    // A run stopped in a hidden half would otherwise leave the node hidden. This comes before the
    // base call because it still needs target_.
    if (target_ != nullptr) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

void Blink::update(float t)
{
    if (target_ == nullptr) {
        return;
    }
    // Each blink is hidden for its first half, shown for the second.
    const float slice = 1.0f / static_cast<float>(blinks_);
    // With 2 blinks a slice is 0.5: t = 0.6 is 0.1 into the second one and hidden, t = 0.8 is 0.3
    // into it and shown.
    const float within = std::fmod(t, slice);
    // The end is handled separately because the remainder at t = 1 may be 0, which would count as
    // hidden. A node that began hidden blinks too and ends hidden.
    target_->setVisible(t >= 1.0f ? originalVisible_ : within > slice * 0.5f);
}

Blink* Blink::clone() const
{
    // The saved visibility is not passed on; the copy reads its own when it starts.
    return Blink::create(duration_, blinks_);
}

} // namespace engine
