#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    return createAutoreleased<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(float duration, Scene* scene, const Color3B& color)
{
    if (scene == nullptr || !Scene::init()) {
        return false;
    }
    duration_ = std::max(0.0f, duration);
    inScene_ = scene;
    color_ = color;
    return true;
}

void TransitionFade::takeOverOutScene(Scene* scene, bool cleanUpAtSwitch)
{
    if (started_ || scene == inScene_.get() || scene == this) {
        return;
    }
    outScene_ = scene;
    cleanUpOutScene_ = cleanUpAtSwitch;
}

void TransitionFade::onEnter()
{
    Scene::onEnter();
    if (!started_) {
        started_ = true;
        elapsed_ = 0.0f;
        if (outScene_) {
            outScene_->onExitTransitionDidStart();
        }
        scheduleUpdate();
    } else if (switched_ && !handedOver_ && !inScene_->isRunning()) {
        // Uncovered after a push: the new scene goes on where it stopped.
        inScene_->onEnter();
    }
}

void TransitionFade::update(float dt)
{
    elapsed_ += dt;
    if (!switched_ && elapsed_ >= duration_ * 0.5f) {
        switchScenes();
    }
    // Only the director's running scene hands over; a fade that is itself fading out waits.
    if (switched_ && !handedOver_ && elapsed_ >= duration_ && Director::getInstance()->getRunningScene() == this) {
        handOver();
    }
}

void TransitionFade::switchScenes()
{
    switched_ = true;
    if (outScene_) {
        const RefPtr<Scene> out = outScene_;
        outScene_ = nullptr;
        if (out->isRunning()) {
            out->onExit();
        }
        if (cleanUpOutScene_) {
            out->cleanup();
        }
    }
    if (!inScene_->isRunning()) {
        inScene_->onEnter();
    }
}

void TransitionFade::handOver()
{
    handedOver_ = true;
    unscheduleUpdate();
    // The director sees the new scene already entered and only finishes its entry.
    Director::getInstance()->replaceScene(inScene_.get());
}

void TransitionFade::onExit()
{
    Scene::onExit();
    // Leave no scene of ours entered: covered, replaced or popped before the end.
    if (outScene_ && outScene_->isRunning()) {
        outScene_->onExit();
    }
    if (!handedOver_ && inScene_->isRunning()) {
        inScene_->onExit();
    }
}

void TransitionFade::cleanup()
{
    Scene::cleanup();
    if (outScene_) {
        const RefPtr<Scene> out = outScene_;
        outScene_ = nullptr;
        if (cleanUpOutScene_) {
            out->cleanup();
        }
    }
    // A new scene that never took over may still hold actions set up before it entered.
    if (!handedOver_) {
        inScene_->cleanup();
    }
}

uint8_t TransitionFade::coverAlpha() const
{
    const float half = duration_ * 0.5f;
    if (half <= 0.0f) {
        return 0;
    }
    const float t = switched_ ? 1.0f - (elapsed_ - half) / half : elapsed_ / half;
    return static_cast<uint8_t>(std::clamp(t, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void TransitionFade::visit(Renderer& renderer, const DrawContext& parent)
{
    if (!isVisible()) {
        return;
    }
    Scene* const shown = switched_ ? inScene_.get() : outScene_.get();
    if (shown != nullptr) {
        shown->visit(renderer, parent);
    }
    const Size size = getContentSize();
    const Color4B cover{color_, coverAlpha()};
    const Vertex corners[4] = {
        {parent.transform.apply(Vec2{0.0f, 0.0f}), cover, Vec2{0.0f, 1.0f}},
        {parent.transform.apply(Vec2{size.width, 0.0f}), cover, Vec2{1.0f, 1.0f}},
        {parent.transform.apply(Vec2{size.width, size.height}), cover, Vec2{1.0f, 0.0f}},
        {parent.transform.apply(Vec2{0.0f, size.height}), cover, Vec2{0.0f, 0.0f}},
    };
    renderer.drawQuad(nullptr, corners);
}

} // namespace engine
