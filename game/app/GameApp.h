#pragma once

#include "engine/platform/Application.h"

namespace game {

// The game's application object: shared assets, the hub, the first scene.
// Holds no state of its own.
class GameApp : public engine::Application {
public:
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 1136.0f;
    static constexpr double kFrameInterval = 0.02;

    bool applicationDidFinishLaunching() override;
    // Only the frame loop stops and starts; nothing is saved or reloaded.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace game
