#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine {

// Replaces the running scene through a colour: the old scene fades out to it
// in the first half, the new one fades in from it in the second. The director
// ignores input while it runs. Covered by a pushed scene, it waits and goes on
// when uncovered; replaced or popped before it ends, it takes both its scenes'
// actions and schedules with it.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    using Scene::init;
    bool init(float duration, Scene* scene, const Color3B& color);

    // The director hands over the scene it replaces as the fade starts; the fade exits it at
    // the switch and cleans it up there when it left the stack.
    void takeOverOutScene(Scene* scene, bool cleanUpAtSwitch);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawContext& parent) override;

    Scene* getInScene() const { return inScene_.get(); }
    float getDuration() const { return duration_; }
    bool hasStarted() const { return started_; }
    // The new scene is the director's now; the fade no longer touches it.
    bool isHandedOver() const { return handedOver_; }
    const char* getDescription() const override { return "TransitionFade"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    TransitionFade() = default;
    ~TransitionFade() override = default;

private:
    void switchScenes();
    void handOver();
    // 0..255: how much of the colour covers the picture now.
    uint8_t coverAlpha() const;

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 1.0f;
    float elapsed_ = 0.0f;
    Color3B color_;
    bool cleanUpOutScene_ = true;
    bool started_ = false;
    bool switched_ = false;
    bool handedOver_ = false;
};

} // namespace engine
