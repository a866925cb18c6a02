#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class SpriteBatchNode;
}

namespace game {

// A clapping crowd in four rows along the bottom, darker towards the front, with the
// applause recording in place of the music. Takes no input, has no timer, stores nothing.
class Applause : public engine::Layer {
public:
    static Applause* create();
    bool init() override;
    // One row of eight people whose feet stand at about y.
    void addPeople(float y, const engine::Color3B& color);

    engine::SpriteBatchNode* crowdBatch = nullptr;

    static constexpr int kPeoplePerRow = 8;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Applause() = default;
    ~Applause() override = default;
};

} // namespace game
