#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine {

// Replaces the running scene through a colour: the old scene fades out to it
// in the first half, the new one fades in from it in the second. The director
// ignores input while it runs.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    using Scene::init;
    bool init(float duration, Scene* scene, const Color3B& color);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawContext& parent) override;

    Scene* getInScene() const { return inScene_.get(); }
    float getDuration() const { return duration_; }
    const char* getDescription() const override { return "TransitionFade"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    TransitionFade() = default;
    ~TransitionFade() override = default;

private:
    void switchScenes();
    void finish();
    // 0..255: how much of the colour covers the picture now.
    uint8_t coverAlpha() const;

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 1.0f;
    float elapsed_ = 0.0f;
    Color3B color_;
    bool switched_ = false;
    bool finished_ = false;
};

} // namespace engine
