/*
 * Shows a whole-number percent as a bar, a fill and a ball, and lets a touch set it. Loading a
 * picture, resizing and changing the percent all end in layoutRenderers(), which places the three
 * sprites from the current size and percent_. Touch handlers turn the finger's position into a
 * percent with percentAt(), store it through setPercent() and only then fire events, so callbacks
 * read the new value.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {

Slider* Slider::create()
{
    return createAutoreleased<Slider>();
}

bool Slider::init()
{
    if (!Widget::init()) {
        return false;
    }
    bar_ = Sprite::create();
    progress_ = Sprite::create();
    ball_ = Sprite::create();
    if (!bar_ || !progress_ || !ball_) {
        return false;
    }
    // The rising orders put the fill over the bar and the ball over both.
    Node::addChild(bar_.get(), -3);
    Node::addChild(progress_.get(), -2);
    Node::addChild(ball_.get(), -1);
    for (Sprite* sprite : {bar_.get(), progress_.get(), ball_.get()}) {
        sprite->setVisible(false);
    }
    setTouchEnabled(true);
    return true;
}

void Slider::loadBarTexture(const std::string& name, TextureResType type)
{
    // An empty name skips applyPicture(), so it hides the bar without logging a missing picture.
    barLoaded_ = !name.empty() && applyPicture(*bar_, name, type);
    bar_->setVisible(barLoaded_);
    // The bar's picture sets the widget's size until a caller sets one. Going through Widget
    // leaves customSize_ false, so a later bar picture can resize it again.
    if (barLoaded_ && !customSize_) {
        Widget::setContentSize(bar_->getContentSize());
    }
    layoutRenderers();
}

void Slider::loadProgressBarTexture(const std::string& name, TextureResType type)
{
    progressLoaded_ = !name.empty() && applyPicture(*progress_, name, type);
    progress_->setVisible(progressLoaded_);
    layoutRenderers();
}

void Slider::loadSlidBallTextures(const std::string& name, TextureResType type)
{
    ballLoaded_ = !name.empty() && applyPicture(*ball_, name, type);
    ball_->setVisible(ballLoaded_);
    layoutRenderers();
}

void Slider::setContentSize(const Size& size)
{
    customSize_ = true;
    Widget::setContentSize(size);
    // The sprites do not exist until init() has created them.
    if (bar_) {
        layoutRenderers();
    }
}

void Slider::setMaxPercent(int maxPercent)
{
    // At least 1, because layoutRenderers() divides by it.
    maxPercent_ = std::max(1, maxPercent);
    // Clamps the stored percent to the new limit: 80 becomes 50 when the maximum drops to 50.
    setPercent(percent_);
}

void Slider::setPercent(int percent)
{
    percent_ = std::clamp(percent, 0, maxPercent_);
    layoutRenderers();
}

void Slider::layoutRenderers()
{
    const Size& size = getContentSize();
    fitSpriteTo(*bar_, size);
    // Percent 25 of 100 on a slider 200 wide gives 0.25: the ball's centre goes to x 50, and a
    // fill picture 100 wide gets scale 0.5.
    const float fraction = static_cast<float>(percent_) / static_cast<float>(maxPercent_);
    // The fill grows from the left edge.
    const Size& fill = progress_->getContentSize();
    // Anchored at its left edge, so that scaling the width moves only the right end.
    progress_->setAnchorPoint(Vec2{0.0f, 0.5f});
    progress_->setPosition(Vec2{0.0f, size.height * 0.5f});
    if (fill.width > 0.0f && fill.height > 0.0f) {
        progress_->setScale(size.width * fraction / fill.width, size.height / fill.height);
    }
    ball_->setAnchorPoint(Vec2{0.5f, 0.5f});
    ball_->setPosition(Vec2{size.width * fraction, size.height * 0.5f});
}

Rect Slider::getLocalHitRect() const
{
    // The ball is usually taller than the bar; it takes touches too.
    const Size& size = getContentSize();
    const Size ball = ballLoaded_ ? ball_->getContentSize() : Size{};
    const float halfBallW = ball.width * 0.5f;
    // A 200 by 10 bar with a 30 by 30 ball reaches from -10 to 20 in height and gains 15 on each
    // side, so the ball can be grabbed at both ends. With no ball loaded this is just the widget's
    // box.
    const float top = std::max(size.height, size.height * 0.5f + ball.height * 0.5f);
    const float bottom = std::min(0.0f, size.height * 0.5f - ball.height * 0.5f);
    return Rect(-halfBallW, bottom, size.width + 2.0f * halfBallW, top - bottom);
}

int Slider::percentAt(const Vec2& worldPoint) const
{
    const float width = getContentSize().width;
    // With no width there is nothing to measure against, so the percent stays.
    if (width <= 0.0f) {
        return percent_;
    }
    // A finger past either end counts as that end. On a width of 200 with a maximum of 10, x 47
    // gives 2.35 and rounds to 2, while x 50 gives 2.5 and rounds to 3.
    const float x = std::clamp(convertToNodeSpace(worldPoint).x / width, 0.0f, 1.0f);
    return static_cast<int>(std::lround(x * static_cast<float>(maxPercent_)));
}

void Slider::fireSliderEvent(EventType type)
{
    if (sliderCallback_) {
        // Calls a copy, so the callback may replace or clear sliderCallback_ while it runs.
        const SliderCallback callback = sliderCallback_;
        callback(this, type);
    }
}

bool Slider::onTouchBegan(Touch& touch)
{
    touchTakenByAncestor_ = false;
    touchBeganPosition_ = touch.getLocation();
    if (!canTakeTouchAt(touchBeganPosition_)) {
        return false;
    }
    setHighlighted(true);
    // A press anywhere in the hit area moves the ball there at once, before any drag.
    setPercent(percentAt(touchBeganPosition_));
    fireSliderEvent(EventType::BallDown);
    fireTouchEvent(TouchEventType::Began);
    return true;
}

void Slider::onTouchMoved(Touch& touch)
{
    touchMovePosition_ = touch.getLocation();
    setPercent(percentAt(touchMovePosition_));
    // Fires on each move, even when the rounded percent is unchanged.
    fireSliderEvent(EventType::PercentChanged);
}

void Slider::onTouchEnded(Touch& touch)
{
    touchEndPosition_ = touch.getLocation();
    setHighlighted(false);
    // The release point counts as a last move, so PercentChanged comes before BallUp.
    setPercent(percentAt(touchEndPosition_));
    fireSliderEvent(EventType::PercentChanged);
    fireSliderEvent(EventType::BallUp);
    fireTouchEvent(TouchEventType::Ended);
}

void Slider::onTouchCancelled(Touch&)
{
    // Leaves the percent at the last value the touch set; it does not go back to the one before
    // the press.
    setHighlighted(false);
    fireSliderEvent(EventType::BallCancel);
    fireTouchEvent(TouchEventType::Canceled);
}

} // namespace engine::ui
