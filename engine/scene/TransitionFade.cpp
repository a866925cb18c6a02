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
    Scene* const running = Director::getInstance()->getRunningScene();
    if (running != scene) {
        outScene_ = running;
    }
    return true;
}

void TransitionFade::onEnter()
{
    Scene::onEnter();
    elapsed_ = 0.0f;
    if (outScene_) {
        outScene_->onExitTransitionDidStart();
    }
    scheduleUpdate();
}

void TransitionFade::update(float dt)
{
    elapsed_ += dt;
    if (!switched_ && elapsed_ >= duration_ * 0.5f) {
        switchScenes();
    }
    if (switched_ && !finished_ && elapsed_ >= duration_) {
        finish();
    }
}

void TransitionFade::switchScenes()
{
    switched_ = true;
    if (outScene_) {
        const RefPtr<Scene> out = outScene_;
        outScene_ = nullptr;
        out->onExit();
        out->cleanup();
    }
    inScene_->onEnter();
}

void TransitionFade::finish()
{
    finished_ = true;
    unscheduleUpdate();
    // The director sees the new scene already entered and only finishes its entry.
    Director::getInstance()->replaceScene(inScene_.get());
}

void TransitionFade::onExit()
{
    Scene::onExit();
    // Replaced before it ended: leave no scene of ours entered.
    if (!switched_ && outScene_) {
        outScene_->onExit();
    } else if (switched_ && !finished_) {
        inScene_->onExit();
    }
}

void TransitionFade::cleanup()
{
    Scene::cleanup();
    if (!switched_ && outScene_) {
        outScene_->cleanup();
        outScene_ = nullptr;
    } else if (switched_ && !finished_) {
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
