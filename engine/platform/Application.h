#pragma once

namespace engine {

// What the platform layer calls on the game: once at start-up, and when the
// window is minimised or restored.
class Application {
public:
    virtual ~Application() = default;

    // Builds the first scene; false aborts start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
