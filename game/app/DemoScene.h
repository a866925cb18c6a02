#pragma once

#include "engine/scene/Scene.h"

namespace engine {
class Touch;
}

namespace game {

// Stand-in first screen until the game's own start-up exists: a few shapes
// moving under actions, and a tap spawns a new one under the finger.
class DemoScene : public engine::Scene {
public:
    static DemoScene* create();
    bool init() override;

    const char* getDescription() const override { return "DemoScene"; }

    // Colours the headless scenario checks.
    static constexpr engine::Color4B kBackground{24, 32, 56, 255};
    static constexpr engine::Color4B kSpawnColor{255, 160, 0, 255};
    static constexpr float kSpawnHalfSize = 30.0f;
    static constexpr int kMaxSpawned = 40;

    int getSpawnedCount() const { return spawned_; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    DemoScene() = default;
    ~DemoScene() override = default;

private:
    void addMovers();
    void spawnAt(const engine::Vec2& point);

    int spawned_ = 0;
};

} // namespace game
