#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class SpriteBatchNode;
}

namespace game {

// An effect layer that launches rockets from the bottom centre for as long as it lives;
// each climbs, trails sparks and bursts into a ring. Takes no input, stores nothing.
class Firework : public engine::Layer {
public:
    // The default show: tinted white sparks from "firework.plist".
    static Firework* create();
    // The default show set up again with an atlas frame at a scale, tinted or not.
    static Firework* create(const char* frame, float scale, bool randomColor);

    bool init() override;
    void fireworkSchedule(float dt);
    static void spriteMoveDone(engine::Node* node);

    engine::SpriteBatchNode* sparkBatch = nullptr;
    bool useRandomColor = true;
    float rocketScale = 1.0f;
    engine::Vec2 launchPos;
    engine::Size visibleSize;
    float launchInterval = 1.0f;
    float launchJitter = 0.5f;
    float nextLaunchIn = 0.0f;
    int rocketSpeed = 50;
    int rocketSpeedJitter = 15;
    std::string frameName;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Firework() = default;
    ~Firework() override = default;

private:
    void playCreationSounds();
    void startLaunching();
};

} // namespace game
