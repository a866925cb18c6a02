/*
 * Maps elapsed time to a frame index and shows that frame on the target sprite. startWithTarget
 * resets the run, step adds up time and passes the progress to update, and stop puts back the
 * frame saved at the start. On a target that is not a Sprite the time still runs but nothing is
 * shown.
 */
#include "engine/scene/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/time/ActionTime.h"

namespace engine {

Animate* Animate::create(Animation* animation)
{
    return createAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation)
{
    if (animation == nullptr) {
        // An empty animation: done at once, shows nothing.
        logError("animate: no animation");
        duration_ = 0.0f;
        return true;
    }
    animation_ = animation;
    duration_ = animation->getDuration() * static_cast<float>(animation->getLoops());
    return true;
}

Animate* Animate::clone() const
{
    return Animate::create(animation_.get());
}

void Animate::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    stepped_ = false;
    currentFrame_ = -1;
    originalFrame_ = nullptr;
    if (auto* const sprite = dynamic_cast<Sprite*>(target); sprite != nullptr && animation_ &&
                                                            animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
    }
}

void Animate::stop()
{
    if (auto* const sprite = dynamic_cast<Sprite*>(target_); sprite != nullptr && originalFrame_) {
        sprite->setSpriteFrame(originalFrame_.get());
    }
    // Cleared so that a second stop cannot restore the old frame over a newer one.
    originalFrame_ = nullptr;
    FiniteTimeAction::stop();
}

void Animate::step(float dt)
{
    elapsed_ += std::max(0.0f, dt);
    stepped_ = true;
    update(actiontime::progress(elapsed_, duration_));
}

bool Animate::isDone() const
{
    // Needing one step keeps a zero-length animation from being done before it has shown its last
    // frame.
    return stepped_ && actiontime::reached(elapsed_, duration_);
}

void Animate::update(float t)
{
    auto* const sprite = dynamic_cast<Sprite*>(target_);
    if (sprite == nullptr || !animation_ || animation_->getFrames().empty()) {
        return;
    }
    const auto& frames = animation_->getFrames();
    const int count = static_cast<int>(frames.size());
    // At the end the last frame stays; the loop arithmetic below would wrap to frame 0.
    int index = count - 1;
    if (t < 1.0f) {
        // A little slack so a frame boundary hit by summed frame times is not missed by an ulp.
        const double loops = static_cast<double>(std::max(1u, animation_->getLoops()));
        // With 4 frames, 2 loops and t 0.625, units is 5.0001 and inLoop 1.0001, which is frame 1
        // of the second loop.
        const double units = static_cast<double>(t) * loops * count + 1e-4;
        const double inLoop = units - std::floor(units / count) * count;
        index = std::min(count - 1, static_cast<int>(inLoop));
    }
    if (index != currentFrame_) {
        currentFrame_ = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)].get());
    }
}

} // namespace engine
