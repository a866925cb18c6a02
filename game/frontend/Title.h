#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

namespace game {

// The title layer, at the bottom of the scene stack for the whole game.
// For now: registration with the hub, the title music, a plain title text, a tap
// that continues the run from its last checkpoint and the back key that quits.
class Title : public engine::Layer {
public:
    // A scene holding a new Title layer.
    static engine::Scene* createScene();
    static Title* create();
    bool init() override;

    // Pushes a battle that continues the stored run from its last checkpoint.
    void startBattle();

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Title() = default;
    ~Title() override = default;
};

} // namespace game
